/*
 * Google Test cases that drive the main window the way a user would and then check its widgets
 * against the workspace behind them. A test scripts the answers of the file picker and the
 * prompter first, then clicks, because the clicks open their dialogs and questions at once and
 * take what has been scripted. Changes made straight to the workspace become visible only after
 * Redraw, so these tests call it before they read or click widgets. Pictures are given different
 * widths so that the size in the preview tells which file was loaded. One test builds its own
 * form, since it needs a prompter that watches the list.
 */
#include "app/back2.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include "app/MainWindowFixture.h"
#include "support/PngBuilder.h"
#include "wizard/CreatureWizard.h"

namespace spriteloom::testing {
namespace {

TEST_F(MainWindowTest, StartsWithTheToolsCaptionsAndStates) {
    EXPECT_EQ(form.windowTitle(), "Spriteloom Ver 9.99");
    // The classic area under the menu bar; the window may grow, not shrink.
    EXPECT_EQ(form.ClientArea()->size(), QSize(658, 469));
    // The menu bar's height depends on the platform's style and font, so it is added to the fixed
    // 469 and not written as a number. The client area then keeps its size under any style.
    EXPECT_EQ(form.size(), QSize(658, 469 + form.MenuBar()->height()));
    EXPECT_EQ(form.ClientArea()->geometry().topLeft(), QPoint(0, form.MenuBar()->height()));
    EXPECT_GT(form.MenuBar()->height(), 0);
    EXPECT_EQ(form.minimumSize(), form.size());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(form.font().pointSize(), 8);
    EXPECT_EQ(form.workspace().startFolder, dir.path());
    EXPECT_EQ(form.workspace().workingFolder, dir.path());

    EXPECT_EQ(Child<QFrame>("Panel1")->geometry().size(), QSize(193, 189));
    EXPECT_LT(Child<QFrame>("Panel1")->geometry().left(), 10);
    EXPECT_LT(Child<QFrame>("Panel1")->geometry().top(), 10);
    // The list fills the right side from top to bottom: it starts at 658 - 306 = 352 and ends at
    // the client area's right edge.
    EXPECT_EQ(List()->geometry(), QRect(658 - 306, 0, 306, 469));
    EXPECT_EQ(List()->count(), 0);

    const std::pair<const char*, const char*> buttons[] = {
        {"help", "?"},           {"Button6", "New"},           {"Button5", "AddSeparator"},
        {"Button2", "ADD File"}, {"Button3", "Cut File (Key: Delete)"}, {"Button4", "Load DefList"},
        {"BitBtn1", "Save As DefList"}, {"Button1", "Create Def File"}, {"BitBtn2", ""},
        {"WizardButton", "Creature Wizard"}};
    for (auto [name, caption] : buttons) EXPECT_EQ(Button(name)->text(), caption) << name;
    EXPECT_FALSE(Button("BitBtn2")->icon().isNull());
    EXPECT_TRUE(Button("Button1")->font().bold());
    EXPECT_EQ(Button("Button1")->palette().color(QPalette::ButtonText), QColor(0x80, 0x00, 0x80));
    EXPECT_TRUE(Button("Button6")->font().bold());
    EXPECT_TRUE(Button("Button6")->font().italic());

    auto* gauge = Child<QProgressBar>("Gauge1");
    EXPECT_EQ(gauge->minimum(), 0);
    EXPECT_EQ(gauge->maximum(), 100);
    EXPECT_EQ(gauge->value(), 0);
    EXPECT_EQ(gauge->palette().color(QPalette::Highlight), QColor(Qt::blue));

    const std::pair<const char*, const char*> labels[] = {
        {"Label7", "0"}, {"Label8", "0"}, {"Label1", "0"}, {"NumItemLabel", "Num Item:"},
        {"NumberSeparatorLabel", "Number Separator:"}, {"TransparentColorLabel", "Transparent color:"},
        {"XLabel", "X:"}, {"YLabel", "Y:"}, {"AbsoluteOffsetsLabel", "Absolute offsets from center:"}};
    for (auto [name, text] : labels) EXPECT_EQ(Text(name), text) << name;

    EXPECT_EQ(Combo("ComboBox2")->currentIndex(), 0);
    EXPECT_EQ(Combo("ComboBox2")->currentText(), "1 (Buttons,backgrounds,other..)");
    EXPECT_EQ(Combo("ComboBox2")->count(), 4);
    EXPECT_EQ(Combo("ComboBox1")->currentIndex(), 2);
    EXPECT_EQ(Combo("ComboBox1")->currentText(), "$47 (Buildings and buttons)");
    EXPECT_EQ(Combo("ComboBox1")->count(), 10);
    // Index -1 means that nothing is chosen, and this is what lets the placeholder text show. The
    // items are already loaded although the box is disabled.
    EXPECT_EQ(Combo("ComboBox3")->currentIndex(), -1);
    EXPECT_FALSE(Combo("ComboBox3")->isEnabled());
    EXPECT_EQ(Combo("ComboBox3")->placeholderText(), "Type of monster");
    EXPECT_EQ(Combo("ComboBox3")->itemText(14), "Custom");

    struct EditState {
        const char* name;
        const char* text;
        bool enabled;
        bool readOnly;
    };
    // Edit1 and Edit2 are only disabled, while Edit5 and Edit6 are read-only as well, so their
    // check boxes have to switch both properties. Edit3 and Edit4 accept input from the start.
    const EditState edits[] = {{"Edit1", "0", false, false},    {"Edit2", "0", false, false},
                               {"Edit3", "Temp.def", true, false}, {"Edit4", "", true, false},
                               {"Edit5", "Auto", false, true}, {"Edit6", "Auto", false, true}};
    for (const auto& e : edits) {
        EXPECT_EQ(Edit(e.name)->text(), e.text) << e.name;
        EXPECT_EQ(Edit(e.name)->isEnabled(), e.enabled) << e.name;
        EXPECT_EQ(Edit(e.name)->isReadOnly(), e.readOnly) << e.name;
    }
    const std::pair<const char*, const char*> checks[] = {
        {"CB2", "Generate Shadow "}, {"CB3", "Create Light border (For Check only)"}, {"CB4", "Fixed Size:"},
        {"CheckBox2", "Check For SolidColor"}, {"CB5", "X:"}, {"CB6", "Y:"}};
    for (auto [name, caption] : checks) {
        // The comparison is exact, so the blank at the end of "Generate Shadow " counts as part of
        // the caption.
        EXPECT_EQ(Check(name)->text(), caption) << name;
        EXPECT_FALSE(Check(name)->isChecked()) << name;
    }
    EXPECT_EQ(Check("CheckBox1")->text(), "Stretch On/Off");
    EXPECT_TRUE(Check("CheckBox1")->isChecked());
}

// Compares the real geometry of the client area's direct children with each other and with the
// space their texts need, so a moved control, a longer caption or a larger font fails here with
// the control's name.
TEST_F(MainWindowTest, ControlsDoNotOverlapOrClipTheirCaptions) {
    std::vector<QWidget*> controls;
    for (QWidget* child : form.ClientArea()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Children without an object name take no part in the layout checks, so a new control
        // needs a name to be covered.
        if (!child->objectName().isEmpty()) controls.push_back(child);
    }
    const QRect client = form.ClientArea()->rect();
    for (QWidget* a : controls) {
        EXPECT_TRUE(client.contains(a->geometry())) << a->objectName().toStdString();
        for (QWidget* b : controls) {
            // Comparing the addresses checks each pair once and never a widget with itself, which
            // would count as an overlap.
            if (a < b) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " overlaps " << b->objectName().toStdString();
            }
        }
        if (auto* box = qobject_cast<QCheckBox*>(a)) {
            EXPECT_GE(box->width(), box->sizeHint().width()) << box->objectName().toStdString();
        }
        if (auto* label = qobject_cast<QLabel*>(a); label && !label->text().isEmpty()) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
        }
        // Buttons are measured by their text plus 8 pixels and not by sizeHint, which also
        // includes the style's own padding. BitBtn2 shows an icon and has no caption, so it is
        // skipped.
        if (auto* button = qobject_cast<QPushButton*>(a); button && !button->text().isEmpty()) {
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8)
                << button->objectName().toStdString();
        }
    }
    for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox3"}) {
        QComboBox* box = Combo(name);
        for (int i = 0; i < box->count(); ++i) {
            // Every item is measured, not just the current one, because any of them may be chosen.
            // A box 200 pixels wide passes with a text of 170 pixels and fails with 171.
            EXPECT_GE(box->width() - 30, box->fontMetrics().horizontalAdvance(box->itemText(i)))
                << name << " item " << i;
        }
    }
}

