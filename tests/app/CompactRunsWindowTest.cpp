// The window's "Compact runs (any index)": a setting of the project, taken back by undo, kept
// by "Save As DefList" and shown again after a load.
#include "app/MainWindowFixture.h"
#include "projects/DefList.h"

namespace spriteloom::testing {
namespace {

using CompactRunsWindowTest = MainWindowTest;

TEST_F(CompactRunsWindowTest, TheMenuSettingIsTheProjectsAndUndoTakesItBack) {
    Add({CreatureFrame("a.bmp")});
    QAction* runs = form.findChild<QAction*>("actionAnyRuns");
    ASSERT_NE(runs, nullptr);
    EXPECT_FALSE(runs->isChecked());
    runs->trigger();
    EXPECT_TRUE(form.workspace().settings.anyRuns);
    form.findChild<QAction*>("actionUndo")->trigger();
    EXPECT_FALSE(form.workspace().settings.anyRuns);
    EXPECT_FALSE(runs->isChecked()) << "the menu follows the work";
    runs->trigger();

    picker.Save((dir / "p.h3l").string());
    form.findChild<QAction*>("actionSaveAs")->trigger();
    ASSERT_TRUE(std::filesystem::exists(dir / "p.h3l"));
    EXPECT_NE(ReadText(dir / "p.h3l").find(std::string("\r\n") + "Temp.def" + std::string(projects::kAnyRunsMark)),
              std::string::npos)
        << ReadText(dir / "p.h3l");

    runs->trigger();
    EXPECT_FALSE(form.workspace().settings.anyRuns);
    form.LoadDefListFile(dir / "p.h3l");
    EXPECT_TRUE(form.workspace().settings.anyRuns);
    EXPECT_TRUE(runs->isChecked());
}

}  // namespace
}  // namespace spriteloom::testing
