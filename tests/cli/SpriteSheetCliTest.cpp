// A sprite sheet through spriteloom-cli compile: NAME.def beside its JSON, and a make rule that
// names the sheet's picture as well as its JSON.
#include <gtest/gtest.h>

#include "imaging/SpriteSheet.h"
#include "support/PngBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

using testing::ProgramRun;
using testing::RunCli;
using testing::TempDir;

TEST(SpriteSheetCli, CompilesASpriteSheetNamingItsPictureInTheMakeRule) {
    TempDir dir;
    imaging::TrueColourImage sheet(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = sheet.at(x, y);
            p[0] = static_cast<std::uint8_t>(30 * x), p[1] = static_cast<std::uint8_t>(60 * y), p[2] = 9, p[3] = 255;
        }
    dir.Write("sheet.png", testing::TrueColourPngBytes(sheet));
    dir.WriteText("sheet.json", R"({"frames": [
        {"filename": "a", "frame": {"x": 0, "y": 0, "w": 4, "h": 4}},
        {"filename": "b", "frame": {"x": 4, "y": 0, "w": 4, "h": 4}}],
      "meta": {"image": "sheet.png", "size": {"w": 8, "h": 4}}})");
    const ProgramRun run = RunCli({"compile", "sheet.json", "--deps"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testing::ReadText(dir / "sheet.def.d"), "sheet.def: sheet.json \\\n  sheet.png\n\nsheet.png:\n");
}

}  // namespace
}  // namespace spriteloom
