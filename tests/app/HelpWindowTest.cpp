/*
 * Checks the help window: its fixed layout, the numbered picture of the main window, the source of
 * its text and how it behaves as a window. The fixture builds a real main window, renders the
 * picture from it and hands that image to the help window together with the start folder. The text
 * begins as the built-in one, and a help.txt in the start folder is looked for at each showing.
 * Tests therefore write the file first and then show the window again.
 */
#include "app/Unit3.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app/AppTestSupport.h"
#include "app/HelpPicture.h"
#include "app/back2.h"
#include "help/HelpText.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::testing {
namespace {

class HelpWindowTest : public ::testing::Test {
protected:
    // App() runs first through the comma operator, because widgets need the application object.
    // The picture is then rendered from the finished main window, and the help window takes its
    // image.
    HelpWindowTest()
        : main((App(), prompter), picker, dir.path()),
          picture(app::RenderHelpPicture(main)),
          help(dir.path(), picture.image, prompter) {}

    QString Memo() { return help.findChild<QPlainTextEdit*>("Memo1")->toPlainText(); }
    // The text is read on showing, and show() does nothing to a window already visible, so the
    // window has to be closed in between. The first show() makes sure there is a visible window to
    // close.
    void Reopen() {
        help.show();
        help.close();
        help.show();
    }

