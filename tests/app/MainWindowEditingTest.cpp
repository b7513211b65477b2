// The main window as an editor: work that is not lost (asking before a project is replaced or
// the window closes with changes), several rows at once, moving rows by keys and by dragging,
// files dropped on the list, separators inserted where the user is, group rows that say what
// the group is, undo and redo of every change, the keys, what is remembered between runs and
// the names that screen readers read.

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>
#include <functional>

#include "app/FrameListView.h"
#include "app/MainWindowFixture.h"
#include "app/Remembered.h"
#include "app/Unit4.h"
#include "app/wizard.h"
#include "compiler/CompileReport.h"
#include "projects/DefList.h"

namespace spriteloom::testing {
namespace {

class EditingTest : public MainWindowTest {
protected:
    EditingTest() {
        // Keys reach their shortcuts only in the active window.
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    model::WorkspaceState State() { return form.workspace().State(); }
    QAction* Action(const char* name) {
        QAction* action = form.findChild<QAction*>(name);
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    QUndoStack* Undo() { return form.UndoStack(); }
    app::FrameListView* View() { return static_cast<app::FrameListView*>(List()); }

    // Clicks a row with the keyboard modifiers held.
    void ClickRowWith(int row, Qt::KeyboardModifiers modifiers) {
        const QRect rect = List()->visualItemRect(List()->item(row));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    // Drops `data` on the list at row `row`, in its upper or lower half; past the rows for -1.
    void DropOn(QMimeData* data, int row, bool upperHalf = true) {
        QPoint at;
        if (row < 0) {
            const QRect last = List()->visualItemRect(List()->item(List()->count() - 1));
            at = QPoint(last.center().x(), last.bottom() + 20);
        } else {
            const QRect rect = List()->visualItemRect(List()->item(row));
            at = rect.center() + QPoint(0, upperHalf ? -rect.height() / 4 : rect.height() / 4);
        }
        // As a drag does: it enters (which makes the list the drop's target), then drops.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(List()->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(List()->viewport(), &drop);
        delete data;
    }
    QMimeData* Files(const std::vector<std::string>& files) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const auto& file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file));
        data->setUrls(urls);
        return data;
    }
    QMimeData* OwnRows(const QList<int>& rows) { return View()->RowsMimeData(rows); }

    // The widgets show `state`: the rows with their marks, every setting's control.
    void ExpectShown(const model::WorkspaceState& state, const std::string& what) {
        std::vector<std::string> texts;
        for (const auto& entry : state.frames.entries()) texts.push_back(entry.text);
        EXPECT_EQ(Rows(), texts) << what;
        for (int i = 0; i < List()->count() && i < state.frames.size(); ++i) {
            if (state.frames.at(i).IsSeparator()) continue;
            EXPECT_EQ(List()->item(i)->checkState() == Qt::Checked, state.frames.at(i).mark) << what << " row " << i;
        }
        const model::Settings& s = state.settings;
        const std::pair<const char*, const model::ComboSetting*> combos[] = {
            {"ComboBox1", &s.defType}, {"ComboBox2", &s.encoding}, {"ComboBox3", &s.monsterType}};
        for (auto [name, setting] : combos) {
            EXPECT_EQ(Combo(name)->currentIndex(), setting->itemIndex) << what << " " << name;
            EXPECT_EQ(Combo(name)->isEnabled(), setting->enabled) << what << " " << name;
        }
        const std::pair<const char*, const model::CheckSetting*> checks[] = {
            {"CB2", &s.shadow}, {"CB3", &s.lightBorder}, {"CB4", &s.fixedSize}, {"CB5", &s.fixedOffsetX}, {"CB6", &s.fixedOffsetY}, {"CheckBox2", &s.paletteCheck}};
        for (auto [name, setting] : checks) EXPECT_EQ(Check(name)->isChecked(), setting->checked) << what << " " << name;
        const std::pair<const char*, const model::EditSetting*> edits[] = {
            {"Edit1", &s.fixedWidth}, {"Edit2", &s.fixedHeight}, {"Edit3", &s.defFile}, {"Edit4", &s.nameMask}, {"Edit5", &s.offsetX}, {"Edit6", &s.offsetY}};
        for (auto [name, setting] : edits) {
            EXPECT_EQ(Edit(name)->text().toStdString(), setting->text) << what << " " << name;
            EXPECT_EQ(Edit(name)->isEnabled(), setting->enabled) << what << " " << name;
        }
        EXPECT_EQ(Text("Label8").toStdString(), std::to_string(state.frames.SeparatorCount())) << what;
    }

    // Runs `modal` on the modal dialog that the next action opens.
    static void WhenModal(std::function<void(QWidget*)> modal) {
        QTimer::singleShot(0, [modal] { modal(QApplication::activeModalWidget()); });
    }

