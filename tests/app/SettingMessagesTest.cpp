// "Create Def File" refusing a setting: the message names the field, and the project's line
// while the field still holds what that line held.

#include <filesystem>

#include "app/MainWindowFixture.h"

namespace spriteloom::testing {
namespace {

TEST_F(MainWindowTest, ARefusedSettingIsNamedWithItsFieldAndLine) {
    const std::string a = Frame("a.bmp");
    std::string text;
    for (const char* line : {"0", "2", "Temp.def", "FALSE", "FALSE", "FALSE", "0", "0", "", "-1", "FALSE", "TRUE",
                             "FALSE", "99999999999", "Auto"})
        text += std::string(line) + "\r\n";
    text += a + "  0+\r\n";
    const std::string project = dir.WriteText("p.h3l", text).string();
    form.LoadDefListFile(project);
    ASSERT_TRUE(prompter.calls.empty());

    Button("Button1")->click();
    ASSERT_EQ(prompter.calls.size(), 1u);
    prompter.calls[0].detail = QtPath(prompter.calls[0].detail);  // Qt's spelling of the path on Windows
    EXPECT_EQ(prompter.calls,
              (std::vector<FakePrompter::Call>{
                  {"message", "'99999999999' is not a valid integer value (\"X:\", the absolute X offset, line 14)",
                   "Error", QtPath(project)}}));

    // Typed over in the window, the text is no longer the project's.
    prompter.calls.clear();
    Edit("Edit5")->clear();
    QTest::keyClicks(Edit("Edit5"), "12a");
    Button("Button1")->click();
    EXPECT_EQ(prompter.calls,
              (std::vector<FakePrompter::Call>{
                  {"message", "'12a' is not a valid integer value (\"X:\", the absolute X offset)", "Error", ""}}));
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp.def"));
}

}  // namespace
}  // namespace spriteloom::testing
