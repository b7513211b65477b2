// Renders every window offscreen into build/windows/*.png, so that a person can look at them.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/AppTestSupport.h"
#include "app/HelpPicture.h"
#include "app/Unit3.h"
#include "app/Unit4.h"
#include "app/back2.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::testing {
namespace {

// Saves the window twice: empty as it starts, then with two groups of three and four frames.
TEST(WindowPictures, MainWindow) {
    App();
    TempDir dir;
    FakePrompter prompter;
    ScriptedFilePicker picker;
    app::TForm1 form(prompter, picker, dir.path());
    SaveWindowPicture(form, "TForm1-start");

    std::vector<std::string> files;
    for (int i = 0; i < 7; ++i) {
        // The widths run from 60 to 120 in steps of 10 and each picture has its own seed, so the
        // frames can be told apart.
        files.push_back(dir.Write("creatures/zealot/attack_frame_" + std::to_string(i) + ".bmp",
                                  BmpBytes(CreatureLikeImage(60 + 10 * i, 80, i + 1)))
                            .string());
    }
    // The files are queued before "Button2" is clicked, because it asks the chooser at once.
    // "Button5" then closes the group.
    picker.Open({files[0], files[1], files[2]});
    form.findChild<QPushButton*>("Button2")->click();
    form.findChild<QPushButton*>("Button5")->click();
    picker.Open({files[3], files[4], files[5], files[6]});
    form.findChild<QPushButton*>("Button2")->click();
    form.findChild<QPushButton*>("Button5")->click();
    auto* list = form.findChild<QListWidget*>("ListBox1");
    list->item(1)->setCheckState(Qt::Checked);
    // With separators at rows 3 and 8, row 5 is the second frame of the second group. Row 1,
    // marked above, is in the first.
    list->setCurrentRow(5);
    SaveWindowPicture(form, "TForm1");
}

TEST(WindowPictures, MainWindowWithGroupRows) {
    // A creature in four groups (standing, mouse over, hit, death), its DEF type $42 with the
    // wizard's ids, two rows selected.
    App();
    TempDir dir;
    FakePrompter prompter;
    ScriptedFilePicker picker;
    app::TForm1 form(prompter, picker, dir.path());
    const std::pair<const char*, int> groups[] = {{"stand", 3}, {"mouse", 2}, {"hit", 2}, {"death", 3}};
    int n = 0;
    for (auto [name, frames] : groups) {
        std::vector<std::string> files;
        for (int i = 0; i < frames; ++i, ++n) {
            files.push_back(dir.Write(std::string("zealot/") + name + "_0" + std::to_string(i + 1) + ".bmp",
                                      BmpBytes(CreatureLikeImage(72, 80, n + 1)))
                                .string());
        }
        // One round per group: queue its files, add them, close the group. The order of `groups`
        // is therefore the order of the ids set below.
        picker.Open(files);
        form.findChild<QPushButton*>("Button2")->click();
        form.findChild<QPushButton*>("Button5")->click();
    }
    // One id per group in list order: stand 1, mouse 2, hit 3, death 5.
    form.workspace().groupIds = {1, 2, 3, 5};
    // Qt sends `activated` only for a user's pick, so it is emitted here to run the form's
    // handler.
    emit form.findChild<QComboBox*>("ComboBox1")->activated(7);
    emit form.findChild<QComboBox*>("ComboBox3")->activated(14);
    auto* list = form.findChild<QListWidget*>("ListBox1");
    list->item(0)->setCheckState(Qt::Checked);
    list->setCurrentRow(4, QItemSelectionModel::ClearAndSelect);
    // `Select` adds row 5 to the selection, where a second `ClearAndSelect` would drop row 4. Both
    // rows are frames of the "mouse" group.
    list->setCurrentRow(5, QItemSelectionModel::Select);
    // Compiled: the bottom line says what was written.
    form.findChild<QPushButton*>("Button1")->click();
    // A compile that went wrong would have asked or told the prompter something. Checked before
    // saving, so the picture is known to show a finished compile.
    EXPECT_TRUE(prompter.calls.empty());
    SaveWindowPicture(form, "TForm1-groups");
}

TEST(WindowPictures, MainWindowWithTheExampleProject) {
    App();
    FakePrompter prompter;
    ScriptedFilePicker picker;
    app::TForm1 form(prompter, picker, SPRITELOOM_SOURCE_DIR);
    form.LoadDefListFile(std::filesystem::path(SPRITELOOM_SOURCE_DIR) / "examples/creature/creature.h3l");
    EXPECT_TRUE(prompter.calls.empty());
    // The window is shown first so that the list is laid out and the row's rectangle, used for the
    // click, is real.
    form.show();
    auto* list = form.findChild<QListWidget*>("ListBox1");
    // A list takes its mouse events on the viewport, and the row's rectangle is in viewport
    // coordinates too.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    SaveWindowPicture(form, "TForm1-project");
}

TEST(WindowPictures, HelpWindow) {
    App();
    TempDir dir;
    FakePrompter prompter;
    ScriptedFilePicker picker;
    app::TForm1 form(prompter, picker, dir.path());
    // The help picture is made from the main window, so the form has to exist first. The same
    // image is saved alone and then handed to the help window.
    const app::HelpPicture picture = app::RenderHelpPicture(form);
    EXPECT_TRUE(picture.image.save(WindowPicturePath("help-picture")));
    app::TForm3 help(dir.path(), picture.image, prompter);
    SaveWindowPicture(help, "TForm3");
}

TEST(WindowPictures, BmpFolderDialog) {
    App();
    ScriptedFilePicker picker;
    app::TForm4 dialog(picker);
    SaveWindowPicture(dialog, "TForm4-start");
    // The dialog is saved before and after a folder is chosen, and the scripted answer must be in
    // place before the click.
    picker.Folder("/home/artist/mods/creatures/zealot");
    dialog.findChild<QPushButton*>("BitBtn1")->click();
    SaveWindowPicture(dialog, "TForm4");
}

}  // namespace
}  // namespace spriteloom::testing