    bool Close() { return form.close(); }
};

// ---- Fault: a project replaced without a question ---------------------------------------------

TEST_F(EditingTest, SaveAsAsksBeforeItReplacesAProjectThatIsThere) {
    const std::string old(677, 'p');
    const auto project = dir.WriteText("proj.h3l", old);
    Add({Frame("a.bmp")});

    picker.Save(project.string());
    prompter.answers = {false};
    Button("BitBtn1")->click();
    EXPECT_EQ(ReadText(project), old);
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0],
              (FakePrompter::Call{"confirm", "proj.h3l already exists.\nDo you want to replace it?", "Warning", ""}));
    EXPECT_EQ(Rows().size(), 1u);  // nothing changed, not even the closing separator
    EXPECT_TRUE(form.ProjectFile().empty());

    picker.Save(project.string());
    prompter.answers = {true};
    Button("BitBtn1")->click();
    EXPECT_NE(ReadText(project), old);
    EXPECT_EQ(form.ProjectFile(), project);

    // A name whose file is another: the question is about the file that would be replaced.
    dir.WriteText("other.H3L", "old");
    picker.Save((dir / "other.txt").string());
    prompter.answers = {false};
    prompter.calls.clear();
    Button("BitBtn1")->click();
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].text, "other.H3L already exists.\nDo you want to replace it?");
    EXPECT_EQ(ReadText(dir / "other.H3L"), "old");
}

// ---- Fault: closing drops the work without a word ---------------------------------------------

