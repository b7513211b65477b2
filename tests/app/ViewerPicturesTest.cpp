// Renders the viewer offscreen into build/windows/*.png, so that a person can look at it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

#include "app/ViewerFixture.h"

namespace spriteloom::testing {
namespace {

using namespace std::chrono_literals;

// The example creature with its shadows, its first group playing at 2x on the checkerboard.
TEST(ViewerPictures, ACreatureGroupPlayingAt2x) {
    App();
    FakePrompter prompter;
    ScriptedFilePicker picker;
    FakePlaybackClock clock;
    app::TForm1 form(prompter, picker, SPRITELOOM_SOURCE_DIR);
    app::ViewerWindow viewer(prompter, picker, clock);
    viewer.resize(900, 560);
    viewer.FollowFrameList(form);
    form.LoadDefListFile(std::filesystem::path(SPRITELOOM_SOURCE_DIR) / "examples/creature/creature.h3l");
    ASSERT_TRUE(prompter.calls.empty());
    ASSERT_TRUE(form.workspace().settings.IsChecked(model::Check::Shadow)) << "the example has its shadows on";
    form.findChild<QListWidget*>("ListBox1")->setCurrentRow(1);
    QApplication::processEvents();
    viewer.SetZoom(2);
    viewer.findChild<QCheckBox*>("StoredAreaBox")->setChecked(true);
    viewer.TogglePlay();
    for (int i = 0; i < 2; ++i) {
        clock.Advance(100ms);
        viewer.Tick();
    }
    ASSERT_EQ(viewer.playback().frame(), 2);
    SaveWindowPicture(viewer, "ViewerWindow-creature-2x");
}

// A DEF file opened as `spriteloom FILE.def` opens it: the groups, the header and the frames.
TEST(ViewerPictures, ADefFile) {
    App();
    TempDir dir;
    FakePrompter prompter;
    ScriptedFilePicker picker;
    FakePlaybackClock clock;
    app::TForm1 form(prompter, picker, SPRITELOOM_SOURCE_DIR);
    form.LoadDefListFile(std::filesystem::path(SPRITELOOM_SOURCE_DIR) / "examples/creature/creature.h3l");
    form.workspace().settings.defFile.text = (dir / "creature.def").string();
    FakePrompter quiet;
    const compiler::CompileResult result = compiler::CompileDef(form.workspace(), quiet);
    ASSERT_TRUE(result.written);

    app::ViewerWindow viewer(prompter, picker, clock);
    viewer.resize(900, 560);
    ASSERT_TRUE(viewer.OpenDef(result.path));
    viewer.ShowGroup(2);
    viewer.SetZoom(3);
    viewer.findChild<QCheckBox*>("CanvasOutlineBox")->setChecked(true);
    SaveWindowPicture(viewer, "ViewerWindow-def");
}

}  // namespace
}  // namespace spriteloom::testing
