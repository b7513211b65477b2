// The main window's common canvas field, and .aseprite files loaded with "Load DefList".
#include "app/MainWindowFixture.h"
#include "compiler/DefReader.h"
#include "support/AsepriteWriter.h"

namespace spriteloom::testing {
namespace {

class CanvasWindowTest : public MainWindowTest {
protected:
    ~CanvasWindowTest() override { Combo("CanvasBox")->setCurrentText("No canvas"); }
};

TEST_F(CanvasWindowTest, TheCanvasFieldPutsEveryFrameOnOneCanvas) {
    Add({CreatureFrame("a.bmp", 20, 16), CreatureFrame("b.bmp", 14, 22), CreatureFrame("c.bmp", 9, 9)});
    QComboBox* canvas = Combo("CanvasBox");
    EXPECT_EQ(canvas->currentText(), "No canvas");
    EXPECT_FALSE(form.workspace().canvas);

    canvas->setCurrentText("largest bottom-center");
    EXPECT_EQ(form.workspace().canvas, (model::FrameCanvas{true, {}, model::CanvasAnchor::BottomCenter}));
    Button("Button1")->click();
    EXPECT_TRUE(prompter.calls.empty());
    compiler::DefFile def = compiler::ReadDefFile(dir / "Temp.def");
    EXPECT_EQ(def.width, 20u);
    EXPECT_EQ(def.height, 22u);

    // A size too small for some frames is refused, naming them; the DEF stays as it was.
    const auto before = ReadBytes(dir / "Temp.def");
    canvas->setCurrentText("16x16 top-left");
    Button("Button1")->click();
    ASSERT_FALSE(prompter.calls.empty());
    EXPECT_EQ(prompter.calls.back().text,
              "2 frames are larger than the canvas of 16 x 16: frame 1 (a.bmp) is 20 x 16; frame 2 (b.bmp) is 14 x 22");
    EXPECT_EQ(ReadBytes(dir / "Temp.def"), before);

    // A text the field cannot take shows red, and the compile refuses it, naming the field and
    // what it takes: nothing is written, whether a DEF is there or not.
    const std::string refusal = "\"Common canvas\" takes \"largest\" or WxH (64x80), then bottom-center, center or "
                                "top-left, or \"No canvas\" for none";
    for (const char* typed : {"wide please", "largest sideways", "0x16", "16x16 top-left extra"}) {
        SCOPED_TRACE(typed);
        canvas->setCurrentText(typed);
        EXPECT_FALSE(form.workspace().canvas);
        EXPECT_FALSE(canvas->styleSheet().isEmpty());
        prompter.calls.clear();
        Button("Button1")->click();
        EXPECT_EQ(prompter.calls, (std::vector<FakePrompter::Call>{
                                      {"message", "'" + std::string(typed) + "' is not a canvas: " + refusal, "Error", ""}}));
        EXPECT_EQ(ReadBytes(dir / "Temp.def"), before);
    }
    std::filesystem::remove(dir / "Temp.def");
    prompter.calls.clear();
    Button("Button1")->click();
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].text, "'16x16 top-left extra' is not a canvas: " + refusal);
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp.def"));

    // No canvas, or the field emptied: the frames keep their own sizes, and the first frame's
    // size is the DEF's, which the second does not fit.
    for (const char* none : {"No canvas", ""}) {
        SCOPED_TRACE(none);
        canvas->setCurrentText(none);
        EXPECT_TRUE(canvas->styleSheet().isEmpty());
        EXPECT_FALSE(form.workspace().canvas);
        prompter.calls.clear();
        Button("Button1")->click();
        ASSERT_EQ(prompter.calls.size(), 1u);
        EXPECT_EQ(prompter.calls[0].text.rfind("Frame 2 (b.bmp): the picture is 14 x 22", 0), 0u) << prompter.calls[0].text;
    }
}

TEST_F(CanvasWindowTest, LoadDefListOpensAnAsepriteFile) {
    AseDocument d;
    d.depth = 8;
    d.palette = {{0, 0, 0, 255}, {200, 10, 10, 255}};
    d.layers = {{"body"}};
    for (int f = 0; f < 2; ++f) {
        AseCel cel;
        cel.width = 2;
        cel.height = 2;
        cel.pixels = {1, 1, 0, 1};
        cel.x = static_cast<std::int16_t>(f);
        d.frames.push_back({cel});
    }
    d.tags = {{0, 1, 0, "Mouse over"}};
    const auto file = dir.Write("imp.aseprite", AsepriteBytes(d));
    picker.Open({file.string()}, 4);
    Button("Button4")->click();
    EXPECT_TRUE(prompter.calls.empty() || prompter.calls.back().kind != "message");
    EXPECT_EQ(QtPaths(Entries()), QtPaths({(file / "imp_01.png").string(), (file / "imp_02.png").string(), Sep}));
    EXPECT_EQ(Edit("Edit3")->text(), "imp.def");
    ClickRow(1);  // the preview shows a frame inside the file
    EXPECT_FALSE(Picture().isEmpty());
}

}  // namespace
}  // namespace spriteloom::testing