TEST_F(EditingTest, ClosingWithWorkNotSavedAsksSaveDiscardOrCancel) {
    // Nothing changed: no question.
    EXPECT_TRUE(Close());
    EXPECT_TRUE(prompter.calls.empty());
    form.show();

    Add({Frame("a.bmp")});
    const FakePrompter::Call question{
        "askToSave", "The list of bmp or the settings have changed. Save them before closing?", "Warning", ""};
    prompter.saveAnswers = {Prompter::SaveAnswer::Cancel};
    EXPECT_FALSE(Close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(prompter.calls, (std::vector<FakePrompter::Call>{question}));

    // Save with no project yet is Save As; cancelling its dialog keeps the window open.
    prompter.saveAnswers = {Prompter::SaveAnswer::Save};
    picker.CancelSave();
    EXPECT_FALSE(Close());
    EXPECT_EQ(picker.saveRequests.size(), 1u);

    prompter.saveAnswers = {Prompter::SaveAnswer::Save};
    picker.Save((dir / "work.h3l").string());
    EXPECT_TRUE(Close());
    EXPECT_TRUE(std::filesystem::exists(dir / "work.h3l"));
    form.show();

    // Saved: closing asks nothing. A change after it: Save writes the project without a dialog.
    prompter.calls.clear();
    EXPECT_TRUE(Close());
    EXPECT_TRUE(prompter.calls.empty());
    form.show();
    Button("Button5")->click();
    const std::string before = ReadText(dir / "work.h3l");
    prompter.saveAnswers = {Prompter::SaveAnswer::Save};
    EXPECT_TRUE(Close());
    EXPECT_EQ(picker.saveRequests.size(), 2u);
    EXPECT_NE(ReadText(dir / "work.h3l"), before);
    form.show();

    // Discard closes and writes nothing.
    Check("CB2")->click();
    const std::string saved = ReadText(dir / "work.h3l");
    prompter.saveAnswers = {Prompter::SaveAnswer::Discard};
    EXPECT_TRUE(Close());
    EXPECT_EQ(ReadText(dir / "work.h3l"), saved);
}

TEST_F(EditingTest, AfterALoadOrNewTheWorkCountsAsSaved) {
    Add({Frame("a.bmp")});
    picker.Save((dir / "p.h3l").string());
    Button("BitBtn1")->click();
    Button("Button5")->click();
    EXPECT_TRUE(form.Modified());

    form.LoadDefListFile(dir / "p.h3l");
    EXPECT_FALSE(form.Modified());
    EXPECT_EQ(form.ProjectFile(), dir / "p.h3l");

    Check("CB3")->click();
    EXPECT_TRUE(form.Modified());
    prompter.answers = {true};
    Button("Button6")->click();
    EXPECT_FALSE(form.Modified());
    EXPECT_TRUE(form.ProjectFile().empty());  // Save asks for a name again

    // Settings changed on an empty list: nothing a project could hold, no question.
    Check("CB2")->click();
    prompter.calls.clear();
    EXPECT_TRUE(Close());
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(EditingTest, UndoingALoadSavesToTheProjectTheWorkCameFrom) {
    Add({Frame("a.bmp")});
    picker.Save((dir / "a.h3l").string());
    Button("BitBtn1")->click();
    prompter.answers = {true};
    Button("Button6")->click();
    Add({Frame("b.bmp")});
    picker.Save((dir / "b.h3l").string());
    Button("BitBtn1")->click();
    const std::string b = ReadText(dir / "b.h3l");

    form.LoadDefListFile(dir / "a.h3l");
    EXPECT_EQ(form.ProjectFile(), dir / "a.h3l");
    form.LoadDefListFile(dir / "b.h3l");
    Undo()->undo();  // back to a's list: Save must not put it into b.h3l
    EXPECT_EQ(form.ProjectFile(), dir / "a.h3l");
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadText(dir / "b.h3l"), b);
    Undo()->redo();
    EXPECT_EQ(form.ProjectFile(), dir / "b.h3l");
}

TEST_F(EditingTest, AProjectNamedRelativeToTheStartFolderIsSavedBackToItself) {
    std::filesystem::create_directories(dir / "sub");
    Add({Frame("sub/a.bmp")});
    picker.Save((dir / "sub/walk.h3l").string());
    Button("BitBtn1")->click();

    // As on the command line, in a window started in `dir`: the load moves the working folder
    // into the project's folder, and the name still means the file it named before.
    const std::string saved = ReadText(dir / "sub/walk.h3l");
    TForm1 started(prompter, picker, dir.path());
    started.LoadDefListFile("sub/walk.h3l");
    EXPECT_EQ(started.ProjectFile(), dir / "sub/walk.h3l");
    started.findChild<QPushButton*>("Button5")->click();
    ASSERT_TRUE(started.Save());
    EXPECT_FALSE(std::filesystem::exists(dir / "sub/sub"));
    EXPECT_NE(ReadText(dir / "sub/walk.h3l"), saved);  // the separator added
    EXPECT_EQ(QtPath(app::remembered::RecentProjects().value(0).toStdString()), QtPath((dir / "sub/walk.h3l").string()));
}

TEST_F(EditingTest, AProjectReadInPartIsNotWhatSaveWrites) {
    const std::string frame = Frame("a.bmp");
    const auto broken = dir.WriteText("broken.h3l", "0\r\nnot a number\r\n");
    form.LoadDefListFile(broken);
    EXPECT_TRUE(form.ProjectFile().empty());
    EXPECT_EQ(ReadText(broken), "0\r\nnot a number\r\n");
}

// ---- Faults: a compile that says nothing, a crop that says nothing ---------------------------

TEST_F(EditingTest, ACompileThatWentThroughSaysWhatItWroteOnTheBottomLine) {
    Add({CreatureFrame("a.bmp"), CreatureFrame("b.bmp")});
    Button("Button5")->click();
    Add({CreatureFrame("c.bmp")});
    Button("Button1")->click();
    EXPECT_TRUE(prompter.calls.empty());
    auto* line = Child<QLabel>("StatusLine");
    const std::string said = line->toolTip().toStdString();
    const std::string def = (dir / "Temp.def").string();
    EXPECT_EQ(said.rfind("Wrote " + def + ": " + compiler::SizeText(std::filesystem::file_size(def)) +
                             ", 2 groups, 3 frames in ",
                         0),
              0u)
        << said;
    EXPECT_TRUE(said.ends_with(" ms") || said.ends_with(" s")) << said;
    EXPECT_TRUE(line->isVisible());
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width());
    EXPECT_EQ(Child<QProgressBar>("Gauge1")->value(), 0);

    // A failure keeps its message box, and the line no longer tells of the run before: it
    // tells where the DEF goes.
    Edit("Edit3")->selectAll();
    QTest::keyClicks(Edit("Edit3"), QString::fromStdString((dir / "gone" / "x.def").string()));
    Button("Button1")->click();
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].kind, "message");
    EXPECT_TRUE(line->text().startsWith("The DEF goes to ")) << line->text().toStdString();
    EXPECT_TRUE(line->toolTip().endsWith(QDir::toNativeSeparators(QString::fromStdString((dir / "gone" / "x.def").string()))));
}

TEST_F(EditingTest, AFixedSizeThatCutsThePicturesIsToldWithoutHoldingAnythingUp) {
    const std::string a = CreatureFrame("a.bmp", 90, 80), b = CreatureFrame("b.bmp", 90, 80);
    Add({a, b});
    Check("CB4")->click();
    for (const char* field : {"Edit1", "Edit2"}) {
        Edit(field)->selectAll();
        QTest::keyClicks(Edit(field), "32");
    }
    Button("Button1")->click();
    EXPECT_TRUE(std::filesystem::exists(dir / "Temp.def"));
    ASSERT_EQ(prompter.calls.size(), 1u);
    const FakePrompter::Call& warning = prompter.calls[0];
    EXPECT_EQ(warning.kind, "notice");  // shown without waiting for the user
    EXPECT_EQ(warning.caption, "Warning");
    EXPECT_EQ(warning.detail, a);
    EXPECT_NE(warning.text.find("The fixed size 32 x 32 cut away a part of the picture of 2 frames: frame 1 (a.bmp, "
                                "90 x 80), frame 2 (b.bmp, 90 x 80)"),
              std::string::npos)
        << warning.text;
    const QString line = Child<QLabel>("StatusLine")->toolTip();
    EXPECT_TRUE(line.startsWith("Wrote ")) << line.toStdString();
    EXPECT_TRUE(line.endsWith("(2 frames cut by the fixed size)")) << line.toStdString();

    // Frames that fit say nothing.
    prompter.calls.clear();
    for (const char* field : {"Edit1", "Edit2"}) {
        Edit(field)->selectAll();
        QTest::keyClicks(Edit(field), "90");
    }
    Button("Button1")->click();
    EXPECT_TRUE(prompter.calls.empty());
}

