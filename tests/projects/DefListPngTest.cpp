// PNG frames in a DefList: saved with their own ending, read back in every group-closing form.
#include "projects/ProjectFixture.h"
#include "support/PngBuilder.h"

namespace spriteloom::projects::testing_support {
namespace {

// Ids after a png ending follow the same rules as after bmp: up to three characters count, so 1234
// gives 234, and an uppercase ending keeps the whole line as the entry's text.
TEST_F(ProjectTest, PngLinesFitEveryFormABmpLineFits) {
    struct Case {
        std::string line;                  // with "D/" standing for the folder
        std::vector<std::string> entries;  // after the first frame; "|" a separator
        int id0;                           // table entry 0 afterwards (77: not stored)
    };
    const Case cases[] = {
        {"D/a.png  7+", {"D/a.png", "|"}, 7},   {"D/a.png  255+", {"D/a.png", "|"}, 255},
        {"D/a.png 42+", {"D/a.png", "|"}, 42},  {"D/a.png42+", {"D/a.png", "|"}, 42},
        {"D/a.png1234+", {"D/a.png", "|"}, 234}, {"D/a.png+", {"D/a.png", "|"}, 77},
        {"D/a.PNG  7+", {"D/a.PNG  7+", "|"}, 77},  // as for "BMP": fits no form
        {"D/a.png", {"D/a.png"}, 77},
    };
    const std::string first = Frame("first.bmp");
    const std::string folder = dir.path().string();
    auto expand = [&](std::string s) { return s.starts_with("D/") ? folder + s.substr(1) : s; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        workspace.groupIds.fill(77);
        const auto result = LoadLines(Concat(StartHeader(), {first, expand(c.line), folder + "/b.png  99+"}));
        EXPECT_TRUE(result.complete) << result.failure;
        std::vector<std::string> expected{first};
        for (const auto& e : c.entries) expected.push_back(expand(e));
        expected.insert(expected.end(), {folder + "/b.png", "|"});
        EXPECT_EQ(Texts(), expected);
        // Rows without an id are left out because entry 0 need not keep its 77: after a line that
        // uses up no entry, the 99 of b.png goes there.
        if (c.id0 != 77) {
            EXPECT_EQ(workspace.groupIds[0], c.id0);
        }
    }
}

TEST_F(ProjectTest, PngEntriesAreSavedWithTheirEndingAndFoundAgainInAnyCase) {
    const std::string upper = dir.Write("art/Walk.PNG", testing::IndexedPngBytes(testing::MakeImage(5, 4))).string();
    const std::string bmp = Frame("art/stand.BMP");
    workspace.frames.Append(upper);
    workspace.frames.Append(bmp);
    workspace.frames.AddSeparator();
    workspace.frames.Append(upper);
    const auto saved = SaveDefList(workspace, dir / "p.h3l");
    const std::string text = testing::ReadText(*saved);
    // Saving writes both endings in lowercase although the files have them in capitals, so the
    // saved names differ from those on disk.
    const std::string png = (dir / "art/Walk.png").string(), lowerBmp = (dir / "art/stand.bmp").string();
    // The test adds one separator, after the second frame. The save closes the last group itself,
    // which is why the final line also ends in a plus. Both ids are 0 because the table was not
    // filled.
    EXPECT_NE(text.find(png + "\r\n" + lowerBmp + "  0+\r\n" + png + "  0+\r\n"),
              std::string::npos)
        << text;
    // A fresh workspace makes sure that the entries and the size come from the file and not from
    // the one that was saved.
    model::Workspace loaded;
    loaded.Start(dir.path());
    testing::FakePrompter quiet;
    EXPECT_TRUE(LoadDefList(loaded, quiet, DefListChoice{*saved}, {}).complete);
#ifdef _WIN32
    // Windows finds a file in any case: the project's spelling names it.
    EXPECT_EQ(loaded.frames.at(0).text, png);
    EXPECT_EQ(loaded.frames.at(1).text, lowerBmp);
#else
    // Where case matters, Walk.png names no file, so the load takes the one whose ending differs
    // only in case.
    EXPECT_EQ(loaded.frames.at(0).text, upper) << "the ending differs only in case: the file's own is taken";
    EXPECT_EQ(loaded.frames.at(1).text, bmp);
#endif
    EXPECT_EQ(loaded.settings.fixedWidth.text, "5") << "the first frame's size, read from the PNG";
}

}  // namespace
}  // namespace spriteloom::projects::testing_support
