// Compiles with the tool's own encoders, then reads every frame back from the DEF file.
#include <gtest/gtest.h>

#include "compiler/CompileDef.h"
#include "compiler/DefReader.h"
#include "encoders/FindOpaqueBounds.h"
#include "encoders/FrameDecoder.h"
#include "imaging/BmpFile.h"
#include "imaging/SizePicture.h"
#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::compiler {
namespace {

// The item picked in the "Type" box and the encoding number stored in the record differ: item 3
// writes type 0, and items 0, 1 and 2 write types 1, 2 and 3.
struct Case {
    int typeItem;
    int encodingType;
    std::vector<imaging::IndexedImage> frames;
};

std::vector<Case> Cases() {
    using testing::CreatureLikeImage;
    using testing::RandomImage;
    // Each case mixes its pictures, figures with transparent surroundings and random pixels, at
    // one size per case. Type 0 gets 32 x 32 tiles, the size that encoding accepts.
    return {
        {3, 0, {RandomImage(32, 32, 1), RandomImage(32, 32, 2), RandomImage(32, 32, 3, 8)}},
        {0, 1, {CreatureLikeImage(90, 70, 1), RandomImage(90, 70, 2), CreatureLikeImage(90, 70, 3),
                RandomImage(90, 70, 4, 12)}},
        {1, 2, {CreatureLikeImage(64, 40, 1), RandomImage(64, 40, 2, 9), CreatureLikeImage(64, 40, 3)}},
        {2, 3, {CreatureLikeImage(96, 64, 1), RandomImage(96, 64, 2, 9), CreatureLikeImage(96, 64, 3), RandomImage(96, 64, 4)}},
    };
}

TEST(CompileRoundTrip, EveryFrameDecodesToItsSourceInEachEncoding) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE("encoding type " + std::to_string(c.encodingType));
        testing::TempDir dir;
        model::Workspace ws;
        ws.Start(dir.path());
        ws.settings.UserPick(model::Combo::Encoding, c.typeItem);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            ws.frames.Append(dir.Write("f" + std::to_string(i) + ".bmp", imaging::EncodeBmp(c.frames[i])).string());
            // The separator after the second frame splits the list into two groups, so the records
            // are also checked across a group boundary.
            if (i == 1) ws.frames.AddSeparator();
        }
        // The same workspace is compiled twice, first without offsets and then with them. The
        // order matters, as the offset texts are set in the second pass and stay set.
        for (bool offsets : {false, true}) {
            ws.settings.SetChecked(model::Check::FixedOffsetX, offsets);
            ws.settings.SetChecked(model::Check::FixedOffsetY, offsets);
            if (offsets) {
                ws.settings.offsetX.text = "-175";
                ws.settings.offsetY.text = "3";
            }
            testing::FakePrompter prompter;
            CompileResult result = CompileDef(ws, prompter);
            DefReader reader(result.path);
            const DefFile& def = reader.def();
            EXPECT_EQ(def.fileSize, result.bytes);
            std::vector<DefFrame> frames;
            // Flattening the groups brings the frames back into list order, so that frames[q]
            // pairs with c.frames[q] although the separator put them in different groups.
            for (const auto& g : def.groups) frames.insert(frames.end(), g.frames.begin(), g.frames.end());
            ASSERT_EQ(frames.size(), c.frames.size());
            // Running end of the records seen so far, starting where the group blocks stop. Each
            // record must begin exactly there, and after the last one the value must equal the
            // file size, so neither a gap nor a tail goes unnoticed.
            std::uint64_t end = def.groupBlocksEnd;
            for (std::size_t q = 0; q < frames.size(); ++q) {
                SCOPED_TRACE("frame " + std::to_string(q + 1) + (offsets ? " with offsets" : ""));
                EXPECT_EQ(frames[q].offset, end) << "records lie back to back in list order";
                end = frames[q].offset + frames[q].recordSize;
                encoders::DecodedFrame decoded = reader.Decode(frames[q]);
                EXPECT_EQ(decoded.head.encodingType, static_cast<std::uint32_t>(c.encodingType));
                const auto& source = c.frames[q];
                int dx = 0, dy = 0;
                // Type 0 is left out: its margins are not compared, and dx and dy stay 0 for it.
                // For the others an offset is subtracted from the margin. Type 1 starts from the
                // left edge of the opaque area, types 2 and 3 from column 0. With a left edge of
                // 20 and an offset of -175 the stored margin is 20 + 175 = 195.
                if (c.encodingType != 0) {
                    auto bounds = encoders::FindOpaqueBounds(source);
                    dx = offsets ? -175 : 0;
                    dy = offsets ? 3 : 0;
                    EXPECT_EQ(decoded.head.leftMargin, (c.encodingType == 1 ? bounds.left : 0) - dx);
                    EXPECT_EQ(decoded.head.topMargin, bounds.top - dy);
                }
                // Back at the margins the frame had before the offsets, the canvas is the source.
                decoded.head.leftMargin += dx;
                // Adding the offset undoes the subtraction made at compile time: a top edge of 10
                // with offset 3 is stored as 7 and comes back as 10. Without this the canvas would
                // show the picture shifted, and its pixels could not match the source.
                decoded.head.topMargin += dy;
                imaging::IndexedImage canvas = encoders::CanvasOf(decoded);
                EXPECT_EQ(canvas.width, source.width);
                EXPECT_EQ(canvas.height, source.height);
                EXPECT_EQ(canvas.pixels, source.pixels);
            }
            EXPECT_EQ(end, def.fileSize);
        }
    }
}

