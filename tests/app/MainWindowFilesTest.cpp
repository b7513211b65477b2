// The main window's handlers that read and write files: "Create Def File" and the DefList
// buttons with their folder dialog.

#include <QComboBox>
#include <QProgressBar>
#include <QTimer>
#include <functional>

#include "app/MainWindowFixture.h"
#include "app/Remembered.h"
#include "app/Unit4.h"
#include "compiler/DefReader.h"

namespace spriteloom::testing {
namespace {

// Drives the main window through its real widgets and checks what comes back: the rows and fields
// shown, the prompts and file requests recorded, and the files written under `dir`. Each test
// first queues its answers in `picker` and `prompter` and then clicks, because a handler asks its
// questions and finishes within the click. The folder dialog is modal, so its answer has to be
// scheduled before the click that opens it. Saving and loading are tested as a pair: a project is
// written from the window, the window is changed, and the load must bring the saved state back.
// The last test needs no window and works on the settings store alone.
class MainWindowFilesTest : public MainWindowTest {
protected:
    // Runs `answer` on the modal dialog that the next click opens.
    static void WhenModal(std::function<void(QWidget*)> answer) {
        // A zero timer fires at the next turn of an event loop, here the dialog's own loop inside
        // the click, so the dialog is looked up only once it is open. `answer` is copied because
        // this function has returned by then.
        QTimer::singleShot(0, [answer] { answer(QApplication::activeModalWidget()); });
    }
    // The BMP folder dialog, closed with "OK" after browsing to `folder` (none: no browsing).
    void AnswerFolderDialog(const std::string& folder = {}) {
        WhenModal([this, folder](QWidget* dialog) {
            ASSERT_NE(qobject_cast<app::TForm4*>(dialog), nullptr);
            ++folderDialogs;
            if (!folder.empty()) {
                // The folder is queued before "BitBtn1" is clicked, as that click asks the picker
                // for it at once.
                picker.Folder(folder);
                dialog->findChild<QPushButton*>("BitBtn1")->click();
            }
            dialog->findChild<QPushButton*>("Button1")->click();
        });
    }

    // Raised only by the answer scheduled in AnswerFolderDialog, once for each dialog it finds.
    int folderDialogs = 0;
};

TEST_F(MainWindowFilesTest, CreateDefFileWritesTheDefWhileTheWindowTakesNoInput) {
    std::string a = CreatureFrame("a.bmp", 20, 16), b = CreatureFrame("b.bmp", 20, 16);
    std::string c = CreatureFrame("c.bmp", 20, 16);
    Add({a, b, c});
    // Taken after the files are added, so a step pushed by the compile would show as a difference.
    const int undoSteps = form.UndoStack()->count();
    auto* gauge = Child<QProgressBar>("Gauge1");
    std::vector<int> shown;
    std::vector<bool> inputTaken;
    bool closedMidway = false;
    // The slot runs inside the click, while the compile is under way; that is the only moment at
    // which the locked controls can be seen.
    QObject::connect(gauge, &QProgressBar::valueChanged, [&](int value) {
        shown.push_back(value);
        // One enabled control of the three is enough to record true, and a single true fails the
        // check at the end.
        inputTaken.push_back(Button("Button1")->isEnabled() || List()->isEnabled() || Edit("Edit3")->isEnabled());
        if (value == 15) closedMidway = form.close();  // the close box waits for the run's end
    });

    Button("Button1")->click();

    EXPECT_TRUE(prompter.calls.empty());
    const compiler::DefFile def = compiler::ReadDefFile(dir / "Temp.def");
    EXPECT_EQ(def.defType, 0x47u);
    ASSERT_EQ(def.groups.size(), 1u);
    EXPECT_EQ(def.groups[0].frames.size(), 3u);
    // The compile closes the last group in its plan: the list, its count and the undo stack
    // stay as they were.
    EXPECT_EQ(Rows(), (std::vector<std::string>{a, b, c}));
    // "Label8" counts closed groups: no separator was added, so it stays at 0 although the DEF has
    // one group.
    EXPECT_EQ(Text("Label8"), "0");
    EXPECT_EQ(form.UndoStack()->count(), undoSteps);

    ASSERT_FALSE(prompter.gauge.empty());
    EXPECT_EQ(prompter.gauge.back(), 0);
    // The last two reports are 100 and then 0: the gauge gets to its end before it is reset.
    EXPECT_EQ(prompter.gauge[prompter.gauge.size() - 2], 100);
    EXPECT_EQ(gauge->value(), 0);
    EXPECT_EQ(shown.back(), 0);
    // QProgressBar signals only a changed value, so repeated reports of one value do not add to
    // this count.
    EXPECT_GT(shown.size(), 8u);  // the gauge moved step by step
    EXPECT_TRUE(std::none_of(inputTaken.begin(), inputTaken.end(), [](bool taken) { return taken; }));
    // Proves that the close was really tried; if the gauge skipped 15, `closedMidway` would be
    // false without any attempt.
    EXPECT_NE(std::find(shown.begin(), shown.end(), 15), shown.end());
    EXPECT_FALSE(closedMidway);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.Compiling());
    EXPECT_TRUE(Button("Button1")->isEnabled());
    EXPECT_TRUE(List()->isEnabled());
    EXPECT_FALSE(Edit("Edit1")->isEnabled());  // the settings get their own states back
}

TEST_F(MainWindowFilesTest, CreateDefFileReportsFailuresWithThePath) {
    // The list is still empty here, which is the first failure.
    Button("Button1")->click();
    EXPECT_EQ(prompter.calls,
              (std::vector<FakePrompter::Call>{{"message", "Please enter files for compile", "!Atantion", ""}}));

    prompter.calls.clear();
    std::string a = CreatureFrame("a.bmp", 20, 16);
    const std::string gone = (dir / "gone.bmp").string();
    // The first frame is good and the second does not exist, so the path in the message must be
    // that of the failing frame, not of the first one.
    Add({a, gone});
    Button("Button1")->click();
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0], (FakePrompter::Call{"message", "File not found", "Error", gone}));
    EXPECT_EQ(Child<QProgressBar>("Gauge1")->value(), 0);
    EXPECT_TRUE(Button("Button1")->isEnabled());
    // A run that fails on its second frame leaves no DEF behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp.def"));
}

