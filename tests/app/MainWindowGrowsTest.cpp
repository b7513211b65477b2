// The main window as it grows, its menu bar, the groups named from the list, the preview's
// playback and the questions before unsaved work is replaced.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <QAccessible>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QUndoStack>
#include <functional>
#include <map>

#include "app/FrameListDelegate.h"
#include "app/MainWindowFixture.h"
#include "app/Remembered.h"
#include "projects/DefList.h"
#include "support/PngBuilder.h"

namespace spriteloom::testing {
namespace {

class GrowsTest : public MainWindowTest {
protected:
    // The BMP folder dialog that a load may open next, closed with "OK" (the paths as stored).
    static void CloseFolderDialog() {
        QTimer::singleShot(0, [] {
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->findChild<QPushButton*>("Button1")->click();
        });
    }
};

QAction* MenuAction(QMenu* menu, const QString& name) {
    for (QAction* action : menu->actions())
        if (action->objectName() == name) return action;
    return nullptr;
}

// Made larger, the list and the preview take the room; every other control keeps its place by
// the edges it sits by (the settings by the bottom-left corner, the column beside the preview
// by the preview's right edge). Back at the classic size, everything is where it was.
TEST_F(GrowsTest, TheListAndThePreviewTakeTheRoomOfALargerWindow) {
    std::map<QString, QRect> classic;
    for (QWidget* control : form.ClientArea()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        classic[control->objectName()] = control->geometry();
    const QSize start = form.size();
    // Grown by 542 x 331, or by what the screen has room for: a window manager keeps a window on
    // the screen.
    const QSize room = form.screen()->availableGeometry().size() - form.frameGeometry().size();
    const QSize step = QSize(542, 331).boundedTo(room);
    ASSERT_TRUE(step.width() > 40 && step.height() > 40) << "a screen of room for a larger window";
    form.resize(start + step);
    QApplication::processEvents();
    const QSize grown = form.ClientArea()->size() - QSize(658, 469);
    ASSERT_EQ(grown, step);
    const int previewShare = grown.width() / 2;
    auto now = [&](const char* name) { return Child<QWidget>(name)->geometry(); };
    EXPECT_EQ(now("ListBox1"), classic["ListBox1"].adjusted(previewShare, 0, grown.width(), grown.height()));
    EXPECT_EQ(now("Panel1"), classic["Panel1"].adjusted(0, 0, previewShare, grown.height()));
    EXPECT_EQ(Child<QWidget>("Image1")->size(), now("Panel1").size() - QSize(4, 4));
    for (const char* bySettings : {"ComboBox1", "ComboBox2", "ComboBox3", "Edit3", "CB2", "CB4", "Button1", "Button4",
                                   "BitBtn1", "Gauge1", "CB5", "Edit6", "help", "PlayButton", "ViewerButton"})
        EXPECT_EQ(now(bySettings), classic[bySettings].translated(0, grown.height())) << bySettings;
    for (const char* besidePreview : {"Button2", "Button3", "Button5", "Button6", "WizardButton", "Label7", "Label8"})
        EXPECT_EQ(now(besidePreview), classic[besidePreview].translated(previewShare, 0)) << besidePreview;

    form.resize(start);
    QApplication::processEvents();
    for (QWidget* control : form.ClientArea()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_EQ(control->geometry(), classic[control->objectName()]) << control->objectName().toStdString();
    // It never gets smaller than the classic size.
    EXPECT_EQ(form.minimumSize(), start);
}

TEST_F(GrowsTest, TheSizeIsKeptForTheNextStartWithinTheScreen) {
    form.resize(form.size() + QSize(100, 50));
    const QSize left = form.size();
    form.close();
    EXPECT_EQ(app::remembered::Value(app::remembered::MainWindowSize).toSize(), left);
    TForm1 next(prompter, picker, dir.path());
    EXPECT_EQ(next.size(), next.ClassicSize()) << "a window opens at its classic size";
    next.RestoreWindowSettings();
    EXPECT_EQ(next.size(), left);
    app::remembered::SetValue(app::remembered::MainWindowSize, QSize(100000, 100000));
    TForm1 huge(prompter, picker, dir.path());
    huge.RestoreWindowSettings();
    EXPECT_LE(huge.width(), huge.screen()->availableGeometry().width());
    QSettings().remove(app::remembered::MainWindowSize);
}

// The menu bar holds every action with its key; the classic buttons stay as they are.
TEST_F(GrowsTest, TheMenuBarHoldsEveryActionWithItsKey) {
    std::map<QString, QMenu*> menus;
    for (QAction* top : form.MenuBar()->actions()) menus[top->menu()->objectName()] = top->menu();
    ASSERT_EQ(menus.size(), 4u);
    struct Entry {
        const char* menu;
        const char* action;
        QKeySequence key;
    } entries[] = {
        {"FileMenu", "actionNew", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"FileMenu", "actionLoad", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"FileMenu", "actionSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"FileMenu", "actionSaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"FileMenu", "actionCompile", QKeySequence(Qt::Key_F9)},
        {"FileMenu", "actionQuit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"EditMenu", "actionUndo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"EditMenu", "actionRedo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"EditMenu", "actionCut", QKeySequence(QKeySequence::Delete)},
        {"EditMenu", "actionInsertSeparator", QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {"EditMenu", "actionSelectAll", QKeySequence(QKeySequence::SelectAll)},
        {"EditMenu", "actionAlphaThreshold", QKeySequence()},
        {"ViewMenu", "actionViewer", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
        {"ViewMenu", "actionThumbnails", QKeySequence()},
        {"HelpMenu", "actionHelp", QKeySequence(Qt::Key_F1)},
    };
    for (const Entry& e : entries) {
        QAction* action = MenuAction(menus[e.menu], e.action);
        ASSERT_NE(action, nullptr) << e.action;
        EXPECT_EQ(action->shortcut(), e.key) << e.action;
    }
    ASSERT_NE(menus["FileMenu"]->findChild<QMenu*>("FileRecentMenu"), nullptr);

    // The menu's entries do what the buttons do.
    Add({Frame("a.bmp")});
    MenuAction(menus["EditMenu"], "actionUndo")->trigger();
    EXPECT_TRUE(form.workspace().frames.empty());
    QSignalSpy asked(&form, &TForm1::viewerRequested);
    MenuAction(menus["ViewMenu"], "actionViewer")->trigger();
    Button("ViewerButton")->click();
    EXPECT_EQ(asked.count(), 2);
}

// AddSeparator, then ADD File: the new files open the next group.
TEST_F(GrowsTest, FilesAddedAfterAddSeparatorOpenTheNextGroup) {
    const std::string a = Frame("a.bmp"), b = Frame("b.bmp"), c = Frame("c.bmp");
    Add({a, b});
    Button("Button5")->click();
    Add({c});
    EXPECT_EQ(Entries(), (std::vector<std::string>{a, b, Sep, c}));
    EXPECT_EQ(List()->item(2)->data(Qt::AccessibleTextRole).toString(), "Group 1: id 0, 2 frames");
}

// "Type of monster" follows the DEF type of every project loaded.
TEST_F(GrowsTest, TypeOfMonsterFollowsTheLoadedDefType) {
    for (int formats : {model::kFormatsMonsters, model::kFormatsBuildingsAndButtons, model::kFormatsMonsters}) {
        model::Workspace project;
        project.Start(dir.path());
        project.frames.Append(Frame("a.bmp"));
        project.frames.AddSeparator();
        project.settings.SetItemIndex(model::Combo::DefType, formats);
        project.settings.SetItemIndex(model::Combo::MonsterType, 3);
        const std::filesystem::path file = *projects::SaveDefList(project, dir / "p.h3l");
        form.LoadDefListFile(file);
        EXPECT_EQ(Combo("ComboBox3")->isEnabled(), formats == model::kFormatsMonsters) << formats;
        EXPECT_EQ(Combo("ComboBox3")->currentIndex(), 3) << "the project's item, not Zealot";
    }
}

// "Load DefList", Ctrl+O, a dropped project and a recent one ask before unsaved work goes:
// Save, Discard or Cancel, as closing does.
TEST_F(GrowsTest, LoadingAsksBeforeUnsavedWorkIsReplaced) {
    model::Workspace project;
    project.Start(dir.path());
    project.frames.Append(Frame("p.bmp"));
    project.frames.AddSeparator();
    const std::filesystem::path file = *projects::SaveDefList(project, dir / "other.h3l");
    const std::string a = Frame("a.bmp");

    struct Case {
        const char* how;
        std::function<void()> load;
    } cases[] = {
        {"Load DefList", [&] {
             picker.Open({file.string()});
             CloseFolderDialog();
             Button("Button4")->click();
         }},
        {"Ctrl+O", [&] {
             picker.Open({file.string()});
             CloseFolderDialog();
             QApplication::setActiveWindow(&form);
             QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
         }},
        {"a dropped project", [&] { form.DropFiles({QString::fromStdString(file.string())}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        form.workspace().frames.Clear();
        form.workspace().projectFile.clear();
        Add({a});
        ASSERT_TRUE(form.Modified());
        prompter.calls.clear();
        picker.openRequests.clear();

        prompter.saveAnswers = {Prompter::SaveAnswer::Cancel};
        c.load();
        QApplication::processEvents();  // no folder dialog came for the timer to close
        ASSERT_EQ(prompter.calls.size(), 1u);
        EXPECT_EQ(prompter.calls[0].kind, "askToSave");
        EXPECT_EQ(Entries(), (std::vector<std::string>{a})) << "Cancel: the work stays";
        EXPECT_TRUE(picker.openRequests.empty()) << "no dialog after Cancel";
        picker.openAnswers.clear();

        prompter.saveAnswers = {Prompter::SaveAnswer::Discard};
        c.load();
        EXPECT_EQ(Entries().size(), 2u) << "Discard: the project is loaded";
        EXPECT_FALSE(form.Modified());
    }
    // Save writes the work first (Save As for work without a project), then loads.
    form.workspace().frames.Clear();
    form.workspace().projectFile.clear();
    Add({a});
    prompter.saveAnswers = {Prompter::SaveAnswer::Save};
    picker.Save((dir / "mine.h3l").string());
    form.DropFiles({QString::fromStdString(file.string())});
    EXPECT_TRUE(std::filesystem::exists(dir / "mine.h3l"));
    EXPECT_EQ(form.ProjectFile().filename(), "other.h3l");
}

// A separator row's menu (and a double-click) sets its group's animation or id, one undo step;
// two groups of one id are marked.
TEST_F(GrowsTest, AGroupIsNamedFromItsSeparatorRow) {
    Add({Frame("a.bmp"), Frame("b.bmp")});
    Button("Button5")->click();
    Add({Frame("c.bmp")});
    Button("Button5")->click();
    emit Combo("ComboBox1")->activated(model::kFormatsMonsters);  // a creature DEF: Zealot's rules
    ASSERT_EQ(List()->item(4)->data(Qt::AccessibleTextRole).toString(), "Group 2: id 1, Mouse over, 1 frame");

    ClickRow(4);
    std::unique_ptr<QMenu> menu(form.ListBox1Menu());
    QMenu* group = menu->findChild<QMenu*>("GroupMenu");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Group 2");
    QAction* standing = MenuAction(group, "actionAnimation2");
    ASSERT_NE(standing, nullptr);
    EXPECT_EQ(standing->text(), "Standing (id 2)");
    EXPECT_TRUE(MenuAction(group, "actionAnimation1")->isChecked());
    const int steps = form.UndoStack()->count();
    standing->trigger();
    EXPECT_EQ(List()->item(4)->data(Qt::AccessibleTextRole).toString(), "Group 2: id 2, Standing, 1 frame");
    EXPECT_EQ(Combo("ComboBox3")->currentText(), "Custom") << "the ids are the table's now";
    EXPECT_EQ(form.UndoStack()->count(), steps + 1);
    EXPECT_FALSE(List()->item(4)->data(app::FrameListDelegate::SameIdRole).toBool());

    // The first group gets the same id: both are marked.
    form.SetGroupId(2, 2);
    for (int row : {2, 4}) {
        EXPECT_TRUE(List()->item(row)->data(app::FrameListDelegate::SameIdRole).toBool()) << row;
        EXPECT_TRUE(List()->item(row)->data(Qt::AccessibleTextRole).toString().contains("the same id as group")) << row;
    }
    form.UndoStack()->undo();
    form.UndoStack()->undo();
    EXPECT_EQ(List()->item(4)->data(Qt::AccessibleTextRole).toString(), "Group 2: id 1, Mouse over, 1 frame");
    EXPECT_EQ(Combo("ComboBox3")->currentText(), "Zealot");

    // A frame row has no group menu; a group of a DEF of another type only "Id...".
    EXPECT_EQ(form.GroupMenu(0), nullptr);
    emit Combo("ComboBox1")->activated(model::kFormatsBuildingsAndButtons);
    std::unique_ptr<QMenu> plain(form.GroupMenu(2));
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->actions().size(), 1);
    EXPECT_EQ(plain->actions()[0]->text(), "Id...");
}

// In a list whose ids are the table's ("Custom"), a group added by AddSeparator or "Insert
// separator here" gets the next free id, the groups after it keep theirs, and undo takes both
// back in one step.
TEST_F(GrowsTest, AGroupAddedToACustomListGetsTheNextFreeId) {
    Add({Frame("a.bmp"), Frame("b.bmp")});
    Button("Button5")->click();
    Add({Frame("c.bmp")});
    Button("Button5")->click();
    emit Combo("ComboBox1")->activated(model::kFormatsMonsters);
    form.SetGroupId(4, 2);  // group 2 stands: the ids are "Custom"'s, 0 and 2
    ASSERT_EQ(Combo("ComboBox3")->currentText(), "Custom");
    const auto row = [&](int r) { return List()->item(r)->data(Qt::AccessibleTextRole).toString().toStdString(); };

    Add({Frame("d.bmp")});
    // d opens the group after the last separator, with the next free id already.
    EXPECT_EQ(form.workspace().groupIds[2], 3);
    const model::GroupIdTable before = form.workspace().groupIds;
    const int steps = form.UndoStack()->count();
    Button("Button5")->click();
    EXPECT_EQ(row(6), "Group 3: id 3, Getting hit, 1 frame");
    EXPECT_FALSE(List()->item(6)->data(app::FrameListDelegate::SameIdRole).toBool());
    EXPECT_EQ(form.UndoStack()->count(), steps + 1);

    // Between a and b: the new separator closes a, a new group; b's group keeps its id.
    ClickRow(0);
    form.findChild<QAction*>("actionInsertSeparator")->trigger();
    EXPECT_EQ(row(1), "Group 1: id 1, Mouse over, 1 frame");
    EXPECT_EQ(row(3), "Group 2: id 0, Moving, 1 frame");
    EXPECT_EQ(row(5), "Group 3: id 2, Standing, 1 frame");
    EXPECT_EQ(row(7), "Group 4: id 3, Getting hit, 1 frame");

    form.UndoStack()->undo();
    EXPECT_EQ(row(2), "Group 1: id 0, Moving, 2 frames");
    EXPECT_EQ(row(6), "Group 3: id 3, Getting hit, 1 frame");
    form.UndoStack()->undo();
    EXPECT_EQ(List()->count(), 6);
    EXPECT_EQ(form.workspace().groupIds, before) << "the table as it was";
    form.UndoStack()->redo();
    EXPECT_EQ(row(6), "Group 3: id 3, Getting hit, 1 frame");
}

// The play button plays the selected frame's group in the preview at the fps beside it;
// paused, the preview shows the selected frame again.
TEST_F(GrowsTest, ThePreviewPlaysTheSelectedGroup) {
    Add({Frame("a.bmp", 10, 4), Frame("b.bmp", 11, 4), Frame("c.bmp", 12, 4)});
    Button("Button5")->click();
    Add({Frame("d.bmp", 13, 4)});
    ClickRow(1);
    ASSERT_EQ(Picture(), QSize(11, 4));
    Child<QSpinBox>("PreviewFps")->setValue(20);
    Button("PlayButton")->click();
    ASSERT_TRUE(form.PreviewPlaying());
    EXPECT_EQ(form.PreviewFrame(), 1) << "from the selected frame";
    std::vector<int> widths;
    for (int i = 0; i < 4; ++i) {
        form.PreviewStep();
        widths.push_back(Picture().width());
    }
    EXPECT_EQ(widths, (std::vector<int>{12, 10, 11, 12})) << "the group's frames, round and round";
    Button("PlayButton")->click();
    EXPECT_FALSE(form.PreviewPlaying());
    EXPECT_EQ(Picture(), QSize(11, 4)) << "still again: the selected frame";
    // A group of one frame has nothing to play.
    ClickRow(4);
    EXPECT_FALSE(Button("PlayButton")->isEnabled());
}

// View > Thumbnails: each frame row shows its picture; the choice is kept.
TEST_F(GrowsTest, ThumbnailsShowEachFramesPicture) {
    const std::string a = Frame("a.bmp", 30, 20);
    Add({a, dir.WriteText("notes.txt", "x").string()});
    Button("Button5")->click();
    EXPECT_TRUE(List()->item(0)->icon().isNull());
    form.SetThumbnails(true);
    EXPECT_FALSE(List()->item(0)->icon().isNull());
    EXPECT_FALSE(List()->item(1)->icon().isNull()) << "a file that is no picture shows a warning";
    EXPECT_TRUE(List()->item(2)->icon().isNull()) << "a separator has none";
    EXPECT_TRUE(app::remembered::Value(app::remembered::Thumbnails).toBool());
    TForm1 next(prompter, picker, dir.path());
    next.RestoreWindowSettings();
    EXPECT_TRUE(next.Thumbnails());
    form.SetThumbnails(false);
    EXPECT_TRUE(List()->item(0)->icon().isNull());
    EXPECT_FALSE(app::remembered::Value(app::remembered::Thumbnails).toBool());
}

// The alpha threshold of the window goes into the compile, and is kept for the next start.
TEST_F(GrowsTest, TheAlphaThresholdIsTheCompilesAndIsKept) {
    imaging::TrueColourImage soft = InTrueColour(CreatureLikeImage(20, 16));
    soft.at(3, 3)[0] = 200, soft.at(3, 3)[1] = 10, soft.at(3, 3)[2] = 10, soft.at(3, 3)[3] = 150;
    Add({dir.Write("soft.png", TrueColourPngBytes(soft)).string()});
    Button("Button1")->click();
    ASSERT_FALSE(prompter.calls.empty());
    EXPECT_NE(prompter.calls.back().text.find("partly transparent and not black"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp.def"));
    prompter.calls.clear();
    form.SetAlphaThreshold(128);
    Button("Button1")->click();
    EXPECT_TRUE(std::filesystem::exists(dir / "Temp.def"));
    ASSERT_FALSE(prompter.calls.empty());
    EXPECT_NE(prompter.calls.back().text.find("1 partly transparent pixel of 1 frame became transparent below the "
                                              "alpha threshold 128"),
              std::string::npos)
        << prompter.calls.back().text;
    TForm1 next(prompter, picker, dir.path());
    next.RestoreWindowSettings();
    EXPECT_EQ(next.workspace().alphaThreshold, 128);
    form.SetAlphaThreshold(0);
}

// Before the compile, the bottom line tells where the DEF goes, its folder in full; a DEF that
// is there already and that this project did not write is replaced only when the person says so.
TEST_F(GrowsTest, TheDefsFolderIsShownAndAStrangeDefIsReplacedOnlyAfterAsking) {
    auto* line = Child<QLabel>("StatusLine");
    const QString target = QDir::toNativeSeparators(QString::fromStdString((dir / "Temp.def").string()));
    EXPECT_EQ(line->toolTip(), "The DEF goes to " + target);
    EXPECT_TRUE(line->text().endsWith("Temp.def"));

    Add({CreatureFrame("a.bmp")});
    dir.WriteText("Temp.def", "another project's");
    prompter.answers = {false};
    Button("Button1")->click();
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].kind, "confirm");
    EXPECT_NE(prompter.calls[0].text.find("this project did not write it. Replace it?"), std::string::npos);
    EXPECT_EQ(ReadText(dir / "Temp.def"), "another project's") << "Cancel: nothing written";

    prompter.calls.clear();
    prompter.answers = {true};
    Button("Button1")->click();
    EXPECT_NE(ReadText(dir / "Temp.def"), "another project's");
    EXPECT_TRUE(line->text().startsWith("Wrote ")) << line->text().toStdString();
    // Written from this work: the next compile asks nothing.
    prompter.calls.clear();
    Button("Button1")->click();
    EXPECT_TRUE(prompter.calls.empty());
}

#ifndef _WIN32
// A folder that cannot be written: the message says so and what to do.
TEST_F(GrowsTest, AReadOnlyFolderIsSaidToBeOne) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    Add({CreatureFrame("a.bmp")});
    std::filesystem::create_directory(dir / "locked");
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string def = (dir / "locked" / "x.def").string();
    Edit("Edit3")->setText(QString::fromStdString(def));
    emit Edit("Edit3")->textEdited(QString::fromStdString(def));
    Button("Button1")->click();
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].text.rfind("File access denied: the folder ", 0), 0u) << prompter.calls[0].text;
    EXPECT_NE(prompter.calls[0].text.find("cannot be written. Name a DEF file in another folder"), std::string::npos);
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
}
#endif

TEST_F(GrowsTest, TheWindowIsAFrameForScreenReaders) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Window);
}

}  // namespace
}  // namespace spriteloom::testing
