// Layered animation files through spriteloom-cli compile: NAME.def beside them, a make rule
// naming the file read, a saved project of their frames giving the same DEF,
// and damaged input refused naming the file and its chunk with nothing written.
#include <gtest/gtest.h>

#include "model/Workspace.h"
#include "projects/DefList.h"
#include "projects/TaggedInput.h"
#include "support/AsepriteWriter.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

using testing::ProgramRun;
using testing::RunCli;
using testing::TempDir;

testing::AseDocument Knight() {
    testing::AseDocument d;
    d.width = 6;
    d.height = 5;
    d.depth = 32;
    d.layers = {{"body"}};
    for (int f = 0; f < 3; ++f) {
        testing::AseCel cel;
        cel.x = static_cast<std::int16_t>(f);
        cel.width = 3;
        cel.height = 4;
        for (int i = 0; i < 12; ++i)
            cel.pixels.insert(cel.pixels.end(), {static_cast<std::uint8_t>(40 * f + i), 90, 200, 255});
        d.frames.push_back({cel});
    }
    d.tags = {{0, 2, 2, "Moving"}, {1, 1, 0, "Standing"}};
    return d;
}

TEST(AsepriteCli, CompilesBesideTheFileWithAMakeRuleOfTheFilesRead) {
    TempDir dir;
    dir.Write("art/knight.aseprite", testing::AsepriteBytes(Knight()));
    ProgramRun run = RunCli({"compile", "art/knight.aseprite", "--deps"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("2 groups"), std::string::npos) << run.out;
    EXPECT_EQ(testing::ReadText(dir / "art/knight.def.d"),
              "art/knight.def: art/knight.aseprite\n");

    // The frames saved as a project and compiled again give the same DEF.
    model::Workspace ws;
    ws.Start(dir.path());
    projects::LoadAsepriteFile(ws, dir / "art/knight.aseprite");
    projects::SaveDefList(ws, dir / "knight.h3l");
    run = RunCli({"compile", "knight.h3l", "-o", "again.def"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testing::ReadBytes(dir / "again.def"), testing::ReadBytes(dir / "art/knight.def"));
}

TEST(AsepriteCli, RefusesADamagedFileNamingItAndItsChunkWritingNothing) {
    TempDir dir;
    std::vector<std::uint8_t> bytes = testing::AsepriteBytes(Knight());
    bytes[128 + 16 + 4] = 0x99;  // the first chunk of frame 1 of an unknown kind
    dir.Write("knight.aseprite", bytes);
    const auto before = dir.Snapshot();
    const ProgramRun run = RunCli({"compile", "knight.aseprite"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Damaged .aseprite file: frame 1, chunk 1 (type 0x2099): a chunk of unknown kind"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("knight.aseprite"), std::string::npos) << run.err;
    EXPECT_EQ(dir.Snapshot(), before);
}

}  // namespace
}  // namespace spriteloom