TEST_F(MainWindowTest, AddFileInsertsAfterTheSelectionInTheDialogsOrderOrAppends) {
    std::string a = Frame("a.bmp"), b = Frame("b.bmp"), c = Frame("c.bmp"), d = Frame("d.bmp"), e = Frame("e.bmp");
    // The widths 9, 10 and 11 tell these three apart in the preview, where 11 by 4 can only be z.
    std::string x = Frame("x.bmp", 9, 4), y = Frame("y.bmp", 10, 4), z = Frame("z.bmp", 11, 4);

    Add({a, b, c, d, e});
    EXPECT_EQ(Entries(), (std::vector<std::string>{a, b, c, d, e}));
    // The first files of an empty list are selected, the last one shown.
    EXPECT_EQ(Selected(), 4);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Text("Label7"), "5");
    EXPECT_TRUE(List()->hasFocus());

    ClickMark(1);  // b is marked; the selection moves on to c
    // Row 0 becomes the place to insert after, so x, y and z take rows 1 to 3 and b moves from row
    // 1 to row 4. Without this click they would follow c.
    ClickRow(0);
    Add({x, y, z});
    // The files stand after the selected row in the order the dialog gave them, and b keeps
    // its mark.
    EXPECT_EQ(Entries(), (std::vector<std::string>{a, x, y, z, b, c, d, e}));
    EXPECT_EQ(Rows(), Entries());
    EXPECT_EQ(List()->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(List()->item(4)->checkState(), Qt::Checked);
    EXPECT_TRUE(form.workspace().frames.at(4).mark);
    // They are selected, so that the next files come after them; the preview shows the last.
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Selected(), 3);
    // Label7 counts from 1 while the selection counts from 0, so index 3 shows as "4".
    EXPECT_EQ(Text("Label7"), "4");
    EXPECT_EQ(Picture(), QSize(11, 4));
    std::string w = Frame("w.bmp");
    Add({w});
    EXPECT_EQ(Entries(), (std::vector<std::string>{a, x, y, z, w, b, c, d, e}));
}