TEST_F(MainWindowFilesTest, ThePaletteQuestionOfTheRunIsAnsweredInTheWindow) {
    imaging::IndexedImage first = CreatureLikeImage(20, 16), second = CreatureLikeImage(20, 16);
    // A palette entry takes four bytes with blue first, so entry 3 has its blue at index 12. The
    // pixels stay alike; only the palettes differ.
    for (int i = 0; i < 256; ++i) second.palette[4 * i] = 255;  // every blue at full
    std::string a = dir.Write("a.bmp", BmpBytes(first)).string();
    std::string b = dir.Write("b.bmp", BmpBytes(second)).string();
    Add({a, b});
    Check("CheckBox2")->click();

    prompter.answers = {false};
    Button("Button1")->click();
    ASSERT_FALSE(prompter.calls.empty());
    EXPECT_EQ(prompter.calls.back(), (FakePrompter::Call{"confirm", "Do you wnat continue?", "!Atantion", ""}));
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp.def"));

    prompter.answers = {true};
    // The same list is compiled again. As the refusal left no file, the DEF found now comes from
    // this run.
    Button("Button1")->click();
    EXPECT_TRUE(std::filesystem::exists(dir / "Temp.def"));
}

TEST_F(MainWindowFilesTest, ADefListSavedFromTheWindowLoadsBack) {
    std::string a = CreatureFrame("art/a.bmp", 31, 17), b = CreatureFrame("art/b.bmp", 20, 16);
    std::string c = CreatureFrame("art/c.bmp", 20, 16);
    Add({a, b});
    Button("Button5")->click();
    Add({c});
    // Qt emits activated only for a choice made by the user, so the test emits it to reach the
    // window's handler.
    emit Combo("ComboBox2")->activated(3);
    Check("CB2")->click();
    QTest::keyClicks(Edit("Edit4"), "zz");

    Button("BitBtn1")->click();  // cancelled: nothing written, nothing changed
    EXPECT_EQ(Rows(), (std::vector<std::string>{a, b, Sep, c}));
    picker.Save((dir / "proj.txt").string());
    Button("BitBtn1")->click();
    // The name chosen was proj.txt: the extension is replaced, not added to.
    EXPECT_TRUE(std::filesystem::exists(dir / "proj.H3L"));
    // Saving closes the open last group with a separator, which makes c the second group in the
    // count below.
    EXPECT_EQ(Rows(), (std::vector<std::string>{a, b, Sep, c, Sep}));
    EXPECT_EQ(Text("Label8"), "2");
    // The cancelled request is recorded too, and it is the one examined here.
    ASSERT_EQ(picker.saveRequests.size(), 2u);
    EXPECT_EQ(picker.saveRequests[0].initialName, "Temp.h3l");
    EXPECT_EQ(picker.saveRequests[0].filters, QStringList({"DeF List (*.H3l *.h3l *.H3L)"}));
    EXPECT_FALSE(picker.saveRequests[0].confirmCreate) << "a new project is named without a question";
    EXPECT_FALSE(picker.saveRequests[0].confirmOverwrite);

    prompter.answers = {true};
    Button("Button6")->click();
    emit Combo("ComboBox2")->activated(0);
    Check("CB2")->click();
    Edit("Edit3")->setText("other.def");
    // setText does not emit textEdited, so the handler would not hear of the new name without this
    // line.
    emit Edit("Edit3")->textEdited("other.def");

    picker.Open({(dir / "proj.H3L").string()}, 1);
    AnswerFolderDialog();
    Button("Button4")->click();
    EXPECT_EQ(folderDialogs, 1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{a, b, Sep, c, Sep}));
    EXPECT_EQ(Combo("ComboBox2")->currentIndex(), 3);
    EXPECT_TRUE(Check("CB2")->isChecked());
    EXPECT_EQ(Edit("Edit4")->text(), "zz");
    EXPECT_EQ(Edit("Edit3")->text(), "Temp.def");
    // 31 by 17 is the size of a; b and c are 20 by 16.
    EXPECT_EQ(Edit("Edit1")->text(), "31");
    EXPECT_EQ(Edit("Edit2")->text(), "17");
    EXPECT_EQ(Text("Label8"), "2");
    ASSERT_FALSE(prompter.calls.empty());
    EXPECT_TRUE(prompter.calls.back().kind == "confirm");  // no load error

    const app::OpenFilesRequest& request = picker.openRequests.back();
    EXPECT_EQ(request.initialName, "*.h3l");
    EXPECT_EQ(request.filters,
              QStringList({"DefList Files. (*.h3l *.H3L *.H3l)", "DefList Files type 2 (*.h3l *.H3L *.H3l)",
                           "Animation JSON (*.json *.JSON)", "Aseprite files (*.aseprite *.ase *.ASEPRITE *.ASE)",
                           "Sprite sheet JSON (*.json *.JSON)",
                           "Projects, animations and sheets (*.h3l *.H3L *.H3l *.json *.JSON *.aseprite *.ase "
                           "*.ASEPRITE *.ASE)"}));
    EXPECT_FALSE(request.multiple);

    // Only "DefList Files type 2" reads a project as the old variant; every other type as the
    // current one, as the project was saved.
    for (int type : {3, 4, 5, 6, 2}) {
        // The type is the filter's place in the list above, counted from 1: 2 is "DefList Files
        // type 2" and 6 the last one.
        SCOPED_TRACE(type);
        picker.Open({(dir / "proj.H3L").string()}, type);
        AnswerFolderDialog();
        Button("Button4")->click();
        if (type == 2)
            EXPECT_NE(Rows(), (std::vector<std::string>{a, b, Sep, c, Sep}));
        else
            EXPECT_EQ(Rows(), (std::vector<std::string>{a, b, Sep, c, Sep}));
    }
}