// ---- Fault: messages that leave the user guessing -------------------------------------------

TEST_F(EditingTest, MessagesNameTheFileTheFieldAndTheMissingFolder) {
    imaging::IndexedImage first = CreatureLikeImage(20, 16), odd = CreatureLikeImage(20, 16);
    for (int i = 0; i < 256; ++i) odd.palette[4 * i] = 255;
    const std::string a = dir.Write("a.bmp", BmpBytes(first)).string();
    const std::string b = dir.Write("b.bmp", BmpBytes(first)).string();
    const std::string c = dir.Write("c.bmp", BmpBytes(odd)).string();
    Add({a, b, c});

    // The palette check names the frame's file beneath its position.
    Check("CheckBox2")->click();
    prompter.answers = {false};
    Button("Button1")->click();
    ASSERT_GE(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0], (FakePrompter::Call{"message", "Wrong palette in 3 Frame", "Atantion!", c}));
    Check("CheckBox2")->click();

    // A number field that holds no number is named.
    prompter.calls.clear();
    Check("CB4")->click();
    Edit("Edit1")->selectAll();
    QTest::keyClicks(Edit("Edit1"), "4x8");
    Button("Button1")->click();
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].text, "'4x8' is not a valid integer value (\"Fixed Size:\" X, the fixed width)");
    Check("CB4")->click();

    // A DEF in a folder that is not there: the folder is named, nothing is written.
    prompter.calls.clear();
    const std::string def = (dir / "no such folder" / "x.def").string();
    Edit("Edit3")->selectAll();
    QTest::keyClicks(Edit("Edit3"), QString::fromStdString(def));
    Button("Button1")->click();
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0], (FakePrompter::Call{"message", "The folder of the DEF file does not exist", "Error",
                                                     (dir / "no such folder").string()}));
    EXPECT_FALSE(std::filesystem::exists(dir / "no such folder"));
}

// ---- The title -------------------------------------------------------------------------------

TEST_F(EditingTest, TheTitleShowsAStarWhileTheWorkIsNotSaved) {
    EXPECT_EQ(form.windowTitle(), "Spriteloom Ver 9.99");
    Add({Frame("a.bmp")});
    EXPECT_EQ(form.windowTitle(), "Spriteloom Ver 9.99 *");
    Undo()->undo();
    EXPECT_EQ(form.windowTitle(), "Spriteloom Ver 9.99");
    Undo()->redo();
    EXPECT_EQ(form.windowTitle(), "Spriteloom Ver 9.99 *");
    picker.Save((dir / "t.h3l").string());
    Button("BitBtn1")->click();
    // Saved, the work has a project, and the title names it.
    EXPECT_EQ(form.windowTitle(), "Spriteloom Ver 9.99 - t.h3l");
    // Changed and changed back by hand: nothing to save.
    Check("CB2")->click();
    EXPECT_EQ(form.windowTitle(), "Spriteloom Ver 9.99 - t.h3l *");
    Check("CB2")->click();
    EXPECT_EQ(form.windowTitle(), "Spriteloom Ver 9.99 - t.h3l");
    // "New" leaves no project to name.
    prompter.answers = {true};
    Button("Button6")->click();
    EXPECT_EQ(form.windowTitle(), "Spriteloom Ver 9.99");
}

// ---- Undo and redo ---------------------------------------------------------------------------