TEST(CompileRoundTrip, AFrameTheEncodingCannotHoldIsNamedByPositionAndFile) {
    testing::TempDir dir;
    model::Workspace ws;
    ws.Start(dir.path());
    ws.settings.UserPick(model::Combo::Encoding, 3);  // type 0: 32 x 32 tiles only
    ws.frames.Append(dir.Write("grass.bmp", imaging::EncodeBmp(testing::RandomImage(32, 32, 1))).string());
    // The separator takes a position of its own: grass.bmp is 1, the separator 2 and odd.bmp 3.
    // This is why the refusal below says frame 3 although it is the second picture.
    ws.frames.AddSeparator();
    auto odd = dir.Write("odd.bmp", imaging::EncodeBmp(testing::RandomImage(32, 31, 2)));
    ws.frames.Append(odd.string());
    testing::FakePrompter prompter;
    try {
        CompileDef(ws, prompter);
        FAIL() << "no refusal";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text().rfind("Frame 3 (odd.bmp): ", 0), 0u) << e.text();
        // The reason after the prefix is not spelled out here, but there must be one.
        EXPECT_GT(e.text().size(), std::string("Frame 3 (odd.bmp): ").size());
        EXPECT_EQ(e.detail(), odd.string());
    }
    // The first frame was fine, yet a refusal of a later one must leave no DEF behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp.def"));
}

// A picture of `width` x `height`, transparent but for index 9 over the `w` x `h` at the top left.
imaging::IndexedImage Figure(int width, int height, int w, int h) {
    imaging::IndexedImage image = testing::MakeImage(width, height);
    // The indexes run 9, 10, 11 in diagonal stripes, for example 11 at (1, 1), so a figure
    // displaced by one column or row does not compare equal to its source.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.at(x, y) = static_cast<std::uint8_t>(9 + (x + y) % 3);
    return image;
}

