/*
 * Drives the folder dialog through its real controls and checks which folder BmpFolder() reports
 * after each step. The tests queue answers in the scripted picker before clicking the browse
 * button, BitBtn1, since each click takes the next answer from the front of that queue. Typed text
 * and the Cancel button give the same result as the Default row, while closing by reject() keeps
 * the chosen folder.
 */
#include "app/Unit4.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/AppTestSupport.h"

namespace spriteloom::testing {
namespace {

class FolderDialogTest : public ::testing::Test {
protected:
    // The comma operator runs App() first, so the application object exists before the dialog, a
    // widget, is built. The inner parentheses make it one argument. picker must stay declared
    // above dialog, because members are built in that order and the dialog is given the picker.
    FolderDialogTest() : dialog((App(), picker)) {}

    QComboBox* Combo() { return dialog.findChild<QComboBox*>("ComboBox1"); }
    QPushButton* Button(const char* name) { return dialog.findChild<QPushButton*>(name); }
    QStringList Items() {
        QStringList items;
        for (int i = 0; i < Combo()->count(); ++i) items << Combo()->itemText(i);
        return items;
    }

    ScriptedFilePicker picker;
    app::TForm4 dialog;
};

TEST_F(FolderDialogTest, StartsWithDefaultAlone) {
    EXPECT_EQ(dialog.windowTitle(), "Path for BMP files for H3list.");
    // As wide as its title and its one line of explanation need, with room for every control.
    EXPECT_GE(dialog.width(), dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 100);
    auto* explanation = dialog.findChild<QLabel*>("Explanation");
    ASSERT_NE(explanation, nullptr);
    EXPECT_GE(explanation->width(), explanation->sizeHint().width());
    // geometry() is relative to the parent, so it can be compared with the dialog's own rectangle
    // only for direct children.
    for (QWidget* control : dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(dialog.rect().contains(control->geometry())) << control->objectName().toStdString();
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    ASSERT_NE(Combo(), nullptr);
    EXPECT_TRUE(Combo()->isEditable());
    EXPECT_EQ(Items(), QStringList({"Default"}));
    EXPECT_EQ(Combo()->currentText(), "Default");
    EXPECT_EQ(Button("Button1")->text(), "OK");
    EXPECT_TRUE(Button("Button1")->isDefault());
    EXPECT_FALSE(Button("BitBtn1")->icon().isNull());
    EXPECT_EQ(dialog.BmpFolder(), "");
}

TEST_F(FolderDialogTest, BrowsingAddsAndSelectsTheFolderWithATrailingSeparator) {
    // The scripted empty answer reaches the dialog as nullopt, and the list must stay as it was.
    picker.CancelFolder();
    Button("BitBtn1")->click();
    EXPECT_EQ(Items(), QStringList({"Default"}));

    picker.Folder("/art/one");
    Button("BitBtn1")->click();
    picker.Folder("/art/two/");
    Button("BitBtn1")->click();
    // The separator added is the system's.
    const QString one = "/art/one" + QString(QDir::separator());
    EXPECT_EQ(Items(), QStringList({"Default", one, "/art/two/"}));
    EXPECT_EQ(Combo()->currentIndex(), 2);
    EXPECT_EQ(Combo()->currentText(), "/art/two/");
    EXPECT_EQ(dialog.BmpFolder(), "/art/two/");
    // Three titles for two folders added: the cancelled request was recorded too.
    EXPECT_EQ(picker.folderTitles, (std::vector<QString>(3, "Choose directory")));

    // Emitting the signal by hand leaves the combo's current index at 2, so the result has to
    // follow the row number the signal carries, here 1 for the first folder.
    emit Combo()->activated(1);
    EXPECT_EQ(dialog.BmpFolder(), one.toStdString());
    emit Combo()->activated(0);
    EXPECT_EQ(dialog.BmpFolder(), "");
}

TEST_F(FolderDialogTest, TypedTextIsNotUsedAndTheWayOfClosingDoesNotMatter) {
    picker.Folder("/art/one");
    Button("BitBtn1")->click();
    // With everything selected, the keystrokes replace the folder's text instead of being added to
    // it. The choice then has no row, index -1, and the folder picked earlier no longer counts.
    Combo()->lineEdit()->selectAll();
    QTest::keyClicks(Combo()->lineEdit(), "/typed/");
    EXPECT_EQ(dialog.choice().itemIndex(), -1);
    EXPECT_EQ(dialog.BmpFolder(), "");

    picker.Folder("/art/two");
    Button("BitBtn1")->click();
    dialog.show();
    dialog.reject();  // the close box
    EXPECT_EQ(dialog.BmpFolder(), ("/art/two" + QString(QDir::separator())).toStdString());
}

TEST_F(FolderDialogTest, CancelTakesThePathsAsTheProjectHoldsThem) {
    picker.Folder("/art/one");
    Button("BitBtn1")->click();
    // Makes sure a folder really was chosen, as otherwise the check after Cancel would pass
    // without Cancel doing anything.
    ASSERT_EQ(dialog.BmpFolder(), ("/art/one" + QString(QDir::separator())).toStdString());
    dialog.show();
    Button("CancelButton")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.BmpFolder(), "");
}

}  // namespace
}  // namespace spriteloom::testing