TEST_F(EditingTest, UndoAfterEachKindOfChangeRestoresTheExactListAndSettings) {
    const std::string a = CreatureFrame("a.bmp"), b = CreatureFrame("b.bmp"), c = CreatureFrame("c.bmp");
    const std::string x = CreatureFrame("x.bmp"), y = CreatureFrame("y.bmp");
    // A project to load: other frames, other settings.
    model::Workspace other;
    other.Start(dir.path());
    other.frames.Append(x, true);
    other.AddSeparator();
    other.settings.UserPick(model::Combo::Encoding, 2);
    other.settings.SetChecked(model::Check::FixedOffsetY, true);
    other.groupIds[0] = 9;
    const auto project = *projects::SaveDefList(other, dir / "other.h3l");

    model::Workspace start;
    start.Start(dir.path());
    start.frames.Append(a);
    start.frames.Append(b, true);
    start.frames.AddSeparator();
    start.frames.Append(c);
    start.groupIds[0] = 3;
    start.settings.fixedWidth.text = "20";
    start.settings.fixedHeight.text = "16";

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"ADD File after the selection",
         [&] {
             ClickRow(0);
             Add({x, y});
         }},
        {"Cut File of two rows",
         [&] {
             ClickRow(0);
             ClickRowWith(1, Qt::ShiftModifier);
             Button("Button3")->click();
         }},
        {"AddSeparator", [&] { Button("Button5")->click(); }},
        {"New",
         [&] {
             prompter.answers = {true};
             Button("Button6")->click();
         }},
        {"a mark", [&] { ClickMark(3); }},
        {"Type", [&] { emit Combo("ComboBox2")->activated(3); }},
        {"Formats $42", [&] { emit Combo("ComboBox1")->activated(7); }},
        {"Type of monster", [&] { emit Combo("ComboBox3")->activated(14); }},
        {"Fixed Size:", [&] { Check("CB4")->click(); }},
        {"absolute X offset", [&] { Check("CB5")->click(); }},
        {"Check For SolidColor", [&] { Check("CheckBox2")->click(); }},
        {"typing a mask", [&] { QTest::keyClicks(Edit("Edit4"), "zz"); }},
        {"the DEF button",
         [&] {
             picker.Save((dir / "out.def").string());
             Button("BitBtn2")->click();
         }},
        {"Load DefList", [&] { form.LoadDefListFile(project); }},
        {"Save As DefList closes the last group",
         [&] {
             picker.Save((dir / "saved.h3l").string());
             Button("BitBtn1")->click();
         }},
        {"Creature Wizard",
         [&] {
             prompter.answers = {true};
             WhenModal([&](QWidget* wizard) {
                 ASSERT_NE(wizard, nullptr);
                 picker.Open({y});
                 wizard->findChild<QPushButton*>("Button3")->click();
                 for (int step = 0; step < 22; ++step) wizard->findChild<QPushButton*>("Button1")->click();
             });
             Button("WizardButton")->click();
             QApplication::setActiveWindow(&form);  // the keyboard back to the window
         }},
        {"Alt+Up",
         [&] {
             ClickRow(3);
             QTest::keyClick(List(), Qt::Key_Up, Qt::AltModifier);
         }},
        {"dragging a row", [&] { DropOn(OwnRows({3}), 0); }},
        {"dropping files",
         [&] {
             ClickRow(1);
             DropOn(Files({x, y}), 0);
         }},
        {"Ctrl+Enter",
         [&] {
             ClickRow(0);
             QTest::keyClick(List(), Qt::Key_Return, Qt::ControlModifier);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.workspace().Restore(start.State());
        Undo()->clear();
        form.Redraw();
        const model::WorkspaceState before = State();
        c.change();
        const model::WorkspaceState after = State();
        ASSERT_FALSE(after.SameWork(before)) << c.what;
        EXPECT_EQ(Undo()->count(), 1) << c.what;  // one change, one step
        ExpectShown(after, c.what);

        QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(form.workspace().HoldsWorkOf(before)) << c.what;
        EXPECT_EQ(form.workspace().frames.entries(), before.frames.entries()) << c.what;
        EXPECT_EQ(form.workspace().settings, before.settings) << c.what;
        EXPECT_EQ(form.workspace().groupIds, before.groupIds) << c.what;
        ExpectShown(before, c.what);

        QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(form.workspace().HoldsWorkOf(after)) << c.what;
        ExpectShown(after, c.what);
    }
}

TEST_F(EditingTest, UndoInAFieldIsTheWindowsUndo) {
    Edit("Edit3")->setFocus();
    Edit("Edit3")->selectAll();
    QTest::keyClicks(Edit("Edit3"), "x.def");
    Check("CB2")->click();
    EXPECT_EQ(Undo()->count(), 2);
    Edit("Edit3")->setFocus();
    QTest::keyClick(Edit("Edit3"), Qt::Key_Z, Qt::ControlModifier);  // the check box's step
    EXPECT_FALSE(form.workspace().settings.shadow.checked);
    EXPECT_EQ(Edit("Edit3")->text(), "x.def");
    QTest::keyClick(Edit("Edit3"), Qt::Key_Z, Qt::ControlModifier);  // the whole name typed
    EXPECT_EQ(Edit("Edit3")->text(), "Temp.def");
    EXPECT_EQ(form.workspace().settings.defFile.text, "Temp.def");
}

TEST_F(EditingTest, ACallThatChangesNothingLeavesNoStep) {
    Button("Button3")->click();  // nothing selected
    Button("Button6")->click();  // an empty list
    picker.CancelOpen();
    Button("Button2")->click();
    EXPECT_EQ(Undo()->count(), 0);
    EXPECT_FALSE(form.Modified());
}

