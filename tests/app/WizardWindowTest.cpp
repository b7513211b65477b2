/*
 * Drives the creature wizard's real window through its buttons, keys and events, and compares what
 * it shows with what it leaves in the main window's workspace. The fixture supplies a workspace of
 * known contents, a prompter that records what the user is told or asked, and a picker that gives
 * scripted answers in place of the file dialog. The wizard keeps its work in a scratch workspace,
 * so the tests read steps().Scratch() for work in progress and workspace for the outcome. The
 * outcome changes at "Finished" and stays as it was after an abort or a close.
 */
#include "app/wizard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QTest>

#include "app/AppTestSupport.h"
#include "app/HandlerFailures.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::app {
namespace {

using testing::FakePrompter;
using wizard::AbortQuestion;
using wizard::FinishedText;
using wizard::OpeningText;

// The application object of the window tests in this program: made before the first test and
// destroyed after the last, so that the leak checks find nothing left behind.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Ensure(); }
    // Can be called repeatedly: an application that exists already is kept, whoever made it. In
    // that case app_ stays null if it was made elsewhere, and TearDown deletes nothing.
    static void Ensure() {
        if (QApplication::instance()) return;
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // are static and not locals that end with the call.
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    static inline QApplication* app_ = nullptr;
};
// Registered while the program's globals are initialised, before the tests run. GoogleTest takes
// ownership of the environment and deletes it, so nothing here may do so.
[[maybe_unused]] ::testing::Environment* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

void App() { QtEnvironment::Ensure(); }

// Gives each test a fresh folder, workspace, prompter and picker. The helpers find controls by
// object name, so renaming a control in the form breaks the tests that ask for it.
class WizardWindowTest : public ::testing::Test {
protected:
    WizardWindowTest() {
        // Qt needs the application object before the first widget; the forms are made in the test
        // bodies, after this constructor.
        App();
        workspace.Start(dir.path());
        // Recognisable old values: after "Finished" a 77 shows a group id the wizard did not
        // write, and the earlier frame must be gone from the list.
        workspace.groupIds.fill(77);
        workspace.frames.Append("/earlier/frame.bmp");
        // Taken last, so that it holds the filled workspace that abort and close are compared
        // with.
        before = workspace.State();
    }

    // Writes a real BMP and returns its full path. The default 6 x 5 is the size the tests expect
    // to find later in the fixed size fields.
    std::string Frame(const std::string& name, int width = 6, int height = 5) {
        return dir.Write(name, testing::BmpBytes(testing::CreatureLikeImage(width, height))).string();
    }