TEST_F(MainWindowFilesTest, LoadingWithABmpFolderTakesTheFramesFromThere) {
    std::string a = CreatureFrame("old/a.bmp", 20, 16);
    Add({a});
    picker.Save((dir / "proj.h3l").string());
    Button("BitBtn1")->click();
    // Same file name, other size. Both files exist, so a width of 25 can only come from the new
    // folder.
    std::string moved = CreatureFrame("new/a.bmp", 25, 19);

    picker.Open({(dir / "proj.h3l").string()}, 1);
    AnswerFolderDialog((dir / "new").string());
    Button("Button4")->click();
    EXPECT_EQ(QtPaths(Rows()), QtPaths({moved, Sep}));
    EXPECT_EQ(Edit("Edit1")->text(), "25");
    EXPECT_EQ(picker.folderTitles, (std::vector<QString>{"Choose directory"}));
}

TEST_F(MainWindowFilesTest, CancellingTheLoadStillResetsTheNameAndTheFixedSize) {
    Add({CreatureFrame("a.bmp", 33, 12)});
    Edit("Edit3")->setText("x.def");
    emit Edit("Edit3")->textEdited("x.def");
    // Set in the workspace directly, so that a width of 5 stands against the frame's own 33.
    form.workspace().settings.fixedWidth.text = "5";
    form.Redraw();

    // The added frame is unsaved work, so the load asks about it first; Discard lets it go on to
    // the file chooser, which is then cancelled.
    prompter.saveAnswers = {Prompter::SaveAnswer::Discard};
    picker.CancelOpen();
    Button("Button4")->click();
    EXPECT_EQ(folderDialogs, 0);
    EXPECT_EQ(Edit("Edit3")->text(), "Temp.def");
    EXPECT_EQ(Edit("Edit1")->text(), "33");
    EXPECT_EQ(Edit("Edit2")->text(), "12");
}