TEST_F(MainWindowTest, TheOpenDialogOffersThreeTypesAndKeepsTheLastOne) {
    std::string a = Frame("art/a.bmp");
    Add({a}, 3);
    // The second dialog is opened only to record its request; cancelling it leaves the list alone.
    picker.CancelOpen();
    Button("Button2")->click();

    // The requests are indexed below, so the test must stop here if one of them was not made.
    ASSERT_EQ(picker.openRequests.size(), 2u);
    const app::OpenFilesRequest& first = picker.openRequests[0];
    EXPECT_EQ(first.initialName, "*.BMP");
    EXPECT_EQ(first.filters,
              QStringList({"BMP Files (*.BMP *.bmp *.PNG *.png)", "BMP mark as PCX (*.PCX *.pcx)", "All Types (*)"}));
    EXPECT_EQ(first.filterIndex, 1);
    EXPECT_TRUE(first.multiple);
    EXPECT_EQ(first.folder.toStdString(), dir.path().string());
    // Filter numbers start at 1, so 3 is "All Types". The second dialog takes over both the filter
    // and the folder of the first choice, here "art" in place of the start folder.
    EXPECT_EQ(picker.openRequests[1].filterIndex, 3);
    EXPECT_EQ(QtPath(picker.openRequests[1].folder.toStdString()), QtPath((dir / "art").string()));
    EXPECT_EQ(form.OpenDialog1FilterIndex(), 3);
}

// What counts is the number of entries once the dialog has closed, not how many files were chosen:
// with exactly one entry its picture size goes into the fixed size fields. That is why even a
// cancelled dialog fills them when one entry was there before.
TEST_F(MainWindowTest, AddingTheOnlyFileFillsTheFixedSize) {
    struct Case {
        const char* what;
        int before;      // entries already in the list
        int added;       // files chosen (0: the dialog is cancelled)
        bool filled;
    };
    const Case cases[] = {{"one file into an empty list", 0, 1, true},
                          {"two files into an empty list", 0, 2, false},
                          {"one file into a list with one entry", 1, 1, false},
                          {"cancel with one entry in the list", 1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.workspace().frames.Clear();
        // 7 and 9 match no picture used here, so finding them afterwards proves that the fields
        // were left alone.
        form.workspace().settings.fixedWidth.text = "7";
        form.workspace().settings.fixedHeight.text = "9";
        // Appending straight to the workspace goes round the dialog, so the entry is there without
        // having filled the fixed size.
        for (int i = 0; i < c.before; ++i) form.workspace().frames.Append(Frame("before.bmp", 31, 17));
        form.Redraw();
        std::vector<std::string> files;
        for (int i = 0; i < c.added; ++i) files.push_back(Frame("added" + std::to_string(i) + ".bmp", 45, 23));
        if (files.empty()) {
            picker.CancelOpen();
            Button("Button2")->click();
        } else {
            Add(files);
        }
        // With one file added to an empty list the fields read 45 and 23. In the cancelled case
        // they read 31 and 17, from the entry that was there before. The other two cases keep 7
        // and 9.
        EXPECT_EQ(Edit("Edit1")->text(), c.filled ? (c.before ? "31" : "45") : "7");
        EXPECT_EQ(Edit("Edit2")->text(), c.filled ? (c.before ? "17" : "23") : "9");
    }
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(MainWindowTest, AnUnreadableOnlyEntryKeepsTheFixedSizeAndReportsThePath) {
    // With the separator as the only entry, its text is taken for a path when the dialog closes.
    // No such file exists, so the notice carries the separator's text as its detail.
    form.workspace().AddSeparator();  // a separator alone names no file
    form.Redraw();
    picker.CancelOpen();
    Button("Button2")->click();
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].text, "File not found");
    EXPECT_NE(prompter.calls[0].detail.find(Sep), std::string::npos);
    EXPECT_EQ(Edit("Edit1")->text(), "0");

    // The recorded calls are cleared so that the count below belongs to the second half alone.
    prompter.calls.clear();
    form.workspace().frames.Clear();
    const std::string missing = (dir / "gone.bmp").string();
    Add({missing});
    // The entry stays in the list although its file cannot be found; only the size is not filled
    // in.
    EXPECT_EQ(Rows(), (std::vector<std::string>{missing}));
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0], (FakePrompter::Call{"message", "File not found", "Error", missing}));
}

