#include <gtest/gtest.h>

#include "projects/DefList.h"
#include "projects/ProjectFixture.h"

namespace spriteloom::projects {
namespace {

using model::Check;
using model::Combo;
using model::Edit;
using model::GroupSeparator;
using testing_support::ProjectTest;

struct Shape {
    const char* name;
    std::vector<int> groups;  // frames per group; 0 is a separator that follows no frame
};

class RoundTrip : public ProjectTest, public ::testing::WithParamInterface<Shape> {};

// Save, then load into a fresh workspace: the same entries (marks are not stored), the same
// table and the same settings, and saving again gives the same bytes.
TEST_P(RoundTrip, SaveThenLoadGivesTheSameProject) {
    std::string first = Frame("frames/first.bmp", 64, 48);
    int frame = 0;
    for (int count : GetParam().groups) {
        for (int i = 0; i < count; ++i) {
            std::string path = frame == 0 ? first : (dir / "frames" / ("f" + std::to_string(frame) + ".bmp")).string();
            workspace.frames.Append(path, frame % 3 == 1);
            ++frame;
        }
        workspace.frames.AddSeparator();
    }
    for (int g = 0; g < model::GroupIdTableSize; ++g)
        workspace.groupIds[g] = static_cast<std::uint8_t>((g * 97 + 13) % 256);
    workspace.groupIds[1] = 255;
    workspace.groupIds[2] = 0;
    workspace.groupIds[3] = 100;
    // Entries of groups the list does not have are not stored.
    for (int g = workspace.frames.SeparatorCount(); g < model::GroupIdTableSize; ++g) workspace.groupIds[g] = 0;
    workspace.SeparatorRefresh();

    model::Settings& s = workspace.settings;
    s.SetItemIndex(Combo::Encoding, 2);
    s.SetItemIndex(Combo::DefType, 5);
    s.SetItemIndex(Combo::MonsterType, -1);
    s.SetChecked(Check::LightBorder, true);
    s.SetChecked(Check::FixedSize, true);
    s.SetChecked(Check::FixedOffsetX, true);
    s.SetChecked(Check::PaletteCheck, true);
    s.edit(Edit::NameMask).text = "mask \xC4";
    s.edit(Edit::OffsetX).text = "-33";
    s.edit(Edit::FixedWidth).text = "64";  // what a load shows: the first frame's size
    s.edit(Edit::FixedHeight).text = "48";

    auto saved = SaveDefList(workspace, dir / "proj.h3l");
    ASSERT_TRUE(saved);

    model::Workspace loaded;
    loaded.Start("/start");
    testing::FakePrompter quiet;
    auto result = LoadDefList(loaded, quiet, DefListChoice{*saved, DefListVariant::Current}, [] { return std::string(); });
    ASSERT_TRUE(result.complete) << result.failure << " at line " << result.failedLine;
    EXPECT_TRUE(quiet.calls.empty());

    ASSERT_EQ(loaded.frames.size(), workspace.frames.size());
    for (int i = 0; i < workspace.frames.size(); ++i) {
        EXPECT_EQ(loaded.frames.at(i).text, workspace.frames.at(i).text) << i;
        EXPECT_FALSE(loaded.frames.at(i).mark) << i;
    }
    EXPECT_EQ(loaded.groupIds, workspace.groupIds);
    EXPECT_EQ(loaded.settings, workspace.settings);
    EXPECT_EQ(loaded.separatorCountText, workspace.separatorCountText);
    EXPECT_EQ(loaded.workingFolder, dir.path());

    auto again = SaveDefList(loaded, dir / "again.h3l");
    ASSERT_TRUE(again);
    EXPECT_EQ(testing::ReadBytes(*again), testing::ReadBytes(*saved));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RoundTrip,
    ::testing::Values(Shape{"OneGroup", {3}}, Shape{"SeveralGroups", {2, 1, 4, 1}},
                      Shape{"SeparatorAtTheTop", {0, 2, 3}}, Shape{"TwoSeparatorsInARow", {2, 0, 0, 1, 0}},
                      Shape{"PastTheTable", {1, 2, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 0, 3, 1,
                                             0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace spriteloom::projects

namespace spriteloom::projects::testing_support {
namespace {

// Frame files named in capitals (F000.BMP) are saved ending in "bmp"; loading finds them again
// by their own ending when the lowercase name names no file, but never guesses between two.
TEST_F(ProjectTest, UppercaseFrameEndingsLoadBackAsTheFilesTheyName) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows's file names do not tell case apart";
#endif
    std::string upper = Frame("art/F000.BMP");
    std::string mixed = Frame("art/F001.Bmp");
    std::string closing = Frame("art/F002.BMP");
    std::string both = Frame("art/twin.BMP");
    std::string twinLower = Frame("art/twin.bmp");
    Frame("art/pair.BMP");
    Frame("art/pair.BmP");
    for (const auto& p : {upper, mixed, both}) workspace.frames.Append(p);
    workspace.frames.Append((dir / "art/pair.BMP").string());
    workspace.frames.Append(closing);
    workspace.frames.AddSeparator();
    auto saved = SaveDefList(workspace, dir / "caps.h3l");
    ASSERT_TRUE(saved);

    model::Workspace loaded;
    loaded.Start(dir.path());
    testing::FakePrompter quiet;
    auto result = LoadDefList(loaded, quiet, DefListChoice{*saved, DefListVariant::Current}, [] { return std::string(); });
    ASSERT_TRUE(result.complete) << result.failure;
    std::vector<std::string> texts;
    for (const auto& e : loaded.frames.entries()) texts.push_back(e.IsSeparator() ? "|" : e.text);
    EXPECT_EQ(texts, (std::vector<std::string>{upper, mixed, twinLower, (dir / "art/pair.bmp").string(), closing, "|"}));
}

}  // namespace
}  // namespace spriteloom::projects::testing_support