// ---- Several rows ----------------------------------------------------------------------------

TEST_F(EditingTest, SeveralRowsAreSelectedWithShiftCtrlAndCtrlAAndCutTogether) {
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) files.push_back(Frame("f" + std::to_string(i) + ".bmp", 10 + i, 3));
    Add(files);

    ClickRow(1);
    ClickRowWith(3, Qt::ShiftModifier);
    EXPECT_EQ(form.workspace().frames.selectedRows(), (std::vector<int>{1, 2, 3}));
    ClickRowWith(5, Qt::ControlModifier);
    EXPECT_EQ(form.workspace().frames.selectedRows(), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(Selected(), 5);
    EXPECT_EQ(Picture(), QSize(15, 3));  // the preview shows the row clicked last
    EXPECT_EQ(Text("Label7"), "6");

    QTest::keyClick(List(), Qt::Key_Delete);
    EXPECT_EQ(Entries(), (std::vector<std::string>{files[0], files[4]}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));

    ClickRow(0);
    QTest::keyClick(List(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(form.workspace().frames.selectedRows(), (std::vector<int>{0, 1}));

    Add({files[1], files[2]});
    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form.workspace().frames.selectedRows(), (std::vector<int>{0, 1, 2, 3}));
    Button("Button3")->click();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Edit("Edit1")->text(), "0");
}

// ---- Moving rows -----------------------------------------------------------------------------

TEST_F(EditingTest, AltUpAndAltDownMoveTheSelectedRows) {
    std::string a = Frame("a.bmp"), b = Frame("b.bmp"), c = Frame("c.bmp"), d = Frame("d.bmp");
    Add({a, b, c, d});
    ClickRow(1);
    ClickRowWith(2, Qt::ShiftModifier);
    QTest::keyClick(List(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(Rows(), (std::vector<std::string>{a, d, b, c}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 3}));
    QTest::keyClick(List(), Qt::Key_Down, Qt::AltModifier);  // at the bottom: nothing moves
    EXPECT_EQ(Rows(), (std::vector<std::string>{a, d, b, c}));
    QTest::keyClick(List(), Qt::Key_Up, Qt::AltModifier);
    QTest::keyClick(List(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(Rows(), (std::vector<std::string>{b, c, a, d}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1}));
    EXPECT_EQ(Undo()->count(), 4);  // the add and three moves

    // In a combo box Alt+Down opens its list, as it always does: the rows stay.
    Combo("ComboBox2")->setFocus();
    QTest::keyClick(Combo("ComboBox2"), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(Rows(), (std::vector<std::string>{b, c, a, d}));
    Combo("ComboBox2")->hidePopup();
}

TEST_F(EditingTest, RowsDraggedWithinTheListMoveToWhereTheyAreDropped) {
    std::string a = Frame("a.bmp"), b = Frame("b.bmp"), c = Frame("c.bmp"), d = Frame("d.bmp");
    Add({a, b, c, d});
    DropOn(OwnRows({2, 3}), 0, true);  // above the first row
    EXPECT_EQ(Rows(), (std::vector<std::string>{c, d, a, b}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1}));
    DropOn(OwnRows({0}), 2, false);  // the lower half of row 2: after it
    EXPECT_EQ(Rows(), (std::vector<std::string>{d, a, c, b}));
    DropOn(OwnRows({1}), -1);  // below the rows: to the end
    EXPECT_EQ(Rows(), (std::vector<std::string>{d, c, b, a}));

    // Rows dragged from another window's list are no rows of this one.
    app::FrameListView elsewhere;
    DropOn(elsewhere.RowsMimeData({0}), 3);
    EXPECT_EQ(Rows(), (std::vector<std::string>{d, c, b, a}));
}

// ---- Dropped files ---------------------------------------------------------------------------

TEST_F(EditingTest, FilesDroppedAreAddedAfterTheSelectionAndAProjectIsLoaded) {
    std::string a = Frame("a.bmp", 13, 5), b = Frame("b.bmp"), c = Frame("c.bmp");
    std::filesystem::create_directory(dir / "folder");
    DropOn(Files({a}), -1);  // an empty list: wherever it is dropped
    EXPECT_EQ(QtPaths(Rows()), QtPaths({a}));
    EXPECT_EQ(Edit("Edit1")->text(), "13");  // one file: the fixed size, as ADD File does

    Button("Button5")->click();
    ClickRow(0);
    DropOn(Files({c, (dir / "folder").string(), b}), 1);  // the drop's place does not matter
    EXPECT_EQ(QtPaths(Rows()), QtPaths({a, c, b, Sep}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2}));

    picker.Save((dir / "dropped.h3l").string());
    Button("BitBtn1")->click();
    prompter.answers = {true};
    Button("Button6")->click();
    DropOn(Files({b, (dir / "dropped.h3l").string()}), -1);
    EXPECT_EQ(QtPaths(Rows()), QtPaths({a, c, b, Sep}));
    EXPECT_EQ(form.ProjectFile(), dir / "dropped.h3l");
    EXPECT_TRUE(picker.openRequests.empty());  // no dialog at all

    // The game engine's animation JSON is loaded the same way; it is not what Save writes.
    dir.WriteText("anim/walk.json", "{\"sequences\": [{\"group\": 0, \"frames\": [\"../a.bmp\"]},]}");
    DropOn(Files({(dir / "anim/walk.json").string()}), -1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"../a.bmp", Sep}));
    EXPECT_EQ(Edit("Edit3")->text(), "walk.def");
    EXPECT_TRUE(form.ProjectFile().empty());
    Undo()->undo();
    EXPECT_EQ(QtPaths(Rows()), QtPaths({a, c, b, Sep}));

    // A DEF is no frame: it goes to whoever shows DEFs (the viewer).
    const std::string def = dir.WriteText("walk.def", "x").string();
    QSignalSpy shown(&form, &TForm1::defFilesDropped);
    DropOn(Files({def}), -1);
    ASSERT_EQ(shown.count(), 1);
    QStringList files = shown.at(0).at(0).toStringList();
    for (QString& f : files) f = QDir::fromNativeSeparators(f);
    EXPECT_EQ(files, QStringList{QString::fromStdString(QtPath(def))});
    EXPECT_EQ(QtPaths(Rows()), QtPaths({a, c, b, Sep}));
}

