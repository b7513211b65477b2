// Compiles of inputs whose frames live inside one file: an .aseprite file and a sprite sheet of
// 64 frames of 96 x 96 each, on 1 and 4 threads. Each frame is read from its file on its own
// (the file parsed, the frame's cels inflated; the sheet's picture decoded), so these show what
// that costs against the frames' own pixels. Reported as MB/s of frame pixels.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "compiler/CompileDef.h"
#include "projects/TaggedInput.h"
#include "support/AsepriteWriter.h"
#include "support/BmpBuilder.h"
#include "support/PngBuilder.h"
#include "support/TempDir.h"
#include "support/ZlibPack.h"
#include "support/QuietPrompter.h"

namespace {

using namespace spriteloom;

using testing::QuietPrompter;

// The sheet below is laid out in rows of 8, so this count has to stay a multiple of 8, and an even
// one for the two tags to split it in half; 64 frames give 8 rows and a picture of 768 x 768.
constexpr int kFrames = 64;
constexpr int kSide = 96;

const testing::TempDir& Inputs() {
    static const testing::TempDir dir;
    // The flag exists only so that its initialiser writes the files on the first call; later calls
    // skip straight to the return. It comes after the folder because the lambda writes into it.
    static const bool made = [] {
        testing::AseDocument d;
        d.width = d.height = kSide;
        d.depth = 8;
        for (int i = 0; i < 256; ++i)
            d.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, 255});
        d.layers = {{"body"}};
        // The ranges include both ends, 0 to 31 and 32 to 63, so every frame falls under exactly
        // one tag.
        d.tags = {{0, kFrames / 2 - 1, 0, "Moving"}, {kFrames / 2, kFrames - 1, 2, "Standing"}};
        imaging::IndexedImage sheet(kSide * 8, kSide * (kFrames / 8));
        std::string frames;
        for (int f = 0; f < kFrames; ++f) {
            const imaging::IndexedImage frame = testing::CreatureLikeImage(kSide, kSide, static_cast<std::uint32_t>(f + 1));
            testing::AseCel cel;
            cel.width = cel.height = kSide;
            cel.pixels = frame.pixels;
            cel.packed = testing::ZlibPacked(cel.pixels);
            d.frames.push_back({cel});
            // Frame 10, for example, lands in column 2 of row 1, at x = 192 and y = 96; the JSON
            // entry below must give the same corner.
            const int x = kSide * (f % 8), y = kSide * (f / 8);
            for (int r = 0; r < kSide; ++r)
                for (int c = 0; c < kSide; ++c) sheet.at(x + c, y + r) = frame.at(c, r);
            frames += std::string(f ? ", " : "") + "{\"frame\": {\"x\": " + std::to_string(x) + ", \"y\": " +
                      std::to_string(y) + ", \"w\": " + std::to_string(kSide) + ", \"h\": " + std::to_string(kSide) + "}}";
        }
        // The loop copied palette indices only, so the colours have to be set before the PNG is
        // written.
        sheet.palette = testing::CreatureLikeImage(1, 1).palette;
        dir.Write("walk.aseprite", testing::AsepriteBytes(d));
        dir.Write("sheet.png", testing::IndexedPngBytes(sheet));
        dir.WriteText("sheet.json", "{\"frames\": [" + frames + "], \"meta\": {\"image\": \"sheet.png\"}}");
        return true;
    }();
    (void)made;
    return dir;
}

// Loading happens before the timed loop, so the figures cover CompileDef alone, run again and
// again on the same workspace.
void Compile(benchmark::State& state, void (*load)(model::Workspace&, const std::filesystem::path&), const char* file) {
    model::Workspace ws;
    ws.Start(Inputs().path());
    load(ws, Inputs() / file);
    // Naming the DEF after its input, as in walk.aseprite.def, keeps the two benchmarks from
    // sharing an output path.
    ws.settings.defFile.text = (Inputs() / (std::string(file) + ".def")).string();
    QuietPrompter prompter;
    const compiler::CompileOptions options{.jobs = static_cast<int>(state.range(0))};
    for (auto _ : state) {
        compiler::CompileResult result = compiler::CompileDef(ws, prompter, options);
        if (!result.written) throw std::runtime_error("nothing written");
        benchmark::DoNotOptimize(result.bytes);
    }
    // One byte a pixel: 64 x 96 x 96 = 589,824 bytes for each compile, whatever the size of the
    // packed input.
    state.SetBytesProcessed(state.iterations() * kFrames * kSide * kSide);
}

void BM_CompileAseprite(benchmark::State& state) { Compile(state, projects::LoadAsepriteFile, "walk.aseprite"); }
void BM_CompileSpriteSheet(benchmark::State& state) { Compile(state, projects::LoadSpriteSheet, "sheet.json"); }

// Wall time is what shows the gain from 4 jobs, since the main thread's CPU time would leave out
// work done on other threads.
BENCHMARK(BM_CompileAseprite)->ArgName("jobs")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompileSpriteSheet)->ArgName("jobs")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
