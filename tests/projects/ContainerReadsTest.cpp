// A compile of an .aseprite file or a sprite sheet reads the file once, however many frames and
// threads, and holds nothing of it once its threads are done.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "compiler/CompileDef.h"
#include "imaging/FrameFileContainers.h"
#include "imaging/SpriteSheet.h"
#include "projects/TaggedInput.h"
#include "support/AsepriteWriter.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/PngBuilder.h"
#include "support/TempDir.h"

namespace spriteloom::projects {
namespace {

using testing::TempDir;

constexpr int kFrames = 40;
constexpr int kSide = 12;

// walk.aseprite and sheet.json (with sheet.png) of the same kFrames frames, two tags each.
void WriteInputs(const TempDir& dir) {
    testing::AseDocument d;
    d.width = d.height = kSide;
    d.depth = 8;
    const imaging::BmpPalette palette = testing::CreatureLikeImage(1, 1).palette;
    for (int i = 0; i < 256; ++i) d.palette.push_back({palette[4 * i + 2], palette[4 * i + 1], palette[4 * i], 255});
    d.layers = {{"body"}};
    d.tags = {{0, kFrames / 2 - 1, 0, "Moving"}, {kFrames / 2, kFrames - 1, 0, "Standing"}};
    imaging::IndexedImage sheet(kSide * kFrames, kSide);
    sheet.palette = palette;
    std::string frames;
    for (int f = 0; f < kFrames; ++f) {
        const imaging::IndexedImage frame = testing::CreatureLikeImage(kSide, kSide, static_cast<std::uint32_t>(f + 1));
        testing::AseCel cel;
        cel.width = cel.height = kSide;
        cel.pixels = frame.pixels;
        d.frames.push_back({cel});
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) sheet.at(kSide * f + x, y) = frame.at(x, y);
        frames += std::string(f ? ", " : "") + "{\"frame\": {\"x\": " + std::to_string(kSide * f) +
                  ", \"y\": 0, \"w\": " + std::to_string(kSide) + ", \"h\": " + std::to_string(kSide) + "}}";
    }
    dir.Write("walk.aseprite", testing::AsepriteBytes(d));
    dir.Write("sheet.png", testing::IndexedPngBytes(sheet));
    dir.WriteText("sheet.json", "{\"frames\": [" + frames + "], \"meta\": {\"image\": \"sheet.png\", \"frameTags\": ["
                                "{\"name\": \"Moving\", \"from\": 0, \"to\": " + std::to_string(kFrames / 2 - 1) +
                                "}, {\"name\": \"Standing\", \"from\": " + std::to_string(kFrames / 2) + ", \"to\": " +
                                std::to_string(kFrames - 1) + "}]}}");
}

TEST(ContainerReads, ACompileReadsItsContainerOnceAndKeepsNothingAfterIt) {
    TempDir dir;
    WriteInputs(dir);
    struct Case {
        const char* file;
        void (*load)(model::Workspace&, const std::filesystem::path&);
        int jobs;
    };
    std::map<std::string, std::vector<std::uint8_t>> first;  // by file: one thread's DEF
    for (const Case& c : {Case{"walk.aseprite", LoadAsepriteFile, 1}, Case{"walk.aseprite", LoadAsepriteFile, 4},
                          Case{"sheet.json", LoadSpriteSheet, 1}, Case{"sheet.json", LoadSpriteSheet, 4}}) {
        SCOPED_TRACE(std::string(c.file) + ", jobs " + std::to_string(c.jobs));
        model::Workspace ws;
        ws.Start(dir.path());
        c.load(ws, dir / c.file);
        ws.settings.defFile.text = "out.def";
        const std::uint64_t reads = imaging::FrameContainerReads();
        // On a thread of its own, as the window runs a compile.
        compiler::CompileResult result;
        std::thread([&] {
            testing::FakePrompter prompter;
            result = compiler::CompileDef(ws, prompter, {.jobs = c.jobs});
        }).join();
        ASSERT_TRUE(result.written);
        EXPECT_EQ(imaging::FrameContainerReads(), reads + 1);
        // The same DEF on any number of threads.
        const std::vector<std::uint8_t> def = testing::ReadBytes(dir / "out.def");
        EXPECT_EQ(def, first.try_emplace(c.file, def).first->second);
        // Nothing was held past the compile's threads: the file is read afresh.
        std::thread([&] { imaging::OpenFrameContainer(dir / c.file); }).join();
        EXPECT_EQ(imaging::FrameContainerReads(), reads + 2);
    }
}

}  // namespace
}  // namespace spriteloom::projects