TEST_F(MainWindowTest, CutRemovesTheSelectedEntryAndFollowsWithThePreview) {
    std::string a = Frame("a.bmp", 11, 5), b = Frame("b.bmp", 12, 5), c = Frame("c.bmp", 13, 5);
    Add({a, b});
    form.workspace().AddSeparator();
    form.Redraw();
    Add({c});
    // The row numbers used below rest on this order, so the test stops if it differs.
    ASSERT_EQ(Entries(), (std::vector<std::string>{a, b, Sep, c}));
    EXPECT_EQ(Text("Label8"), "1");

    // Nothing selected: nothing happens.
    form.workspace().frames.SetSelection(-1);
    form.Redraw();
    Button("Button3")->click();
    EXPECT_EQ(Entries().size(), 4u);

    // The separator goes; the entry that moves up is selected and previewed.
    ClickRow(2);
    // Row 2 of four is removed and c moves up from row 3 to row 2. So the selection index stays 2,
    // Label7 reads "3" and the preview is c's, 13 pixels wide.
    Button("Button3")->click();
    EXPECT_EQ(Rows(), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(Text("Label8"), "0");
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{2}));
    EXPECT_EQ(Text("Label7"), "3");
    EXPECT_EQ(Picture(), QSize(13, 5));

    // The last entry: no selection, "0", the picture stays; the Delete key does the same as the button.
    QTest::keyClick(List(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(Rows(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(Selected(), -1);
    EXPECT_TRUE(SelectedRows().empty());
    EXPECT_EQ(Text("Label7"), "0");
    EXPECT_EQ(Picture(), QSize(13, 5));
    EXPECT_EQ(Edit("Edit1")->text(), "0");  // two files were added at once

    // The only entry: the fixed size goes back to 0.
    ClickRow(0);
    // This cut takes a and leaves b as the only entry. The fixed size is then set by hand to b's
    // 12 by 5, because it still reads 0 and a reset could not be seen otherwise.
    Button("Button3")->click();
    form.workspace().settings.fixedWidth.text = "12";
    form.workspace().settings.fixedHeight.text = "5";
    form.Redraw();
    ClickRow(0);
    Button("Button3")->click();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Edit("Edit1")->text(), "0");
    EXPECT_EQ(Edit("Edit2")->text(), "0");
    EXPECT_EQ(Text("Label7"), "0");
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(MainWindowTest, NewAsksAndClearsOnlyTheListAndTheGroupIds) {
    Button("Button6")->click();  // an empty list: no question
    EXPECT_TRUE(prompter.calls.empty());

    std::string a = Frame("a.bmp", 21, 4);
    Add({a});
    form.workspace().AddSeparator();
    // A value other than the default in every group id makes it visible whether the table was
    // reset: it must survive the answer "no" and be gone after "yes".
    form.workspace().groupIds.fill(9);
    form.Redraw();
    ClickRow(0);
    const FakePrompter::Call question{"confirm", "list of bmp will be clear, continue?", "Warning", ""};

    prompter.answers = {false};
    Button("Button6")->click();
    EXPECT_EQ(prompter.calls, (std::vector<FakePrompter::Call>{question}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{a, Sep}));
    EXPECT_EQ(form.workspace().groupIds[0], 9);

    prompter.answers = {true};
    Button("Button6")->click();
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(form.workspace().frames.empty());
    EXPECT_EQ(form.workspace().groupIds, model::GroupIdTable{});
    EXPECT_EQ(Text("Label8"), "0");
    EXPECT_EQ(Text("Label7"), "0");
    // Clearing the list does not clear the preview, so the picture of the removed entry is still
    // there.
    EXPECT_EQ(Picture(), QSize(21, 4));
    EXPECT_EQ(Edit("Edit1")->text(), "21");  // no other control is reset
}

TEST_F(MainWindowTest, TogglingAMarkMovesTheSelectionWithoutAPreview) {
    std::vector<std::string> files;
    // The widths run from 10 to 14, so row i has a picture 10 + i pixels wide.
    for (int i = 0; i < 5; ++i) files.push_back(Frame("f" + std::to_string(i) + ".bmp", 10 + i, 3));
    Add(files);
    ClickRow(2);
    ASSERT_EQ(Picture(), QSize(12, 3));
    ASSERT_EQ(Text("Label7"), "3");

    ClickMark(2);
    EXPECT_TRUE(form.workspace().frames.at(2).mark);
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{3}));
    // The selection is on row 3 now, but the counter and the picture still belong to row 2. They
    // catch up only when a row itself is clicked, so code must not take Label7 for the current
    // selection.
    EXPECT_EQ(Text("Label7"), "3");
    EXPECT_EQ(Picture(), QSize(12, 3));

    // The last entry has none below it: the selection stays. The space bar toggles as well.
    ClickRow(4);
    QTest::keyClick(List(), Qt::Key_Space);
    EXPECT_TRUE(form.workspace().frames.at(4).mark);
    EXPECT_EQ(Selected(), 4);
    // The selection stayed on the last row, so the second key press hits the same entry and takes
    // its mark away again.
    QTest::keyClick(List(), Qt::Key_Space);
    EXPECT_FALSE(form.workspace().frames.at(4).mark);
    EXPECT_EQ(List()->item(4)->checkState(), Qt::Unchecked);
}

TEST_F(MainWindowTest, SeparatorsKeepTheirTextAndHaveNoMark) {
    Add({Frame("a.bmp")});
    Button("Button5")->click();
    Button("Button5")->click();
    EXPECT_EQ(Rows(), (std::vector<std::string>{Entries()[0], Sep, Sep}));
    EXPECT_EQ(Text("Label8"), "2");
    EXPECT_EQ(List()->item(1)->text().size(), 94);
    // Without this flag Qt gives the user no way to toggle the row, so a separator cannot be
    // marked by mouse or space bar.
    EXPECT_FALSE(List()->item(1)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(List()->item(0)->flags() & Qt::ItemIsUserCheckable);
}

TEST_F(MainWindowTest, CouplingsShowInTheWidgets) {
    QComboBox* type = Combo("ComboBox2");
    QComboBox* formats = Combo("ComboBox1");
    QComboBox* monster = Combo("ComboBox3");

    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to stand for such a choice.
    emit type->activated(3);
    EXPECT_EQ(formats->currentIndex(), 4);
    EXPECT_EQ(formats->currentText(), "$45 {Terrain}");
    EXPECT_FALSE(monster->isEnabled());

    emit formats->activated(7);
    EXPECT_TRUE(monster->isEnabled());
    EXPECT_EQ(monster->currentText(), "Zealot");
    emit monster->activated(14);
    EXPECT_EQ(form.workspace().settings.monsterType.itemIndex, 14);

    // Type 2 moves Formats to index 6 without an activated signal from that box, so the rule for
    // the monster box does not run. The same index chosen by the user, a few lines on, does
    // disable it.
    emit type->activated(2);  // Formats set by the coupling: the monster box is left alone
    EXPECT_EQ(formats->currentIndex(), 6);
    EXPECT_TRUE(monster->isEnabled());
    emit formats->activated(6);
    EXPECT_FALSE(monster->isEnabled());
    // Disabling the box keeps its choice: "Custom" is still item 14 from above.
    EXPECT_EQ(monster->currentText(), "Custom");

    Check("CB4")->click();
    EXPECT_TRUE(Edit("Edit1")->isEnabled());
    EXPECT_TRUE(Edit("Edit2")->isEnabled());
    Check("CB4")->click();
    EXPECT_FALSE(Edit("Edit1")->isEnabled());

    QLineEdit* x = Edit("Edit5");
    Check("CB5")->click();
    EXPECT_EQ(x->text(), "0");
    EXPECT_TRUE(x->isEnabled());
    EXPECT_FALSE(x->isReadOnly());
    // The field holds "0" at this point; selecting it lets the typed text replace it, where
    // otherwise the "0" would remain beside "-12".
    x->selectAll();
    QTest::keyClicks(x, "-12");
    EXPECT_EQ(form.workspace().settings.offsetX.text, "-12");
    Check("CB5")->click();
    EXPECT_EQ(x->text(), "Auto");
    EXPECT_FALSE(x->isEnabled());
    EXPECT_TRUE(x->isReadOnly());
    // The X and Y boxes work independently: switching CB5 on and off leaves the Y field as it was.
    EXPECT_EQ(Edit("Edit6")->text(), "Auto");

    for (const char* name : {"CB2", "CB3", "CheckBox2"}) Check(name)->click();
    EXPECT_TRUE(form.workspace().settings.shadow.checked);
    EXPECT_TRUE(form.workspace().settings.lightBorder.checked);
    EXPECT_TRUE(form.workspace().settings.paletteCheck.checked);

    QTest::keyClicks(Edit("Edit4"), "zl");
    // The setting is read without leaving the field or pressing Enter, so the typed text must
    // reach the workspace as it is entered.
    EXPECT_EQ(form.workspace().settings.nameMask.text, "zl");
}

TEST_F(MainWindowTest, PreviewFollowsTheSelectionByItsRules) {
    std::string a = Frame("a.bmp", 11, 7), b = Frame("b.bmp", 12, 7);
    Add({a, b});
    form.workspace().AddSeparator();
    form.Redraw();
    ClickRow(0);
    EXPECT_EQ(Picture(), QSize(11, 7));
    EXPECT_TRUE(Child<QLabel>("Image1")->hasScaledContents());

    // Stretch changes take effect at the next selection.
    Check("CheckBox1")->click();
    EXPECT_TRUE(Child<QLabel>("Image1")->hasScaledContents());
    ClickRow(1);
    EXPECT_FALSE(Child<QLabel>("Image1")->hasScaledContents());
    EXPECT_EQ(Picture(), QSize(12, 7));

    // A separator: the picture stays, the counter moves.
    ClickRow(2);
    EXPECT_EQ(Picture(), QSize(12, 7));
    EXPECT_EQ(Text("Label7"), "3");

    // A click on the selected entry reads its file again.
    ClickRow(1);
    // The file is replaced under the same path while b stays selected. The new width of 19 can
    // reach the preview only if the second click loads the file again.
    dir.Write("b.bmp", BmpBytes(RandomImage(19, 7, 5)));
    ClickRow(1);
    EXPECT_EQ(Picture(), QSize(19, 7));

    // After "All Types" nothing loads, until "BMP Files" is chosen again.
    std::string c = Frame("c.bmp", 14, 7);
    Add({c}, 3);
    ClickRow(0);
    EXPECT_EQ(Picture(), QSize(19, 7));
    EXPECT_EQ(Text("Label7"), "1");
    // The dialog is accepted with no file but with filter 1, so the filter changes while the list
    // stays the same.
    picker.Open({}, 1);
    Button("Button2")->click();
    // The file of b is 19 by 7 by now, the size already on show, so it is the click on a below
    // that proves that loading works again.
    ClickRow(1);
    EXPECT_EQ(Picture(), QSize(19, 7));
    ClickRow(0);
    EXPECT_EQ(Picture(), QSize(11, 7));
    EXPECT_TRUE(prompter.calls.empty());
}

// A frame that cannot be read says why in the preview itself, without a message box: no
// picture of another frame stays there as if it were this one.
TEST_F(MainWindowTest, APictureThatCannotBeReadSaysWhyInThePreview) {
    std::string a = Frame("a.bmp", 11, 7);
    // The two letters of a BMP signature with only three bytes after them: it starts like a bitmap
    // but ends before its header does.
    std::string broken = dir.Write("broken.bmp", {'B', 'M', 1, 2, 3}).string();
    std::string text = dir.WriteText("notes.txt", "hello").string();
    std::vector<std::uint8_t> png = IndexedPngBytes(CreatureLikeImage(8, 8, 1));
    // The closing IEND chunk takes the last 12 bytes of a PNG and the checksum of the chunk before
    // it 4 more, so the byte 20 from the end lies in that chunk's data. Flipping bits there makes
    // the data disagree with its checksum.
    png[png.size() - 20] ^= 0x55;
    std::string damaged = dir.Write("damaged.png", png).string();
    Add({a, broken, text, damaged});
    ClickRow(0);
    // A good picture must be on show first, or the test could not tell whether an old one stays
    // behind.
    ASSERT_EQ(Text("Label7"), "1");
    ASSERT_EQ(Picture(), QSize(11, 7));

    const std::pair<int, std::string> rows[] = {{1, broken}, {2, text}, {3, damaged}};
    for (const auto& [row, file] : rows) {
        ClickRow(row);
        EXPECT_TRUE(prompter.calls.empty()) << row;
        // A QLabel holds either a text or a pixmap, and setting one drops the other. The reason
        // for the failure therefore replaces the picture, and both sides are checked.
        const QString shown = Text("Image1");
        EXPECT_TRUE(shown.contains(QString::fromStdString(file))) << shown.toStdString();
        EXPECT_TRUE(Child<QLabel>("Image1")->pixmap().isNull()) << row;
        EXPECT_EQ(Text("Label7"), QString::number(row + 1)) << row;
        EXPECT_EQ(Selected(), row);  // the list and its selection are not affected
    }
    // The loop ended on row 3, so this is the message for the damaged PNG.
    EXPECT_TRUE(Text("Image1").startsWith("Damaged PNG file")) << Text("Image1").toStdString();
    ClickRow(2);
    EXPECT_TRUE(Text("Image1").startsWith("Unknown picture file extension (.txt)"));
    ClickRow(0);
    EXPECT_EQ(Picture(), QSize(11, 7));
}

TEST_F(MainWindowTest, TheDefButtonPutsTheChosenNameIntoEdit3) {
    picker.CancelSave();
    Button("BitBtn2")->click();
    EXPECT_EQ(Edit("Edit3")->text(), "Temp.def");

    // Only the name is taken over, with its full path and the case of its extension.
    const std::string chosen = (dir / "out" / "creature.DEF").string();
    picker.Save(chosen);
    Button("BitBtn2")->click();
    EXPECT_EQ(Edit("Edit3")->text().toStdString(), chosen);
    EXPECT_EQ(form.workspace().settings.defFile.text, chosen);

    ASSERT_EQ(picker.saveRequests.size(), 2u);
    // This is the request of the cancelled dialog, made while Edit3 still held "Temp.def", which
    // is where the suggested name comes from.
    const app::SaveFileRequest& request = picker.saveRequests[0];
    EXPECT_EQ(request.initialName, "Temp.def");
    EXPECT_EQ(request.filters, QStringList({"DeF Files (*.Def *.def *.DEF)"}));
    EXPECT_TRUE(request.confirmCreate);
    // Naming a DEF that is there already asks before it is replaced.
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_EQ(QtPath(request.folder.toStdString()), QtPath(dir.path().string()));
}

TEST_F(MainWindowTest, TheWizardAsksBeforeTheListIsReplaced) {
    int opened = 0;
    auto closeWizard = [&] {
        // Clicking the wizard button returns only after the modal dialog has closed, so the
        // closing must be queued before the click. The zero timer fires once the dialog's own
        // event loop runs, when it is the active modal widget.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++opened;
                dialog->reject();
            }
        });
    };

    // Empty list: no question.
    closeWizard();
    Button("WizardButton")->click();
    EXPECT_EQ(opened, 1);
    // Only questions are looked for, because the wizard may also give notices of its own while it
    // opens.
    EXPECT_TRUE(std::none_of(prompter.calls.begin(), prompter.calls.end(),
                             [](const FakePrompter::Call& call) { return call.kind == "confirm"; }));

    std::string a = Frame("a.bmp");
    Add({a});
    prompter.calls.clear();
    prompter.answers = {false};
    Button("WizardButton")->click();
    // No closing was queued for this click: a wizard opening in spite of the "no" would hold the
    // test in its event loop.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(prompter.calls,
              (std::vector<FakePrompter::Call>{{"confirm", "list of bmp will be clear, continue?", "Warning", ""}}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{a}));

    prompter.answers = {true};
    closeWizard();
    Button("WizardButton")->click();
    EXPECT_EQ(opened, 2);
    // Closed without "Finished": the list is as it was, and nothing is to undo.
    EXPECT_EQ(Rows(), (std::vector<std::string>{a}));
    EXPECT_EQ(Entries(), (std::vector<std::string>{a}));
    EXPECT_EQ(form.UndoStack()->count(), 1);  // the file added
}