// A type-1 frame larger than the first frame is written only where the game draws it right:
// no opaque pixel beyond the DEF's canvas, and a stored area not both wider and taller than the
// record's frame size (which the game reads as a record of an older layout).
TEST(CompileRoundTrip, AType1FrameReachingBeyondTheFirstFramesSizeIsRefused) {
    struct Case {
        std::string name;
        imaging::IndexedImage second;
        std::string fixedSize;  // "W H" when "Fixed Size:" is ticked
        std::string offsetX;    // fixedOffsetX's offset when ticked
        std::string refusal;    // the text after "Frame 2 (second.bmp): "; "" when it compiles
    };
    // The fixes: a fixed size that crops it, or one that keeps it whole.
    auto tick = [](const std::string& whole) {
        return ", tick \"Fixed Size:\" with 8 x 8 or less to crop it, or with " + whole + " to keep it whole";
    };
    // The bracket opened before "the first frame sets that size" is closed after `help`, so that
    // the advice from `tick` stands inside it.
    auto beyond = [](const std::string& picture, const std::string& help) {
        return "the picture is " + picture +
               " and has opaque pixels beyond the DEF's frame size 8 x 8; the game cannot draw them (the first "
               "frame sets that size): crop the picture to 8 x 8" + help + ")";
    };
    auto older = [](const std::string& picture, const std::string& stored) {
        return "the picture is " + picture + " and its stored area, " + stored +
               ", is wider and taller than the frame size its record carries, 8 x 8 (the first frame's); the game "
               "reads such a record in an older layout and misdraws it: crop the picture to no more than 8 x 8 in "
               "width or in height, or make the first frame larger";
    };
    // The record carries the first frame's 8 x 8 even where a fixed size makes the canvas larger.
    // Figure(12, 8, 9, 3) fills columns 0 to 8, so column 8 lies off an 8-wide canvas but on one
    // of 9. With 12 x 12 the 10 x 10 figure is stored as 10 x 11, more than 8 both ways, and is
    // refused; the figure 7 rows high exceeds 8 in width alone and passes.
    const Case cases[] = {
        {"larger on both sides", testing::RandomImage(16, 16, 5, 200), "", "", older("16 x 16", "16 x 16")},
        {"wider, a pixel in column 8", Figure(12, 8, 9, 3), "", "", beyond("12 x 8", tick("9 x 8"))},
        {"wider, with the fixed size the refusal offers", Figure(12, 8, 9, 3), "9 8", "", ""},
        {"taller, a pixel in row 8", Figure(8, 12, 2, 9), "", "", beyond("8 x 12", tick("8 x 9"))},
        {"taller, with the fixed size the refusal offers", Figure(8, 12, 2, 9), "8 9", "", ""},
        {"wider, with absolute offsets", Figure(12, 8, 9, 3), "", "-40", beyond("12 x 8", tick("9 x 8"))},
        {"a fixed size larger than the first frame", Figure(16, 16, 10, 10), "12 12", "", older("12 x 12", "10 x 11")},
        {"a fixed size larger than the first frame, the figure within the first frame's height",
         Figure(16, 16, 10, 7), "12 12", "", ""},
        {"wider, the figure in column 0 alone (the stored area takes in the whole width)", Figure(16, 8, 1, 5), "", "",
         ""},
        {"larger, the figure filling the first frame's size", Figure(16, 16, 8, 8), "", "", ""},
        {"larger, the figure filling it, with absolute offsets", Figure(16, 16, 8, 8), "", "-40", ""},
        {"taller by one row, the figure on the last row", Figure(8, 9, 8, 8), "", "", ""},
        {"larger, cropped by the fixed size", testing::RandomImage(16, 16, 5, 200), "8 8", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        model::Workspace ws;
        ws.Start(dir.path());
        ws.settings.UserPick(model::Combo::Encoding, 0);  // type 1
        // This frame sets the size that the refusals quote, 8 x 8. Its own figure, 5 x 6, stays
        // within it, so a refusal can come from the second frame alone.
        const imaging::IndexedImage first = Figure(8, 8, 5, 6);
        ws.frames.Append(dir.Write("first.bmp", imaging::EncodeBmp(first)).string());
        const auto second = dir.Write("second.bmp", imaging::EncodeBmp(c.second));
        ws.frames.Append(second.string());
        if (!c.fixedSize.empty()) {
            ws.settings.SetChecked(model::Check::FixedSize, true);
            ws.settings.fixedWidth.text = c.fixedSize.substr(0, c.fixedSize.find(' '));
            ws.settings.fixedHeight.text = c.fixedSize.substr(c.fixedSize.find(' ') + 1);
        }
        if (!c.offsetX.empty()) {
            ws.settings.SetChecked(model::Check::FixedOffsetX, true);
            ws.settings.offsetX.text = c.offsetX;
        }
        // An earlier DEF is put in place before the snapshot, so that comparing snapshots after a
        // refusal shows both that its contents were kept and that no other file was left in the
        // directory.
        dir.WriteText("Temp.def", "the DEF of an earlier run");
        const auto before = dir.Snapshot();
        testing::FakePrompter prompter;
        if (!c.refusal.empty()) {
            // One job and four must give the same refusal, word for word, whatever order the
            // frames are prepared in.
            for (int jobs : {1, 4}) {
                try {
                    CompileDef(ws, prompter, {.jobs = jobs});
                    ADD_FAILURE() << "no refusal";
                } catch (const ToolError& e) {
                    EXPECT_EQ(e.text(), "Frame 2 (second.bmp): " + c.refusal);
                    EXPECT_EQ(e.detail(), second.string());
                }
                EXPECT_EQ(dir.Snapshot(), before) << "the earlier DEF kept, no temporary file";
            }
            continue;
        }
        const CompileResult result = CompileDef(ws, prompter);
        ASSERT_TRUE(result.written);
        DefReader reader(result.path);
        const DefFile& def = reader.def();
        ASSERT_EQ(def.groups.size(), 1u);
        ASSERT_EQ(def.groups[0].frames.size(), 2u);
        encoders::DecodedFrame decoded = reader.Decode(def.groups[0].frames[1]);
        const encoders::FrameRecordHead& head = decoded.head;
        // The DEF's canvas: the fixed size where it is set, else the first frame's.
        const int canvasWidth = c.fixedSize.empty() ? 8 : std::stoi(c.fixedSize);
        // The substring starts at the space, which std::stoi skips; for the width above it stops
        // at the space instead. "9 8" thus gives 9 and 8.
        const int canvasHeight = c.fixedSize.empty() ? 8 : std::stoi(c.fixedSize.substr(c.fixedSize.find(' ')));
        EXPECT_EQ(def.width, static_cast<std::uint32_t>(canvasWidth));
        // Every opaque pixel lies on it.
        const encoders::StoredPixels opaque = reader.StoredPixelsOf(def.groups[0].frames[1]);
        // An offset of -40 is stored as a margin 40 larger, so adding it gives the position on the
        // canvas again: 40 + (-40) = 0. No case sets a vertical offset, so the top margin is used
        // as it stands.
        const int left = head.leftMargin + (c.offsetX.empty() ? 0 : std::stoi(c.offsetX));
        EXPECT_LE(left + static_cast<int>(opaque.right), canvasWidth);
        EXPECT_LE(head.topMargin + static_cast<int>(opaque.bottom), canvasHeight);
        // Exceeding the record's frame size in one direction is allowed; exceeding it in both is
        // what the compile must refuse.
        EXPECT_FALSE(head.width > head.fullWidth && head.height > head.fullHeight);
        // On it the frame is the part of its picture that the canvas holds.
        decoded.head.leftMargin = left;
        // The record's frame size can be smaller than the canvas, 8 x 8 against a fixed 12 x 12.
        // CanvasOf has to draw on the DEF's canvas here, or the result would have another size
        // than the expected picture.
        decoded.head.fullWidth = static_cast<std::uint32_t>(canvasWidth);
        decoded.head.fullHeight = static_cast<std::uint32_t>(canvasHeight);
        imaging::IndexedImage expected = c.second;
        // The expected picture is the source brought to the canvas size, so a 16 x 16 source is
        // compared by its top left 8 x 8 when the canvas is 8 x 8.
        imaging::SizePicture(expected, canvasWidth, canvasHeight);
        EXPECT_EQ(encoders::CanvasOf(decoded).pixels, expected.pixels);
    }
}

}  // namespace
}  // namespace spriteloom::compiler