TEST_F(MainWindowFilesTest, ABrokenDefListIsReportedAndWhatWasReadStays) {
    const std::string file = dir.WriteText("bad.h3l", "0\r\nnot a number\r\n").string();
    picker.Open({file}, 1);
    Button("Button4")->click();
    ASSERT_EQ(prompter.calls.size(), 1u);
    // The project named, and under it why the load stopped and where.
    EXPECT_EQ(prompter.calls[0].text, "Error read from H3l file");
    EXPECT_EQ(QtPath(prompter.calls[0].detail),
              QtPath(file) + "\nline 2: 'not a number' is not a valid integer value (\"Formats\", the DEF type)");
    EXPECT_EQ(Combo("ComboBox2")->currentIndex(), 0);
    EXPECT_EQ(folderDialogs, 0);
}

TEST_F(MainWindowFilesTest, SavingAnEmptyListAsksNothing) {
    // The handler returns before it asks the picker for a name.
    Button("BitBtn1")->click();
    EXPECT_TRUE(picker.saveRequests.empty());
}

TEST_F(MainWindowFilesTest, AProjectGivenAtStartIsLoadedWithoutTheFolderDialog) {
    std::string a = CreatureFrame("a.bmp", 14, 9);
    Add({a});
    Check("CB4")->click();
    picker.Save((dir / "start.h3l").string());
    Button("BitBtn1")->click();
    prompter.answers = {true};
    Button("Button6")->click();
    Check("CB4")->click();

    // Called directly, without a button or the file chooser.
    form.LoadDefListFile(dir / "start.h3l");
    EXPECT_EQ(folderDialogs, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{a, Sep}));
    EXPECT_TRUE(Check("CB4")->isChecked());
    // "Edit1" is enabled along with the restored tick of "CB4".
    EXPECT_TRUE(Edit("Edit1")->isEnabled());
    EXPECT_EQ(Edit("Edit1")->text(), "14");
}

// A DEF named like the project the list came from is refused: the project is not replaced by
// DEF bytes.
TEST_F(MainWindowFilesTest, TheDefNeverReplacesTheProjectOfTheList) {
    std::string a = CreatureFrame("a.bmp", 14, 9);
    Add({a});
    const std::filesystem::path project = dir / "start.h3l";
    picker.Save(project.string());
    Button("BitBtn1")->click();
    const std::string saved = ReadText(project);
    // Loading makes this file the project of the list, which the DEF's name is then compared with.
    form.LoadDefListFile(project);
    prompter.calls.clear();

    Edit("Edit3")->setText(QString::fromStdString(project.string()));
    emit Edit("Edit3")->textEdited(QString::fromStdString(project.string()));
    Button("Button1")->click();
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].text, "The DEF file would replace the project; give the DEF another name");
    EXPECT_EQ(prompter.calls[0].detail, project.string());
    // The contents are compared, since a file overwritten with DEF bytes would still exist.
    EXPECT_EQ(ReadText(project), saved);
}

// The settings are kept under the program's own organisation; a store still empty takes once
// what an earlier version kept under Qt's "Unknown Organization".
TEST(RememberedStore, IsNamedAndTakesOverTheUnnamedOnceOnly) {
    App();
    // Both names are global to the process; they are kept here and put back at the end for the
    // other tests.
    const QString organisation = QCoreApplication::organizationName(), application = QCoreApplication::applicationName();
    QSettings("Unknown Organization", "Spriteloom").setValue("folders/projects", "/old/projects");
    // The takeover needs an empty store, so anything left from before is cleared.
    QSettings(app::remembered::OrganisationName, "Spriteloom").clear();
    app::remembered::NameTheStore();
    EXPECT_EQ(QCoreApplication::organizationName(), "Spriteloom");
    // QSettings without arguments opens the store of the current names, so this reads the new one.
    EXPECT_EQ(QSettings().value("folders/projects").toString(), "/old/projects");
    QSettings().setValue("folders/projects", "/new/projects");
    // The old store still holds "/old/projects"; a second takeover would bring it back over the
    // new value.
    app::remembered::NameTheStore();
    EXPECT_EQ(QSettings().value("folders/projects").toString(), "/new/projects") << "taken over once only";
    // Must come before the names are put back, or it would clear another store.
    QSettings().clear();
    QSettings("Unknown Organization", "Spriteloom").clear();
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);
}

}  // namespace
}  // namespace spriteloom::testing