// ---- Separators ------------------------------------------------------------------------------

TEST_F(EditingTest, ASeparatorGoesAfterTheCurrentRowWithCtrlEnterOrTheMenu) {
    std::string a = Frame("a.bmp"), b = Frame("b.bmp"), c = Frame("c.bmp");
    Add({a, b, c});
    ClickRow(0);
    QTest::keyClick(List(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Rows(), (std::vector<std::string>{a, Sep, b, c}));
    EXPECT_EQ(Text("Label8"), "1");

    ClickRow(2);
    std::unique_ptr<QMenu> menu(form.ListBox1Menu());
    QAction* insert = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Insert separator here") insert = action;
    ASSERT_NE(insert, nullptr);
    insert->trigger();
    EXPECT_EQ(Rows(), (std::vector<std::string>{a, Sep, b, Sep, c}));

    // "AddSeparator" still adds at the end, whatever is selected.
    ClickRow(0);
    Button("Button5")->click();
    EXPECT_EQ(Rows(), (std::vector<std::string>{a, Sep, b, Sep, c, Sep}));
}

TEST_F(EditingTest, EachSeparatorRowSaysWhatItsGroupIs) {
    std::string a = Frame("a.bmp"), b = Frame("b.bmp"), c = Frame("c.bmp");
    Add({a, b});
    Button("Button5")->click();
    Add({c});
    Button("Button5")->click();
    auto groupText = [&](int row) { return List()->item(row)->data(Qt::AccessibleTextRole).toString(); };
    EXPECT_EQ(groupText(2), "Group 1: id 0, 2 frames");
    EXPECT_EQ(groupText(4), "Group 2: id 1, 1 frame");
    EXPECT_EQ(List()->item(2)->toolTip(), groupText(2));
    EXPECT_EQ(List()->item(2)->text().toStdString(), Sep);  // the entry is still the separator

    // A creature DEF names the animation of each id, and follows the settings as they change.
    emit Combo("ComboBox1")->activated(7);
    EXPECT_EQ(groupText(2), "Group 1: id 0, Moving, 2 frames");
    EXPECT_EQ(groupText(4), "Group 2: id 1, Mouse over, 1 frame");
    form.workspace().groupIds = {0, 5};
    emit Combo("ComboBox3")->activated(14);
    EXPECT_EQ(groupText(4), "Group 2: id 5, Dying, 1 frame");
    ClickRow(0);
    Button("Button3")->click();
    EXPECT_EQ(groupText(1), "Group 1: id 0, Moving, 1 frame");
}

// ---- Keys ------------------------------------------------------------------------------------

TEST_F(EditingTest, TheShortcutsRunTheirButtons) {
    QWidget helpWindow;
    form.SetHelpWindow(&helpWindow);
    QTest::keyClick(&form, Qt::Key_F1);
    EXPECT_TRUE(helpWindow.isVisible());
    helpWindow.hide();
    QApplication::processEvents();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    QTest::keyClick(&form, Qt::Key_F9);
    ASSERT_FALSE(prompter.calls.empty());
    EXPECT_EQ(prompter.calls.back().text, "Please enter files for compile");
    // The run gave the keyboard back to where it was.
    EXPECT_EQ(QApplication::focusWidget(), Button("Button2"));

    picker.CancelOpen();
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(picker.openRequests.size(), 1u);
    EXPECT_EQ(picker.openRequests[0].initialName, "*.h3l");

    Add({Frame("a.bmp")});
    prompter.answers = {false};
    QTest::keyClick(&form, Qt::Key_N, Qt::ControlModifier);
    ASSERT_FALSE(prompter.calls.empty());
    EXPECT_EQ(prompter.calls.back().text, "list of bmp will be clear, continue?");

    // Ctrl+S: Save As the first time, then the project without a dialog.
    picker.Save((dir / "keys.h3l").string());
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(picker.saveRequests.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "keys.h3l"));
    Check("CB2")->click();
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(picker.saveRequests.size(), 1u);
    EXPECT_FALSE(form.Modified());

    // Enter presses the button that has the focus.
    Button("Button5")->setFocus();
    QTest::keyClick(Button("Button5"), Qt::Key_Return);
    EXPECT_EQ(Text("Label8"), "2");
}