    // The order of these members matters: each one is built from those above it and destroyed
    // before them. Moving main below picture, for example, would render a window that does not
    // exist yet.
    TempDir dir;
    FakePrompter prompter;
    ScriptedFilePicker picker;
    app::TForm1 main;
    app::HelpPicture picture;
    app::TForm3 help;
};

TEST_F(HelpWindowTest, ShowsThePictureCutAtItsWidthBesideTheBuiltInText) {
    EXPECT_EQ(help.windowTitle(), "Spriteloom Help 1.0");
    EXPECT_EQ(help.size(), QSize(827, 579));
    EXPECT_EQ(help.minimumSize(), help.maximumSize());
    EXPECT_FALSE(help.isVisible());
    EXPECT_FALSE(help.isModal());

    auto* image = help.findChild<QLabel*>("Image1");
    ASSERT_NE(image, nullptr);
    // The label is 409 wide and the picture 513, so with no scaling and left alignment the
    // rightmost 104 pixels are not seen. The memo starts at 409 and takes the other 418 of the
    // window's 827.
    EXPECT_EQ(image->geometry(), QRect(0, 0, 409, 579));
    EXPECT_EQ(image->pixmap().size(), QSize(513, 579));
    EXPECT_FALSE(image->hasScaledContents());
    EXPECT_EQ(image->alignment(), Qt::AlignLeft | Qt::AlignTop);

    auto* memo = help.findChild<QPlainTextEdit*>("Memo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->geometry(), QRect(409, 0, 418, 579));
    // The window has not been shown yet, so the built-in text must be in place from construction.
    EXPECT_EQ(Memo().toStdString(), help::BuiltInHelpText(app::SystemHelpLanguage()));
}

TEST_F(HelpWindowTest, TheBuiltInTextIsInTheLanguageOfTheSystemRussianOrElseEnglish) {
    const std::pair<help::HelpLanguage, const char*> cases[] = {{help::HelpLanguage::English, "English"},
                                                                {help::HelpLanguage::Russian, "Russian"}};
    // The folder has no help.txt at this point; the file is written only after the loop, or both
    // windows would show it instead of their built-in texts.
    for (auto [language, what] : cases) {
        app::TForm3 window(dir.path(), picture.image, prompter, nullptr, language);
        window.show();
        EXPECT_EQ(window.findChild<QPlainTextEdit*>("Memo1")->toPlainText().toStdString(),
                  help::BuiltInHelpText(language))
            << what;
    }
    // A help.txt in the start folder replaces either.
    dir.WriteText("help.txt", "own help");
    app::TForm3 russian(dir.path(), picture.image, prompter, nullptr, help::HelpLanguage::Russian);
    russian.show();
    EXPECT_EQ(russian.findChild<QPlainTextEdit*>("Memo1")->toPlainText(), "own help");
}

TEST_F(HelpWindowTest, TheMarkersSitOnTheirControlsInTheOrderOfTheText) {
    // Listed in the order of the help text's numbers: entry 0 is marker 1, entry 18 is marker 19.
    // The names are object names, looked up in the main window below, so renaming a control or
    // reordering the markers means changing this list too.
    const char* controls[] = {"ComboBox2", "ComboBox1", "Button5",   "Button2",      "CheckBox1",
                              "Button3",   "Button4",   "BitBtn1",   "Button1",      "Edit3",
                              "BitBtn2",   "Edit4",     "WizardButton", "CheckBox2", "ComboBox3",
                              "AbsoluteOffsetsLabel", "CB2", "CB4", "CB3"};
    ASSERT_EQ(picture.markers.size(), 19u);
    // Marker positions are in picture coordinates. A control at y = 100 in the main window is at y
    // = 124 in the picture, so each rectangle is moved down by 24 before comparing.
    const QPoint titleBar(0, 24);  // the window is drawn under a title bar
    for (std::size_t i = 0; i < picture.markers.size(); ++i) {
        const app::HelpMarker& marker = picture.markers[i];
        EXPECT_EQ(marker.number, static_cast<int>(i) + 1);
        EXPECT_EQ(marker.control, controls[i]);
        QWidget* control = main.findChild<QWidget*>(marker.control);
        ASSERT_NE(control, nullptr) << controls[i];
        // The marker touches its control (the label's follows its text), and the help window
        // shows it whole.
        QRect around = QRect(control->mapTo(&main, QPoint(0, 0)), control->size()).translated(titleBar).adjusted(-2, -2, 2, 2);
        // This marker stands after the label's text, possibly beyond the label's right edge, so
        // the area is widened by 20 pixels on that side only.
        if (marker.control == "AbsoluteOffsetsLabel") around.setRight(around.right() + 20);
        EXPECT_TRUE(around.contains(marker.centre)) << controls[i];
        EXPECT_LT(marker.centre.x() + 9, app::HelpPictureShownWidth) << controls[i];
        // Shows that the marker was really painted into the image, not just listed. The sample is
        // taken 6 pixels below the centre, and only its red part is compared.
        EXPECT_EQ(picture.image.pixelColor(marker.centre + QPoint(0, 6)).red(), 0xd8) << controls[i];
    }
}

TEST_F(HelpWindowTest, HelpTxtInTheStartFolderReplacesTheTextAtEachShowing) {
    help.show();
    EXPECT_EQ(Memo().toStdString(), help::BuiltInHelpText(app::SystemHelpLanguage()));

    // The bytes CF F3 ED EA F2 spell "Пункт" in Windows-1251. The space after \xF2 also ends the
    // escape; a digit directly after it would be read as part of the number. The expected text has
    // plain line feeds and no line break at the end.
    dir.WriteText("help.txt", "\xCF\xF3\xED\xEA\xF2 1\r\n\xCF\xF3\xED\xEA\xF2 2\r\n");  // Windows-1251
    EXPECT_EQ(Memo().toStdString(), help::BuiltInHelpText(app::SystemHelpLanguage()));  // read when shown, not before
    Reopen();
    EXPECT_EQ(Memo(), QString::fromUtf8("Пункт 1\nПункт 2"));

    // The text carries no byte-order mark, so the encoding has to be told from the bytes
    // themselves.
    dir.WriteText("help.txt", "Пункт 3\n");  // UTF-8
    Reopen();
    EXPECT_EQ(Memo(), QString::fromUtf8("Пункт 3"));

    // The working folder moves with the project dialogs; the help stays with the start folder.
    TempDir elsewhere;
    elsewhere.WriteText("help.txt", "elsewhere");
    // Both folders now hold a help.txt with different text, so reading from the wrong one would
    // show "elsewhere".
    main.workspace().workingFolder = elsewhere.path();
    Reopen();
    EXPECT_EQ(Memo(), QString::fromUtf8("Пункт 3"));

    // Once read, the text stays when the file goes.
    std::filesystem::remove(dir / "help.txt");
    // A missing file is not a failure: the last text read stays, the built-in one does not come
    // back, and no message is shown.
    Reopen();
    EXPECT_EQ(Memo(), QString::fromUtf8("Пункт 3"));
    EXPECT_TRUE(prompter.calls.empty());

    help.close();
    EXPECT_FALSE(help.isVisible());  // closing only hides
    // The main window's help button must bring back the window it was given, which still exists
    // after being closed.
    main.SetHelpWindow(&help);
    main.findChild<QPushButton*>("help")->click();
    EXPECT_TRUE(help.isVisible());
}

TEST_F(HelpWindowTest, IsAnOrdinaryWindowThatTheMainWindowCanCover) {
    // A dialog would be kept above the main window, which it then hides while the user works.
    main.SetHelpWindow(&help);
    main.show();
    main.findChild<QPushButton*>("help")->click();
    EXPECT_EQ(help.windowType(), Qt::Window);
    // Qt creates the window handle only when the widget is first shown, so this check has to
    // follow the click. A transient parent would tie the help window above the main one.
    ASSERT_NE(help.windowHandle(), nullptr);
    EXPECT_EQ(help.windowHandle()->transientParent(), nullptr);
    EXPECT_FALSE(help.isModal());
}

#ifndef _WIN32
// File modes are Linux's own.
TEST_F(HelpWindowTest, AnUnreadableHelpTxtIsReportedAndTheTextStays) {
    // Root ignores permission bits, so mode 0 would not make the read fail and no message would
    // come.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    dir.WriteText("help.txt", "x");
    chmod((dir / "help.txt").c_str(), 0);
    help.show();
    ASSERT_EQ(prompter.calls.size(), 1u);
    // The whole call is compared, so the message must also name the file's full path.
    EXPECT_EQ(prompter.calls[0],
              (FakePrompter::Call{"message", "File access denied", "Error", (dir / "help.txt").string()}));
    EXPECT_EQ(Memo().toStdString(), help::BuiltInHelpText(app::SystemHelpLanguage()));
}
#endif

}  // namespace
}  // namespace spriteloom::testing
