/*
 * Opens real message boxes through the prompter and checks their text, icon, buttons and owner,
 * and the answer that each button gives back. A modal call blocks until its box closes, so a test
 * first queues a zero timer with AnswerMessageBox; the box's own event loop fires it, and it
 * copies the box into a Shown and presses a button. Only then does the call return and the test
 * compare the copy. The non-blocking notice needs no timer and is inspected directly.
 */
#include "app/QtPrompter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include "app/AppTestSupport.h"

namespace spriteloom::testing {
namespace {

struct Shown {
    QString title, text, detail;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QWidget* owner = nullptr;
};

// Reads the message box that the next call opens, then presses `press` on it.
void AnswerMessageBox(Shown& shown, QMessageBox::StandardButton press) {
    // Queue this before the call that opens the box, since that call does not return until the
    // button is pressed. The lambda holds shown by reference, so the caller's Shown must still
    // exist when the timer fires.
    QTimer::singleShot(0, [&shown, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The whole struct is replaced, with an empty button list, so one Shown can serve several
        // boxes without labels piling up.
        shown = {box->windowTitle(), box->text(), box->informativeText(), box->icon(), {}, box->parentWidget()};
        for (QAbstractButton* button : box->buttons()) shown.buttons << button->text().remove('&');
        // The click comes last because it closes the box being read.
        box->button(press)->click();
    });
}

TEST(QtPrompter, ANoticeShowsTheToolsTextWithThePathBeneath) {
    App();
    QWidget parent;
    app::QtPrompter prompter(&parent);
    Shown shown;
    AnswerMessageBox(shown, QMessageBox::Ok);
    prompter.message("File not found", "Error", "/art/frames/walk_17.bmp");
    EXPECT_EQ(shown.title, "Error");
    EXPECT_EQ(shown.text, "File not found");
    EXPECT_EQ(shown.detail, "/art/frames/walk_17.bmp");
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
    EXPECT_EQ(shown.buttons, QStringList({"OK"}));

    AnswerMessageBox(shown, QMessageBox::Ok);
    prompter.message("Please enter files for compile", "!Atantion");
    EXPECT_EQ(shown.title, "!Atantion");
    // The first box left a path in this field, so the empty text shows that it was read afresh
    // from the second.
    EXPECT_EQ(shown.detail, "");
}

TEST(QtPrompter, AQuestionIsOkOrCancel) {
    App();
    app::QtPrompter prompter;
    Shown shown;
    AnswerMessageBox(shown, QMessageBox::Cancel);
    EXPECT_FALSE(prompter.confirm("list of bmp will be clear, continue?", "Warning"));
    EXPECT_EQ(shown.title, "Warning");
    EXPECT_EQ(shown.text, "list of bmp will be clear, continue?");
    EXPECT_EQ(shown.buttons.size(), 2);

    AnswerMessageBox(shown, QMessageBox::Ok);
    EXPECT_TRUE(prompter.confirm("Do you wnat continue?", "!Atantion"));
}

TEST(QtPrompter, TheSaveQuestionHasSaveDiscardAndCancel) {
    App();
    app::QtPrompter prompter;
    const std::pair<QMessageBox::StandardButton, Prompter::SaveAnswer> cases[] = {
        {QMessageBox::Save, Prompter::SaveAnswer::Save},
        {QMessageBox::Discard, Prompter::SaveAnswer::Discard},
        {QMessageBox::Cancel, Prompter::SaveAnswer::Cancel}};
    for (auto [press, answer] : cases) {
        Shown shown;
        AnswerMessageBox(shown, press);
        EXPECT_EQ(prompter.askToSave("Save the changes?", "Warning"), answer);
        EXPECT_EQ(shown.title, "Warning");
        EXPECT_EQ(shown.text, "Save the changes?");
        EXPECT_EQ(shown.buttons.size(), 3);
    }
}

TEST(QtPrompter, ANoticeDoesNotWaitForTheUser) {
    App();
    QWidget parent;
    parent.show();
    app::QtPrompter prompter(&parent);
    prompter.notice("The fixed size 64 x 64 cut away a part of the picture of 1 frame", "Warning", "/art/a.bmp");
    // Back at once, the box open beside the window, which takes input meanwhile.
    auto* box = parent.findChild<QMessageBox*>("NoticeBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(box->windowTitle(), "Warning");
    EXPECT_EQ(box->informativeText(), "/art/a.bmp");
    box->button(QMessageBox::Ok)->click();
    QApplication::processEvents();
    // processEvents leaves deferred deletions pending when no event loop is running, so they are
    // sent explicitly; box must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(parent.findChild<QMessageBox*>("NoticeBox"), nullptr);  // gone once closed
}

TEST(QtPrompter, ABoxStandsOverTheDialogThatIsOpen) {
    // A box over the main window while the wizard is open hands the keyboard back to a window
    // that is about to close; over the wizard it goes back to the wizard, then to the main window.
    App();
    QWidget main;
    app::QtPrompter prompter(&main);
    Shown shown;
    AnswerMessageBox(shown, QMessageBox::Ok);
    prompter.message("list of bmp will be clear, continue?", "Warning");
    EXPECT_EQ(shown.owner, &main);

    QDialog wizard(&main);
    Shown overWizard;
    // Fires inside wizard.exec(). The answer is queued from here because a timer queued before
    // exec() would find the wizard, not a message box, as the active modal widget. Once confirm
    // returns, reject() ends exec().
    QTimer::singleShot(0, [&] {
        AnswerMessageBox(overWizard, QMessageBox::Ok);
        EXPECT_TRUE(prompter.confirm("Do you want exit from Creature Wizard", "?"));
        wizard.reject();
    });
    wizard.exec();
    EXPECT_EQ(overWizard.owner, &wizard);
    EXPECT_EQ(overWizard.text, "Do you want exit from Creature Wizard");
}

}  // namespace
}  // namespace spriteloom::testing