// Notes what the main window's list shows whenever a notice or question comes up.
class ListWatchingPrompter : public FakePrompter {
public:
    void message(const std::string& text, const std::string& caption, const std::string& detail) override {
        // The count is taken before the call is recorded, so entry n here belongs to entry n of
        // calls. It is -1 while no list has been set.
        rowsShown.push_back(list ? list->count() : -1);
        FakePrompter::message(text, caption, detail);
    }
    bool confirm(const std::string& text, const std::string& caption) override {
        rowsShown.push_back(list ? list->count() : -1);
        return FakePrompter::confirm(text, caption);
    }

    // Set after the form exists, since the form needs the prompter to be built and the list is
    // part of the form. The prompter only looks at it and does not own it.
    QListWidget* list = nullptr;
    std::vector<int> rowsShown;
};

TEST(MainWindowWizard, TheMainWindowKeepsItsListUntilTheWizardFinishes) {
    App();
    TempDir dir;
    ListWatchingPrompter prompter;
    ScriptedFilePicker picker;
    // The form is declared after the prompter, the picker and the folder it was given, so it is
    // destroyed before them.
    TForm1 form(prompter, picker, dir.path());
    form.show();
    prompter.list = form.findChild<QListWidget*>("ListBox1");
    const std::string a = dir.Write("a.bmp", BmpBytes(CreatureLikeImage(31, 17))).string();
    const std::string b = dir.Write("b.bmp", BmpBytes(CreatureLikeImage(20, 16))).string();
    // Two files are chosen because a single one would fill the fixed size at once, and "0" in
    // Edit1 is what the check during the wizard relies on.
    picker.Open({a, b});
    form.findChild<QPushButton*>("Button2")->click();

    QString widthWhileOpen;
    QTimer::singleShot(0, [&] {
        auto* wizard = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Inside a lambda ASSERT_NE leaves only the lambda, so the test itself goes on after a
        // failure here.
        ASSERT_NE(wizard, nullptr);
        picker.Open({a});
        wizard->findChild<QPushButton*>("Button3")->click();
        widthWhileOpen = form.findChild<QLineEdit*>("Edit1")->text();
        // These clicks must bring the wizard to its end, because the click on WizardButton below
        // does not return while the dialog is open.
        for (int step = 0; step < 22; ++step) wizard->findChild<QPushButton*>("Button1")->click();
    });
    form.findChild<QPushButton*>("WizardButton")->click();

    // Asked over the old list; the opening notice over it still; the final notice over the
    // finished one (the frame and its separator). The fixed size the wizard's file gave stays in
    // the wizard until then.
    ASSERT_EQ(prompter.calls.size(), 3u);
    EXPECT_EQ(prompter.calls[1].text, wizard::OpeningText);
    EXPECT_EQ(prompter.calls[2].text, wizard::FinishedText);
    // The old list and the finished one both have two rows, so the counts alone do not tell them
    // apart; the single separator in Label8 shows that the new list has arrived.
    EXPECT_EQ(prompter.rowsShown, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(widthWhileOpen, "0");
    EXPECT_EQ(form.findChild<QLineEdit*>("Edit1")->text(), "450");
    EXPECT_EQ(form.findChild<QLabel*>("Label8")->text(), "1");
}

TEST_F(MainWindowTest, ControlsThatTakeNoInputLookLikeIt) {
    // During a run every control but the gauge is disabled; none may look as if it could be
    // pressed or as if it held a text.
    for (QWidget* control : form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        control->setEnabled(false);
    }
    // Button1 has a purple caption of its own, and a colour set for all states would stay when the
    // button is disabled. Button4 serves as the measure of how a disabled button looks.
    const QPalette compile = Button("Button1")->palette(), load = Button("Button4")->palette();
    EXPECT_EQ(compile.color(QPalette::Disabled, QPalette::ButtonText),
              load.color(QPalette::Disabled, QPalette::ButtonText));

    // The mask field's placeholder, as drawn over the field, is no darker than disabled text.
    const QPalette mask = Edit("Edit4")->palette();
    const QColor placeholder = mask.color(QPalette::Disabled, QPalette::PlaceholderText);
    const QColor base = mask.color(QPalette::Disabled, QPalette::Base);
    const double alpha = placeholder.alphaF();
    // The placeholder may be partly transparent, so what the eye sees is its blend with the field
    // behind. Black at alpha 0.5 over white gives 0.5 * 0 + 0.5 * 1 = 0.5, which must not be below
    // the lightness of disabled text.
    const double shown = alpha * placeholder.lightnessF() + (1 - alpha) * base.lightnessF();
    // The small allowance keeps rounding in the blend from failing two equal colours.
    EXPECT_GE(shown + 1e-6, mask.color(QPalette::Disabled, QPalette::Text).lightnessF());
}

TEST_F(MainWindowTest, HelpShowsTheHelpWindowWithoutBlockingTheMainWindow) {
    QWidget helpWindow;
    form.SetHelpWindow(&helpWindow);
    Button("help")->click();
    EXPECT_TRUE(helpWindow.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Getting here at all shows that the help button returned while its window was still open, and
    // the main window goes on working beside it.
    Button("Button5")->click();
    EXPECT_EQ(Text("Label8"), "1");
}

}  // namespace
}  // namespace spriteloom::testing