// ---- Remembered between runs -----------------------------------------------------------------

TEST_F(EditingTest, TheLastFoldersAndTenRecentProjectsAreRememberedForTheNextRun) {
    const std::string a = Frame("art/a.bmp");
    Add({a});
    picker.Save((dir / "projects/one.h3l").string());
    std::filesystem::create_directories(dir / "projects");
    Button("BitBtn1")->click();
    std::filesystem::create_directories(dir / "out");
    picker.Save((dir / "out/x.def").string());
    Button("BitBtn2")->click();
    for (int i = 0; i < 11; ++i) app::remembered::AddRecentProject(QString("/old/p%1.h3l").arg(i));
    app::remembered::AddRecentProject(QString::fromStdString((dir / "projects/one.h3l").string()));

    // The next run opens each dialog where it was left.
    TempDir elsewhere;
    ScriptedFilePicker nextPicker;
    TForm1 next(prompter, nextPicker, elsewhere.path());
    nextPicker.CancelOpen();
    next.findChild<QPushButton*>("Button2")->click();
    nextPicker.CancelOpen();
    next.findChild<QPushButton*>("Button4")->click();
    nextPicker.CancelSave();
    next.findChild<QPushButton*>("BitBtn2")->click();
    ASSERT_EQ(nextPicker.openRequests.size(), 2u);
    EXPECT_EQ(QtPath(nextPicker.openRequests[0].folder.toStdString()), QtPath((dir / "art").string()));
    EXPECT_EQ(QtPath(nextPicker.openRequests[1].folder.toStdString()), QtPath((dir / "projects").string()));
    EXPECT_EQ(QtPath(nextPicker.saveRequests[0].folder.toStdString()), QtPath((dir / "out").string()));
    // Relative names still go to the working folder of this run.
    EXPECT_EQ(next.workspace().workingFolder, elsewhere.path());

    // The recent projects are in the list's menu, the last one first; one loads it.
    std::unique_ptr<QMenu> menu(next.ListBox1Menu());
    auto* recent = menu->findChild<QMenu*>("RecentProjectsMenu");
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->actions().size(), 10);
    EXPECT_EQ(recent->actions()[0]->data().toString().toStdString(), (dir / "projects/one.h3l").string());
    EXPECT_EQ(recent->actions()[1]->data().toString(), "/old/p10.h3l");
    recent->actions()[0]->trigger();
    EXPECT_EQ(next.workspace().frames.size(), 2);
    EXPECT_EQ(next.ProjectFile(), dir / "projects/one.h3l");

    // A folder that is gone is not offered.
    std::filesystem::remove_all(dir / "out");
    nextPicker.CancelSave();
    TForm1 third(prompter, nextPicker, elsewhere.path());
    third.findChild<QPushButton*>("BitBtn2")->click();
    EXPECT_EQ(QtPath(nextPicker.saveRequests.back().folder.toStdString()), QtPath(elsewhere.path().string()));
}

// ---- Names for screen readers ----------------------------------------------------------------

void ExpectEveryControlNamed(QWidget& window) {
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->objectName().isEmpty() || control->objectName().startsWith("qt_")) continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << control->objectName().toStdString();
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << control->objectName().toStdString();
    }
}

TEST_F(EditingTest, EveryControlHasAnAccessibleName) {
    ExpectEveryControlNamed(form);
    EXPECT_EQ(Button("BitBtn2")->accessibleName(), "Choose the DEF file");
    EXPECT_EQ(Edit("Edit1")->accessibleName(), "Fixed Size X:");
    EXPECT_EQ(Edit("Edit3")->accessibleName(), "DEF file");

    model::Workspace workspace;
    workspace.Start(dir.path());
    app::TForm2 wizard(workspace, prompter, picker);
    ExpectEveryControlNamed(wizard);
    app::TForm4 folder(picker);
    ExpectEveryControlNamed(folder);
}

}  // namespace
}  // namespace spriteloom::testing