    template <typename T>
    T* Child(TForm2& form, const char* name) {
        // Matches both type and object name: a control of the right name but another class counts
        // as missing.
        T* child = form.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QPushButton* Button(TForm2& form, const char* name) { return Child<QPushButton>(form, name); }
    QListWidget* List(TForm2& form) { return Child<QListWidget>(form, "ListBox1"); }
    QString Text(TForm2& form, const char* name) { return Child<QLabel>(form, name)->text(); }

    QStringList Rows(TForm2& form) {
        QStringList rows;
        for (int i = 0; i < List(form)->count(); ++i) rows << List(form)->item(i)->text();
        return rows;
    }
    static QStringList Q(const std::vector<std::string>& paths) {
        QStringList out;
        for (const auto& p : paths) out << QString::fromStdString(p);
        return out;
    }

    // The answer is scripted before the click, because the click runs the handler, and with it the
    // file request, before it returns.
    void Add(TForm2& form, const std::vector<std::string>& files) {
        picker.Open(files);
        Button(form, "Button3")->click();
    }
    void Next(TForm2& form) { Button(form, "Button1")->click(); }
    void Previous(TForm2& form) { Button(form, "Button2")->click(); }

    testing::TempDir dir;
    model::Workspace workspace;
    // The workspace as the test found it, for SameWork comparisons.
    model::WorkspaceState before;
    FakePrompter prompter;
    testing::ScriptedFilePicker picker;
};

TEST_F(WizardWindowTest, OpensOnStepZeroWithItsControls) {
    TForm2 form(workspace, prompter, picker);

    // The main list stays as it is until "Finished".
    EXPECT_EQ(workspace.frames.size(), 1);
    EXPECT_EQ(prompter.calls, (std::vector<FakePrompter::Call>{{"message", OpeningText, "!", ""}}));
    EXPECT_EQ(form.windowTitle(), "Create Wizard");
    EXPECT_EQ(form.size(), QSize(502, 433));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    EXPECT_EQ(List(form)->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(Text(form, "Label2"), "Please add specify bmp files:");
    EXPECT_TRUE(Child<QLabel>(form, "Label2")->font().bold());
    EXPECT_EQ(Text(form, "label1"), "Hint:");
    EXPECT_TRUE(Child<QLabel>(form, "label1")->font().bold());
    EXPECT_EQ(Text(form, "General"), "Creature move from left to right");
    EXPECT_EQ(Text(form, "General2"), "None");
    EXPECT_EQ(Button(form, "Button3")->text(), "Add BMP file");
    EXPECT_EQ(Button(form, "Button4")->text(), "Delete file(Del)");
    EXPECT_EQ(Button(form, "Button2")->text(), "Previous step");
    EXPECT_FALSE(Button(form, "Button2")->isEnabled());
    EXPECT_EQ(Button(form, "Button1")->text(), "Next step");
    QPushButton* abort = Button(form, "Button6");
    EXPECT_EQ(abort->text(), "Abort Wizard");
    EXPECT_TRUE(abort->font().bold());
    EXPECT_EQ(abort->palette().color(QPalette::ButtonText), QColor(Qt::red));
}

// Fills steps 0, 2 and 5 of the wizard and leaves the others empty, going back and forth on the
// way, to show that each step keeps its own files and that empty steps leave no group behind.
TEST_F(WizardWindowTest, WalkingTheStepsFillsTheMainWindow) {
    // The 31 x 17 frame differs from the others, so a fixed size left over from step 0 would show
    // once c.bmp is added in step 2.
    std::string a = Frame("walk/a.bmp", 31, 17), b = Frame("walk/b.bmp"), c = Frame("walk/c.bmp");
    std::string d = Frame("walk/d.bmp");
    TForm2 form(workspace, prompter, picker);

    Add(form, {a, b});
    EXPECT_EQ(Rows(form), Q({a, b}));
    Next(form);
    EXPECT_TRUE(Rows(form).isEmpty());
    EXPECT_TRUE(Button(form, "Button2")->isEnabled());
    Next(form);
    EXPECT_EQ(Text(form, "General"), "Creature animation. When mouse go on the creature");
    EXPECT_EQ(Text(form, "General2"), "The behemot open and close the mouth");
    Add(form, {c});
    EXPECT_EQ(form.steps().Scratch().settings.fixedWidth.text, "6");
    EXPECT_EQ(form.steps().Scratch().settings.fixedHeight.text, "5");
    EXPECT_EQ(workspace.settings.fixedWidth.text, "0");
    Next(form);
    Next(form);
    Next(form);
    Add(form, {d, a});
    // Three steps back from 5 is step 2, which must still hold its one file; three forward again
    // is step 5.
    Previous(form);
    Previous(form);
    Previous(form);
    EXPECT_EQ(Rows(form), Q({c}));
    Next(form);
    Next(form);
    Next(form);
    EXPECT_EQ(Rows(form), Q({d, a}));

    while (form.steps().StepIndex() < 21) Next(form);
    EXPECT_EQ(Button(form, "Button1")->text(), "Finished");
    EXPECT_EQ(Text(form, "General2"), "Landing or end of movement of creature");
    Next(form);

    EXPECT_EQ(form.result(), QDialog::Accepted);
    const std::string& sep = model::GroupSeparator;
    // Three groups, each closed by a separator, with nothing for the empty steps. The file of step
    // 2 arrives marked, and a.bmp may stand in two groups.
    std::vector<model::FrameEntry> expected = {{a, false}, {b, false}, {sep, false}, {c, true},
                                               {sep, false}, {d, false}, {a, false}, {sep, false}};
    EXPECT_EQ(workspace.frames.entries(), expected);
    // The ids are the indexes of the steps that had files: 0, 2 and 5. The fourth id is past the
    // last group and keeps its old 77.
    EXPECT_EQ(std::vector<int>(workspace.groupIds.begin(), workspace.groupIds.begin() + 4),
              (std::vector<int>{0, 2, 5, 77}));
    EXPECT_EQ(workspace.settings.defType.itemIndex, 7);
    // The final size is 450, not the 6 that the scratch settings took from c.bmp.
    EXPECT_EQ(workspace.settings.fixedWidth.text, "450");
    ASSERT_FALSE(prompter.calls.empty());
    EXPECT_EQ(prompter.calls.back(), (FakePrompter::Call{"message", FinishedText, "!", ""}));
}

TEST_F(WizardWindowTest, TheFileDialogOffersTheThreeTypesAndMovesTheWorkingFolder) {
    std::string a = Frame("art/a.bmp");
    TForm2 form(workspace, prompter, picker);

    // The second argument is the file type picked in the dialog, counted from 1, so 3 is "All
    // Types".
    picker.Open({a}, 3);
    Button(form, "Button3")->click();
    // The cancelled second request still records what the dialog was opened with, and must leave
    // the list as it was.
    picker.CancelOpen();
    Button(form, "Button3")->click();

    ASSERT_EQ(picker.openRequests.size(), 2u);
    const OpenFilesRequest& first = picker.openRequests[0];
    EXPECT_EQ(first.initialName, "*.BMP");
    EXPECT_EQ(first.filters,
              QStringList({"BMP Files (*.BMP *.bmp *.PNG *.png)", "BMP mark as PCX (*.PCX *.pcx)", "All Types (*)"}));
    EXPECT_EQ(first.filterIndex, 1);
    EXPECT_TRUE(first.multiple);
    EXPECT_EQ(first.folder, QString::fromStdString(dir.path().string()));
    // The second time: the type last picked, in the folder of the files chosen.
    EXPECT_EQ(picker.openRequests[1].filterIndex, 3);
    EXPECT_EQ(picker.openRequests[1].folder, QString::fromStdString((dir.path() / "art").string()));
    EXPECT_EQ(form.steps().Scratch().workingFolder, dir.path() / "art");
    EXPECT_EQ(workspace.workingFolder, dir.path());  // until "Finished"
    EXPECT_EQ(workspace.startFolder, dir.path());
    EXPECT_EQ(Rows(form), Q({a}));
}

TEST_F(WizardWindowTest, DeleteKeyRemovesEverySelectedEntry) {
    std::string a = Frame("a.bmp", 12, 13), b = Frame("b.bmp"), c = Frame("c.bmp"), d = Frame("d.bmp");
    TForm2 form(workspace, prompter, picker);
    form.show();
    Add(form, {a, b, c, d});
    QListWidget* list = List(form);

    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    // Moves the current row without touching the selection; a plain setCurrentRow would select row
    // 2 alone and drop row 0.
    list->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    QTest::keyClick(list, Qt::Key_Delete);

    EXPECT_EQ(Rows(form), Q({b, d}));
    // Of the two rows left, the current one is the last, d.bmp, yet it is not selected. The next
    // key press therefore shows that Delete works on the selection and not on the current row.
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(list->selectedItems().isEmpty());

    QTest::keyClick(list, Qt::Key_Delete);  // nothing selected: nothing happens
    EXPECT_EQ(Rows(form), Q({b, d}));

    // Emptying the step through the button resets the fixed size.
    list->selectAll();
    Button(form, "Button4")->click();
    EXPECT_TRUE(Rows(form).isEmpty());
    EXPECT_EQ(form.steps().Scratch().settings.fixedWidth.text, "0");
    EXPECT_EQ(form.steps().Scratch().settings.fixedHeight.text, "0");
}

TEST_F(WizardWindowTest, AnUnreadableOnlyFileIsReportedAndStaysListed) {
    // A path in the test folder that is never written, so reading its size fails.
    std::string missing = (dir / "gone.bmp").string();
    TForm2 form(workspace, prompter, picker);
    Add(form, {missing});

    ASSERT_FALSE(prompter.calls.empty());
    EXPECT_EQ(prompter.calls.back(), (FakePrompter::Call{"message", "File not found", "Error", missing}));
    EXPECT_EQ(Rows(form), Q({missing}));
    EXPECT_EQ(form.steps().Scratch().settings.fixedWidth.text, "0");
}

TEST_F(WizardWindowTest, EnterGoesToTheNextStepWhereverTheFocusIs) {
    std::string a = Frame("a.bmp");
    TForm2 form(workspace, prompter, picker);
    form.show();
    // A widget has the keyboard focus only in the active window, so without this the hasFocus
    // check below could fail.
    QApplication::setActiveWindow(&form);
    Add(form, {a});
    ASSERT_TRUE(List(form)->hasFocus());
    QTest::keyClick(List(form), Qt::Key_Return);
    EXPECT_EQ(form.steps().StepIndex(), 1);
    Button(form, "Button3")->setFocus();
    // Key_Enter is the keypad's key and Key_Return the main one; both must go on a step, even with
    // the focus on another button.
    QTest::keyClick(Button(form, "Button3"), Qt::Key_Enter);
    EXPECT_EQ(form.steps().StepIndex(), 2);
    EXPECT_EQ(picker.openRequests.size(), 1u);  // "Add BMP file" was not pressed
}

TEST_F(WizardWindowTest, AbortAsksFirstAndLeavesTheMainWindowAsItWas) {
    std::string a = Frame("a.bmp");
    TForm2 form(workspace, prompter, picker);
    form.show();
    Add(form, {a});
    Next(form);
    // Drops the opening message, so that the final comparison sees the abort questions alone.
    prompter.calls.clear();

    prompter.answers = {false};
    Button(form, "Button6")->click();
    EXPECT_TRUE(form.isVisible());

    prompter.answers = {false};
    QTest::keyClick(&form, Qt::Key_Escape);  // Escape asks the same question
    EXPECT_TRUE(form.isVisible());

    prompter.answers = {true};
    Button(form, "Button6")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Three questions: the button refused, Escape refused, the button confirmed.
    EXPECT_EQ(prompter.calls, (std::vector<FakePrompter::Call>(3, {"confirm", AbortQuestion, "?", ""})));
    EXPECT_TRUE(workspace.State().SameWork(before));
    EXPECT_EQ(workspace.workingFolder, dir.path());
}

// Every handler fails through one path: a failure of any kind is shown as the tool words it and
// the wizard stays on its step; when only the notice after "Finished" fails, the main window has
// the result and the wizard closes as finished.
TEST_F(WizardWindowTest, AFailureOfAnyKindInAHandlerIsShownAndTheWizardGoesOn) {
    const std::string a = Frame("a.bmp");
    for (const testing::Thrown& failure : testing::HandlerFailures()) {
        SCOPED_TRACE(failure.name);
        // A copy for each kind of failure, since "Finished" replaces the list and the next round
        // must start from the fixture's contents again.
        model::Workspace work = workspace;
        testing::RaisingFilePicker raising;
        TForm2 form(work, prompter, raising);
        form.show();
        raising.Open({a});
        // Nothing is raised yet: this click puts one good file on step 0, the row that must
        // survive the failures that follow.
        Button(form, "Button3")->click();
        prompter.calls.clear();

        raising.raise = failure.raise;  // "Add BMP file": the file dialog fails
        Button(form, "Button3")->click();
        raising.raise = nullptr;
        EXPECT_EQ(prompter.calls, std::vector<FakePrompter::Call>{failure.shown});
        EXPECT_EQ(Rows(form), Q({a}));

        prompter.calls.clear();  // "Abort Wizard": its question fails
        prompter.onCall = [&](const FakePrompter::Call& call) {
            // Raises for the question alone. The failure is reported through the same prompter, so
            // raising on each call would also hit the report.
            if (call.kind == "confirm") failure.raise();
        };
        Button(form, "Button6")->click();
        prompter.onCall = nullptr;
        // The question comes first although it failed: the prompter records a call before onCall
        // runs. The report follows it.
        EXPECT_EQ(prompter.calls,
                  (std::vector<FakePrompter::Call>{{"confirm", AbortQuestion, "?", ""}, failure.shown}));
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.steps().closed());
        EXPECT_EQ(Rows(form), Q({a}));
        EXPECT_TRUE(work.State().SameWork(before));

        prompter.calls.clear();  // "Finished": the notice after it fails
        prompter.onCall = [&](const FakePrompter::Call& call) {
            if (call.text == FinishedText) failure.raise();
        };
        // StepCount - 1 clicks reach the last step and one more finishes. The bound ends the loop
        // even if the window fails to close.
        for (int step = 0; step < wizard::StepCount && form.isVisible(); ++step) Next(form);
        prompter.onCall = nullptr;
        EXPECT_EQ(prompter.calls,
                  (std::vector<FakePrompter::Call>{{"message", FinishedText, "!", ""}, failure.shown}));
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_TRUE(form.steps().finished());
        // The result was written before the notice failed: the earlier frame is replaced by the
        // wizard's one group.
        EXPECT_EQ(work.frames.entries(), (std::vector<model::FrameEntry>{{a, false}, {model::GroupSeparator, false}}));
    }
}

// Unlike Escape, which asks the abort question, closing the window ends the wizard at once, with
// the same outcome as a confirmed abort.
TEST_F(WizardWindowTest, TheCloseBoxClosesWithoutAskingAndLeavesTheMainWindowAsItWas) {
    std::string a = Frame("a.bmp");
    TForm2 form(workspace, prompter, picker);
    form.show();
    Add(form, {a});
    prompter.calls.clear();

    form.close();

    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(prompter.calls.empty());
    EXPECT_TRUE(form.steps().closed());
    EXPECT_TRUE(workspace.State().SameWork(before));
}

// The last page lists what "Finished" sets besides the list, each with its check box; a box
// left unticked is off in the main window afterwards.
TEST_F(WizardWindowTest, TheLastPageSaysWhatFinishedSetsAndEachCanBeLeftOff) {
    TForm2 form(workspace, prompter, picker);
    // A child of a hidden window is never visible, so the form has to be shown for the isVisible
    // checks to mean anything.
    form.show();
    const std::string a = Frame("a.bmp");
    Add(form, {a});
    auto* options = Child<QWidget>(form, "FinishOptions");
    EXPECT_FALSE(options->isVisible()) << "only on the last page";
    // One click fewer than there are steps: stops on the last page, before "Finished" is pressed.
    for (int step = 0; step < wizard::StepCount - 1; ++step) Next(form);
    ASSERT_EQ(Button(form, "Button1")->text(), "Finished");
    EXPECT_TRUE(options->isVisible());
    auto* shadow = Child<QCheckBox>(form, "ShadowBox");
    auto* border = Child<QCheckBox>(form, "LightBorderBox");
    auto* fixed = Child<QCheckBox>(form, "FixedSizeBox");
    EXPECT_TRUE(shadow->isChecked() && border->isChecked() && fixed->isChecked());
    // The ampersand marks the keyboard shortcut letter and is not displayed.
    EXPECT_EQ(fixed->text(), "&Fixed Size: 450 x 400");
    // The boxes start ticked, so a click turns them off; the border box stays ticked to show that
    // the choices are independent.
    shadow->click();
    fixed->click();
    Next(form);
    EXPECT_FALSE(workspace.settings.shadow.checked) << "frames with their own shadow get no second one";
    EXPECT_TRUE(workspace.settings.lightBorder.checked);
    EXPECT_FALSE(workspace.settings.fixedSize.checked);
    // Without the fixed size option the wizard's 450 must not reach the width field either.
    EXPECT_NE(workspace.settings.fixedWidth.text, "450");
}

// Frames dropped on the step's list are added as "Add BMP file" adds them.
TEST_F(WizardWindowTest, FramesDroppedOnTheListAreAdded) {
    TForm2 form(workspace, prompter, picker);
    form.show();
    const std::string a = Frame("a.bmp"), b = Frame("b.bmp");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)), QUrl::fromLocalFile(QString::fromStdString(b))});
    // A list is a scroll area, and its drag and drop events arrive at the viewport, so they are
    // sent there.
    QWidget* viewport = List(form)->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // In a real drag Qt delivers a drop only where the drag was accepted. Events sent by hand skip
    // that rule, so it is checked here.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QStringList rows = Rows(form);
    // Rows may use the platform's separators, backslashes on Windows, so they are brought to
    // forward slashes before comparing.
    for (QString& r : rows) r = QDir::fromNativeSeparators(r);
    EXPECT_EQ(rows, Q({testing::QtPath(a), testing::QtPath(b)}));
}

}  // namespace
}  // namespace spriteloom::app
