// What the viewer does for a creature group of 12 frames of 450 x 400 (shadow, light border on
// the marked frames, fixed size), at each step:
//   - once per change of the list or the settings: the compile's frames of the group made and
//     decoded back (PreviewCompiledGroup), or a DEF's group read back (PreviewDefGroup);
//   - once per frame and look: the frame drawn as the game draws it over the checkerboard
//     (DrawCreatureFrame);
//   - "Export GIF" of the group (GroupGif).
// Playing itself only shows frames already drawn (spriteloom_viewer_bench measures that).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "compiler/CompileDef.h"
#include "compiler/PreviewGif.h"
#include "compiler/SpritePreview.h"
#include "imaging/BmpFile.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace {

using namespace spriteloom;

constexpr int kFrames = 12;

// The group's frames in a temporary folder (452 x 400, cut to 450 x 400), made once.
struct CreatureGroup {
    testing::TempDir dir;
    model::Workspace ws;
    std::filesystem::path def;

    CreatureGroup() {
        ws.Start(dir.path());
        ws.settings.UserPick(model::Combo::DefType, model::kFormatsMonsters);
        for (int f = 0; f < kFrames; ++f) {
            const auto bytes = imaging::EncodeBmp(testing::CreatureLikeImage(452, 400, static_cast<std::uint32_t>(f + 1)));
            ws.frames.Append(dir.Write("stand" + std::to_string(f) + ".bmp", bytes).string(), f < 2);
        }
        ws.frames.AddSeparator();
        ws.settings.SetChecked(model::Check::Shadow, true);
        ws.settings.SetChecked(model::Check::LightBorder, true);
        ws.settings.SetChecked(model::Check::FixedSize, true);
        ws.settings.fixedWidth.text = "450";
        ws.settings.fixedHeight.text = "400";
        ws.settings.defFile.text = "creature.def";
        testing::FakePrompter prompter;
        def = compiler::CompileDef(ws, prompter).path;
    }
};

CreatureGroup& Group() {
    static CreatureGroup group;
    return group;
}

void PreviewCompiledGroup(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const compiler::CompilePreview preview(Group().ws, compiler::EncodeFrame, jobs);
        auto frames = preview.GroupFrames(0);
        benchmark::DoNotOptimize(frames.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(PreviewCompiledGroup)->ArgName("jobs")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void PreviewDefGroup(benchmark::State& state) {
    for (auto _ : state) {
        const compiler::DefPreview preview(Group().def);
        auto frames = preview.GroupFrames(0);
        benchmark::DoNotOptimize(frames.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(PreviewDefGroup)->Unit(benchmark::kMillisecond);

void DrawCreatureFrame(benchmark::State& state) {
    const auto frames = compiler::DefPreview(Group().def).GroupFrames(0);
    const compiler::PreviewLook look;
    const compiler::ViewArea area = compiler::ViewAreaOf(frames);
    const imaging::ArgbImage background = imaging::DrawBackground(look.background, area.width, area.height);
    for (auto _ : state) {
        auto drawn = compiler::DrawPreviewFrame(frames[0], look, background);
        benchmark::DoNotOptimize(drawn.pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DrawCreatureFrame)->Unit(benchmark::kMicrosecond);

void GroupGif(benchmark::State& state) {
    const auto frames = compiler::DefPreview(Group().def).GroupFrames(0);
    std::size_t bytes = 0;
    for (auto _ : state) bytes = compiler::GroupGif(frames, {}, 10, true, static_cast<int>(state.range(0))).size();
    state.counters["gif_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(GroupGif)->ArgName("zoom")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
