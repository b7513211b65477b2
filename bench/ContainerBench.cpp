// Compiles of one container of many frames: an .aseprite file and a sprite sheet (its JSON and
// one PNG) of 1,000 and 4,000 frames of 32 x 32, on 1 and 4 threads. The container is the same
// file for every frame, so the time per frame shows whether it is read and parsed once (the time
// grows with the frames) or once for each frame (it grows with their square). Reported as
// frames per second.
#include <benchmark/benchmark.h>

#include <map>
#include <stdexcept>
#include <string>

#include "compiler/CompileDef.h"
#include "projects/TaggedInput.h"
#include "support/AsepriteWriter.h"
#include "support/BmpBuilder.h"
#include "support/PngBuilder.h"
#include "support/QuietPrompter.h"
#include "support/TempDir.h"
#include "support/ZlibPack.h"

namespace {

using namespace spriteloom;

using testing::QuietPrompter;

constexpr int kSide = 32;
constexpr int kSheetColumns = 64;

// The folder holding walk.aseprite, sheet.json and sheet.png of `frames` frames, written once.
const testing::TempDir& Inputs(int frames) {
    static std::map<int, testing::TempDir> made;
    auto [at, added] = made.try_emplace(frames);
    if (!added) return at->second;
    const testing::TempDir& dir = at->second;
    testing::AseDocument d;
    d.width = d.height = kSide;
    d.depth = 8;
    for (int i = 0; i < 256; ++i)
        d.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, 255});
    d.layers = {{"body"}};
    d.tags = {{0, static_cast<std::uint16_t>(frames / 2 - 1), 0, "Moving"},
              {static_cast<std::uint16_t>(frames / 2), static_cast<std::uint16_t>(frames - 1), 0, "Standing"}};
    const int rows = (frames + kSheetColumns - 1) / kSheetColumns;
    imaging::IndexedImage sheet(kSide * kSheetColumns, kSide * rows);
    std::string listed;
    for (int f = 0; f < frames; ++f) {
        const imaging::IndexedImage frame =
            testing::CreatureLikeImage(kSide, kSide, static_cast<std::uint32_t>(f % 97 + 1));
        testing::AseCel cel;
        cel.width = cel.height = kSide;
        cel.pixels = frame.pixels;
        cel.packed = testing::ZlibPacked(cel.pixels);
        d.frames.push_back({cel});
        const int x = kSide * (f % kSheetColumns), y = kSide * (f / kSheetColumns);
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) sheet.at(x + c, y + r) = frame.at(c, r);
        listed += std::string(f ? ", " : "") + "{\"frame\": {\"x\": " + std::to_string(x) + ", \"y\": " +
                  std::to_string(y) + ", \"w\": " + std::to_string(kSide) + ", \"h\": " + std::to_string(kSide) + "}}";
    }
    sheet.palette = testing::CreatureLikeImage(1, 1).palette;
    dir.Write("walk.aseprite", testing::AsepriteBytes(d));
    dir.Write("sheet.png", testing::IndexedPngBytes(sheet));
    dir.WriteText("sheet.json", "{\"frames\": [" + listed + "], \"meta\": {\"image\": \"sheet.png\"}}");
    return dir;
}

void Compile(benchmark::State& state, void (*load)(model::Workspace&, const std::filesystem::path&), const char* file) {
    const int frames = static_cast<int>(state.range(0));
    const testing::TempDir& inputs = Inputs(frames);
    model::Workspace ws;
    ws.Start(inputs.path());
    load(ws, inputs / file);
    ws.settings.defFile.text = (inputs / (std::string(file) + ".def")).string();
    QuietPrompter prompter;
    const compiler::CompileOptions options{.jobs = static_cast<int>(state.range(1))};
    for (auto _ : state) {
        compiler::CompileResult result = compiler::CompileDef(ws, prompter, options);
        if (!result.written) throw std::runtime_error("nothing written");
        benchmark::DoNotOptimize(result.bytes);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_CompileOneAsepriteFile(benchmark::State& state) { Compile(state, projects::LoadAsepriteFile, "walk.aseprite"); }
void BM_CompileOneSpriteSheet(benchmark::State& state) { Compile(state, projects::LoadSpriteSheet, "sheet.json"); }

BENCHMARK(BM_CompileOneAsepriteFile)
    ->ArgNames({"frames", "jobs"})
    ->ArgsProduct({{1000, 4000}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CompileOneSpriteSheet)
    ->ArgNames({"frames", "jobs"})
    ->ArgsProduct({{1000, 4000}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
