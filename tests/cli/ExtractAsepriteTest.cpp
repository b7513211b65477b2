// extract --aseprite: a DEF as one layered animation file, a tag per group named by the
// animation, that compiles back to the same groups and frame records (the frame names are the
// file's own).
#include <gtest/gtest.h>

#include "cli/InfoExtractCli.h"
#include "compiler/DefReader.h"
#include "imaging/AsepriteFile.h"
#include "support/BmpBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

using testing::ProgramRun;
using testing::RunCli;
using testing::TempDir;

TEST(ExtractAseprite, WritesOneFileThatCompilesBackToTheSameFrames) {
    TempDir dir;
    // A creature of two groups (ids 0 and 2), the first frame used twice.
    const char* const frames[] = {"00-moving/a1.bmp", "00-moving/a2.bmp", "02-standing/b1.bmp"};
    std::uint32_t seed = 1;
    for (const char* name : frames) dir.Write(std::string("imp/") + name, testing::BmpBytes(testing::CreatureLikeImage(24, 20, seed++)));
    dir.Write("imp/02-standing/b2.bmp", testing::ReadBytes(dir / "imp/00-moving/a1.bmp"));
    ProgramRun run = RunCli({"compile", "imp", "--def-type", "42"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;

    run = RunCli({"extract", "imp.def", "out", "--aseprite"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("project:  " + (dir.path() / "out" / "imp.aseprite").string()), std::string::npos) << run.out;
#ifdef _WIN32
    EXPECT_NE(run.out.find("--def-type $42 --encoding 1"), std::string::npos) << run.out;  // cmd.exe's quoting
#else
    EXPECT_NE(run.out.find("--def-type '$42' --encoding 1"), std::string::npos) << run.out;
#endif
    EXPECT_EQ(run.out.find("pictures:"), std::string::npos) << run.out;
    EXPECT_EQ(dir.Snapshot().count("out/imp.aseprite"), 1u);

    const std::vector<std::uint8_t> bytes = testing::ReadBytes(dir / "out/imp.aseprite");
    const imaging::AsepriteFile file = imaging::ParseAseprite(bytes, "imp.aseprite");
    EXPECT_EQ(file.width, 24);
    EXPECT_EQ(file.height, 20);
    ASSERT_EQ(file.tags.size(), 2u);
    EXPECT_EQ(file.tags[0].name, "Moving");
    EXPECT_EQ(file.tags[1].name, "Standing");
    EXPECT_EQ(file.frames[3].cels.at(0).type, 1) << "the repeated frame is a linked cel";

    run = RunCli({"compile", "out/imp.aseprite", "-o", "back.def", "--def-type", "$42", "--encoding", "1"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const compiler::DefReader original(dir / "imp.def"), back(dir / "back.def");
    EXPECT_EQ(back.def().defType, original.def().defType);
    EXPECT_EQ(back.def().paletteRgb, original.def().paletteRgb);
    ASSERT_EQ(back.def().groups.size(), original.def().groups.size());
    for (std::size_t g = 0; g < original.def().groups.size(); ++g) {
        const compiler::DefGroup& a = original.def().groups[g];
        const compiler::DefGroup& b = back.def().groups[g];
        EXPECT_EQ(b.id, a.id);
        ASSERT_EQ(b.frames.size(), a.frames.size());
        for (std::size_t f = 0; f < a.frames.size(); ++f) {
            const auto ra = original.Record(a.frames[f]);
            const std::vector<std::uint8_t> recordA(ra.begin(), ra.end());
            const auto rb = back.Record(b.frames[f]);
            EXPECT_EQ(std::vector<std::uint8_t>(rb.begin(), rb.end()), recordA) << "group " << g << " frame " << f;
        }
    }
}

TEST(ExtractAseprite, TilesOfOneSizeAreToldApartByTheirBytesEachReadOnce) {
    // 20,000 tiles of one record size (type 0, 32 x 32): each compared byte for byte with every
    // earlier one of its size, they took minutes. Every 1,000th (but the last) repeats the bytes
    // of the tile 500 before it in a record of its own, and the last shares the first one's
    // record.
    constexpr int kTiles = 20'000;
    testing::RecordGroup group;
    auto tileBytes = [](int i) {
        std::vector<std::uint8_t> pixels(32 * 32);
        for (std::size_t k = 0; k < pixels.size(); ++k)
            pixels[k] = static_cast<std::uint8_t>(((i >> (8 * (k % 2))) + k) & 0xFF);
        return testing::FrameRecord(testing::RecordHead(0, 32, 32, 32, 32), pixels);
    };
    auto repeats = [](int i) { return i == kTiles - 1 ? 0 : i % 1000 == 999 ? i - 500 : -1; };
    for (int i = 0; i < kTiles; ++i) {
        testing::RecordFrame frame{"t" + std::to_string(i) + ".pcx", {}, i == kTiles - 1 ? 0 : -1};
        if (frame.shares < 0) frame.record = tileBytes(repeats(i) >= 0 ? repeats(i) : i);
        group.frames.push_back(std::move(frame));
    }
    TempDir dir;
    dir.Write("tiles.def", testing::DefOfRecords({group}, 32, 32, 0x45));
    const ProgramRun run = RunCli({"extract", "tiles.def", "out", "--aseprite", "--no-check"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::uint8_t> bytes = testing::ReadBytes(dir / "out/tiles.aseprite");
    const imaging::AsepriteFile file = imaging::ParseAseprite(bytes, "tiles.aseprite");
    ASSERT_EQ(file.frames.size(), static_cast<std::size_t>(kTiles));
    int linked = 0;
    for (int i = 0; i < kTiles; ++i) {
        ASSERT_EQ(file.frames[i].cels.size(), 1u) << "frame " << i;
        const imaging::AsepriteCel& cel = file.frames[i].cels[0];
        if (repeats(i) >= 0) {
            EXPECT_EQ(cel.type, 1) << "frame " << i << " repeats an earlier tile";
            EXPECT_EQ(cel.linkedFrame, static_cast<std::uint32_t>(repeats(i))) << "frame " << i;
            ++linked;
        } else {
            EXPECT_NE(cel.type, 1) << "frame " << i << " is a tile of its own";
        }
    }
    EXPECT_EQ(linked, kTiles / 1000);
}

// Taken apart into its own folder, a DEF is never the output of the rebuild command printed for
// it: the file keeps less than the DEF (an .aseprite file no frame names), and the command run
// as printed must leave the original as it was.
TEST(ExtractAseprite, TheRebuildCommandNeverWritesOverTheDefTakenApart) {
    for (const char* form : {"--aseprite", "--anim-json"}) {
        SCOPED_TRACE(form);
        TempDir dir;
        dir.Write("imp/00-moving/a1.bmp", testing::BmpBytes(testing::CreatureLikeImage(24, 20, 1)));
        dir.Write("imp/00-moving/a2.bmp", testing::BmpBytes(testing::CreatureLikeImage(24, 20, 2)));
        ProgramRun run = RunCli({"compile", "imp", "--def-type", "42"}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::uint8_t> original = testing::ReadBytes(dir / "imp.def");

        run = RunCli({"extract", "imp.def", ".", form, "--force"}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::size_t at = run.out.find(" -o ");
        ASSERT_NE(at, std::string::npos) << run.out;
        const std::string rest = run.out.substr(at + 4, run.out.find('\n', at) - at - 4);
        EXPECT_EQ(rest.find("imp.def"), std::string::npos) << run.out;
        EXPECT_NE(rest.find("imp-rebuilt.def"), std::string::npos) << run.out;

        const std::string project = std::string(form) == "--aseprite" ? "imp.aseprite" : "imp.json";
        run = RunCli({"compile", project, "-o", "imp-rebuilt.def", "--def-type", "$42", "--encoding", "1"}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(testing::ReadBytes(dir / "imp.def"), original);
    }
}

TEST(ExtractAseprite, TakesNoOtherProjectForm) {
    TempDir dir;
    for (const char* form : {"--png", "--anim-json"}) {
        const ProgramRun run = RunCli({"extract", "x.def", "out", "--aseprite", form}, dir.path());
        EXPECT_EQ(run.exitCode, 2) << form << ": " << run.err;
    }
}

}  // namespace
}  // namespace spriteloom
