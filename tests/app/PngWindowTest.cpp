// The main window with PNG and true-colour frames: "ADD File" lists them and the preview shows
// them, "Load DefList" opens an animation JSON, and "Create Def File" asks before it puts
// colours the palette lacks on the nearest ones.
#include "app/MainWindowFixture.h"
#include "support/PngBuilder.h"

namespace spriteloom::testing {
namespace {

using PngWindowTest = MainWindowTest;

// The two pictures differ in size, so the size of the preview alone tells which row is shown. The
// second file's extension is in capitals, so adding it must not depend on the case of ".png".
TEST_F(PngWindowTest, PreviewShowsIndexedAndTrueColourPng) {
    const std::string indexed = dir.Write("a.png", IndexedPngBytes(RandomImage(11, 7, 1), {.bitDepth = 8})).string();
    const std::string rgba = dir.Write("b.PNG", TrueColourPngBytes(InTrueColour(RandomImage(13, 9, 2)))).string();
    Add({indexed, rgba});
    EXPECT_EQ(form.workspace().settings.fixedWidth.text, "0") << "two files: the fixed size stays";
    ClickRow(0);
    EXPECT_EQ(Picture(), QSize(11, 7));
    ClickRow(1);
    EXPECT_EQ(Picture(), QSize(13, 9));
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(PngWindowTest, LoadDefListOpensAnAnimationJson) {
    dir.Write("anim/k/w0.png", IndexedPngBytes(RandomImage(10, 8, 3)));
    dir.Write("anim/k/w1.png", IndexedPngBytes(RandomImage(10, 8, 4)));
    // The text is deliberately not strict JSON: it has a // comment and commas before closing
    // brackets, and it must still load without a prompt. The base path is taken from the JSON's
    // own folder, so "k/" with "w0.png" is anim/k/w0.png.
    dir.WriteText("anim/walk.json",
                  "{\"basepath\": \"k/\", \"sequences\": [{\"group\": 0, \"frames\": [\"w0.png\"]}, // idle\n"
                  "{\"group\": 1, \"frames\": [\"w1.png\", \"w0.png\"]},]}");
    picker.Open({(dir / "anim/walk.json").string()}, 3);
    Button("Button4")->click();
    // GoogleTest evaluates the streamed part only when the check fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(prompter.calls.empty()) << prompter.calls.front().text;
    // Each sequence ends with a separator, the last one too, and a frame used by two sequences is
    // listed in both.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"k/w0.png", Sep, "k/w1.png", "k/w0.png", Sep}));
    EXPECT_EQ(Edit("Edit3")->text(), "walk.def");
    EXPECT_EQ(Edit("Edit1")->text(), "10");
    EXPECT_EQ(Text("Label8"), "2");
    Button("Button1")->click();
    EXPECT_TRUE(std::filesystem::exists(dir / "anim" / "walk.def"));
}

// An animation's image of another DEF's frame and a flipped image: the list says what each is,
// the preview shows the picture the compile takes, and the project cannot be saved as a DefList.
TEST_F(PngWindowTest, AnAnimationsDefFramesAndFlipsShowAsTheCompileTakesThem) {
    // one.def has to be compiled before two.json is loaded, because two.json takes its first image
    // from that DEF.
    dir.Write("anim/w0.png", IndexedPngBytes(CreatureLikeImage(10, 8, 5)));
    dir.WriteText("anim/one.json", R"({"sequences": [{"frames": ["w0.png"]}]})");
    form.LoadDefListFile(dir / "anim/one.json");
    Button("Button1")->click();
    ASSERT_TRUE(std::filesystem::exists(dir / "anim/one.def"));
    // The first image gives no frame number and still comes first, as frame 0. A vertical flip
    // swaps left and right, a horizontal one top and bottom.
    dir.WriteText("anim/two.json", R"({"images": [{"defFile": "one.def"}, {"frame": 1, "file": "w0.png",
        "verticalFlip": true}, {"frame": 2, "file": "w0.png", "horizontalFlip": true}, {"frame": 3, "file": "w0.png"}]})");
    form.LoadDefListFile(dir / "anim/two.json");
    EXPECT_TRUE(prompter.calls.empty()) << prompter.calls.front().text;
    EXPECT_EQ(Rows(), (std::vector<std::string>{"one.def, group 0, frame 0", "w0.png, mirrored", "w0.png, upside down",
                                                "w0.png", Sep}));
    auto shown = [&](int row) {
        ClickRow(row);
        return Child<QLabel>("Image1")->pixmap().toImage();
    };
    // Row 3 is w0.png without a flip, the reference for the other rows. Row 0 must equal it
    // because one.def was compiled from the same file.
    const QImage plain = shown(3);
    ASSERT_EQ(plain.size(), QSize(10, 8));
    EXPECT_EQ(shown(0), plain);
    EXPECT_EQ(shown(1), plain.mirrored(true, false));
    EXPECT_EQ(shown(2), plain.mirrored(false, true));
    // With a symmetrical picture the check of row 1 would pass even if no flip were drawn.
    EXPECT_NE(plain.mirrored(true, false), plain) << "the picture shows the flip";
}

TEST_F(PngWindowTest, MissingColoursAskBeforeTakingTheNearest) {
    const imaging::IndexedImage first = CreatureLikeImage(24, 20, 1);
    imaging::TrueColourImage second = InTrueColour(CreatureLikeImage(24, 20, 2));
    // Changing the lowest bit of one channel moves a single pixel one step off its colour, and
    // full alpha keeps that pixel opaque. This is the "1 pixel of 1 frame" counted below.
    second.at(12, 10)[0] ^= 1;
    second.at(12, 10)[3] = 255;
    Add({dir.Write("a.bmp", BmpBytes(first)).string(), dir.Write("b.png", TrueColourPngBytes(second)).string()});
    prompter.calls.clear();
    prompter.answers = {false};
    Button("Button1")->click();
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].kind, "confirm");
    EXPECT_NE(prompter.calls[0].text.find("is not in the DEF's palette"), std::string::npos) << prompter.calls[0].text;
    // Answering no stops the compile before a DEF is written.
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp.def"));

    // The earlier no is not remembered: the same click asks again, so the confirmation is call 0
    // and the report of replaced colours is call 1.
    prompter.calls.clear();
    prompter.answers = {true};
    Button("Button1")->click();
    ASSERT_EQ(prompter.calls.size(), 2u);
    EXPECT_EQ(prompter.calls[1], (FakePrompter::Call{"message", "1 pixel of 1 frame took the nearest colour of the palette", "!", ""}));
    EXPECT_TRUE(std::filesystem::exists(dir / "Temp.def"));
}

}  // namespace
}  // namespace spriteloom::testing
