/*
 * Checks that frame files of each supported kind give back the picture they were made from:
 * indexed and true-colour PNG, true-colour BMP, and the reader that chooses between the formats.
 * Most tests build the bytes from a known picture, decode them and compare, so indexed files must
 * keep their indices and palette while the others come back as RGBA. Damaged files must end in a
 * ToolError with a reason and the path. The last tests cover the readers that fetch just the size,
 * palette or head of a file.
 */
#include "imaging/PngFile.h"

#include <gtest/gtest.h>

#include "imaging/FrameFile.h"
#include "imaging/TrueColourBmp.h"
#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/PngBuilder.h"
#include "support/TempDir.h"

namespace spriteloom::imaging {
namespace {

using testing::IndexedPngBytes;
using testing::IndexedPngLayout;
using testing::PngColours;
using testing::TrueColourPngBytes;
using testing::TrueColourPngLayout;

// The failure `fn` raises as "text | detail", or "" when it raises none.
template <typename Fn>
std::string Failure(Fn&& fn) {
    // Only a ToolError is turned into text; an exception of another type escapes and fails the
    // test.
    try {
        fn();
    } catch (const ToolError& e) {
        return e.text() + " | " + e.detail();
    }
    return "";
}

// A picture whose indices all fit in `bits` bits, with the builder's palette.
IndexedImage PictureOfDepth(int bits) { return testing::RandomImage(13, 7, 5 + bits, 1 << bits); }

TEST(PngFile, IndexedFilesOfEveryDepthGiveTheirIndicesAndPalette) {
    for (int bits : {1, 2, 4, 8}) {
        for (bool interlaced : {false, true}) {
            const IndexedImage image = PictureOfDepth(bits);
            IndexedImage expected = image;
            // Entries the PLTE lacks are black.
            const int entries = 1 << bits;
            // A 1-bit file stores 2 entries, so everything from byte 8 of the palette on is
            // cleared; at 8 bits there is nothing left to clear.
            std::fill(expected.palette.begin() + 4 * entries, expected.palette.end(), 0);
            // PNG stores three bytes for a colour, so an entry's fourth byte cannot survive and
            // has to be read as 0.
            for (int i = 0; i < entries; ++i) expected.palette[4 * i + 3] = 0;
            const FramePicture read =
                DecodePng(IndexedPngBytes(image, {.bitDepth = bits, .paletteEntries = entries, .interlaced = interlaced}),
                          "f.png");
            // Which of the two pictures is filled depends on this flag, so the test stops here
            // rather than compare the wrong one.
            ASSERT_FALSE(read.trueColour);
            EXPECT_EQ(read.indexed, expected) << bits << " bits, interlaced " << interlaced;
        }
    }
}

// Transparency given for palette entries must not turn the picture into RGBA, since the indices
// themselves are what a frame needs.
TEST(PngFile, IndexedFileKeepsItsIndicesWhateverTrnsSays) {
    const IndexedImage image = testing::ImageFromRows({"0123", "3210"});
    const FramePicture read = DecodePng(IndexedPngBytes(image, {.trns = true}), "f.png");
    ASSERT_FALSE(read.trueColour);
    EXPECT_EQ(read.indexed.pixels, image.pixels);
}

TrueColourImage Sample() {
    TrueColourImage image(5, 3);
    // A mix of opaque, partly transparent and fully transparent pixels. (9, 9, 9) with alpha 0
    // shows that a colour is kept even where it cannot be seen.
    const std::uint8_t pixels[15][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 0},
                                        {10, 20, 30, 128}, {200, 200, 200, 255}, {1, 2, 3, 255}, {0, 0, 0, 60},
                                        {0, 0, 0, 255}, {255, 255, 255, 255}, {7, 7, 7, 255}, {8, 8, 8, 255},
                                        {250, 1, 128, 255}, {0, 0, 0, 0}, {128, 128, 128, 255}};
    // The list runs row by row: number 7 goes to column 2 of row 1.
    for (int i = 0; i < 15; ++i) std::copy(pixels[i], pixels[i] + 4, image.at(i % 5, i / 5));
    return image;
}

// What a picture becomes when only some channels are stored.
TrueColourImage Opaque(TrueColourImage image) {
    // Starting at 3 and stepping by 4 touches the alpha bytes alone.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}
TrueColourImage Grey(TrueColourImage image, bool keepAlpha) {
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        // Red serves as the grey value, so (10, 20, 30) is expected back as (10, 10, 10).
        image.rgba[i + 1] = image.rgba[i + 2] = image.rgba[i];
        if (!keepAlpha) image.rgba[i + 3] = 255;
    }
    return image;
}

// Whatever the file stores, the result has four channels of 8 bits: 16-bit samples come back as
// the same 8-bit values, grey is repeated in three channels, and a file without alpha is opaque.
TEST(PngFile, TrueColourKindsGiveRgba) {
    const TrueColourImage image = Sample();
    struct Case {
        const char* name;
        TrueColourPngLayout layout;
        TrueColourImage expected;
    } cases[] = {
        {"RGBA", {PngColours::Rgba, 8, false}, image},
        {"RGBA 16-bit", {PngColours::Rgba, 16, false}, image},
        {"RGBA interlaced", {PngColours::Rgba, 8, true}, image},
        {"RGB", {PngColours::Rgb, 8, false}, Opaque(image)},
        {"RGB 16-bit interlaced", {PngColours::Rgb, 16, true}, Opaque(image)},
        {"grey", {PngColours::Grey, 8, false}, Grey(image, false)},
        {"grey 16-bit", {PngColours::Grey, 16, false}, Grey(image, false)},
        {"grey with alpha", {PngColours::GreyAlpha, 8, false}, Grey(image, true)},
    };
    for (const Case& c : cases) {
        const FramePicture read = DecodePng(TrueColourPngBytes(image, c.layout), "f.png");
        ASSERT_TRUE(read.trueColour) << c.name;
        EXPECT_EQ(read.colour, c.expected) << c.name;
    }
}

TEST(PngFile, DamagedFilesAreRefusedWithLibpngsReasonAndThePath) {
    const std::vector<std::uint8_t> good = IndexedPngBytes(testing::RandomImage(20, 20, 3));
    std::vector<std::uint8_t> badSignature = good;
    badSignature[1] = 'X';
    // The first chunk after IHDR is PLTE here: a changed byte breaks its CRC.
    std::vector<std::uint8_t> badCrc = good;
    // 33 is the 8-byte signature and the 25 bytes of the IHDR chunk; 8 more skip the PLTE chunk's
    // length and type, and 5 picks a byte of its colours. Inverting it guarantees a change, so the
    // stored CRC no longer fits.
    badCrc[33 + 8 + 5] ^= 0xFF;
    // The closing IEND chunk takes only 12 bytes, so a cut of 40 reaches back into the compressed
    // pixels.
    std::vector<std::uint8_t> cutInPixels(good.begin(), good.end() - 40);
    // Twenty bytes end inside the IHDR chunk, after the width and before the height.
    std::vector<std::uint8_t> cutInHead(good.begin(), good.begin() + 20);
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"Damaged PNG file: Not a PNG file | d.png", badSignature},
        {"Damaged PNG file: PLTE: CRC error | d.png", badCrc},
        {"Damaged PNG file: the file ends before the picture does | d.png", cutInPixels},
        {"Damaged PNG file: the file ends before the picture does | d.png", cutInHead},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t>& bytes = c.second;  // a plain name: lambdas may not capture bindings
        EXPECT_EQ(Failure([&] { DecodePng(bytes, "d.png"); }), c.first);
    }
}

TEST(PngFile, WrittenPngHoldsTheIndicesAndTheWholePalette) {
    const IndexedImage image = testing::RandomImage(17, 9, 11);
    const std::vector<std::uint8_t> bytes = EncodePng(image);
    const FramePicture read = DecodePng(bytes, "w.png");
    ASSERT_FALSE(read.trueColour);
    // The whole picture is compared, so palette entries that no pixel uses must be written too.
    EXPECT_EQ(read.indexed, image);
    EXPECT_EQ(PngSize(bytes, "w.png"), (model::FrameSize{17, 9}));
    EXPECT_EQ(PngPalette(bytes, "w.png"), image.palette);
    // A true-colour file has no palette, which is an ordinary answer and not an error.
    EXPECT_EQ(PngPalette(TrueColourPngBytes(Sample()), "t.png"), std::nullopt);
}

TEST(TrueColourBmp, TwentyFourAndThirtyTwoBitFilesGiveRgba) {
    const TrueColourImage image = Sample();
    // A row of 5 pixels takes 15 bytes and is padded to 16, so a reader that forgot the padding
    // would shift the second row.
    EXPECT_EQ(DecodeTrueColourBmp(testing::TrueColourBmpBytes(image, 24), "t.bmp"), Opaque(image));
    EXPECT_EQ(DecodeTrueColourBmp(testing::TrueColourBmpBytes(image, 32), "t.bmp"), image);
    // A 32-bit file whose fourth byte is 0 throughout does not use it: the picture is opaque.
    TrueColourImage noAlpha = image;
    for (std::size_t i = 3; i < noAlpha.rgba.size(); i += 4) noAlpha.rgba[i] = 0;
    EXPECT_EQ(DecodeTrueColourBmp(testing::TrueColourBmpBytes(noAlpha, 32), "t.bmp"), Opaque(image));
    std::vector<std::uint8_t> cut = testing::TrueColourBmpBytes(image, 24);
    // One byte short is enough for a refusal; the picture is not filled up with a default.
    cut.resize(cut.size() - 1);
    EXPECT_EQ(Failure([&] { DecodeTrueColourBmp(cut, "t.bmp"); }), "Read beyond end of file | t.bmp");
}

// Which rule decided a 32-bit BI_RGB file's fourth byte is told, as the frame's picture carries
// it; any other frame has none.
TEST(TrueColourBmp, TheRuleOfTheFourthByteIsTold) {
    const TrueColourImage image = Sample();
    TrueColourImage allZero = image;
    for (std::size_t i = 3; i < allZero.rgba.size(); i += 4) allZero.rgba[i] = 0;
    // The first pixel alone has an alpha other than 0, which makes the fourth byte count for the
    // whole picture.
    TrueColourImage onePixel = allZero;
    onePixel.rgba[3] = 255;
    struct Case {
        std::vector<std::uint8_t> bytes;
        FourthByte rule;
    };
    const Case cases[] = {
        {testing::TrueColourBmpBytes(image, 32), FourthByte::Alpha},
        {testing::TrueColourBmpBytes(onePixel, 32), FourthByte::Alpha},  // one pixel is enough
        {testing::TrueColourBmpBytes(allZero, 32), FourthByte::Unused},
        {testing::TrueColourBmpBytes(image, 24), FourthByte::None},
        {testing::BmpBytes(testing::RandomImage(4, 3, 1)), FourthByte::None},
    };
    for (const Case& c : cases) {
        const FramePicture picture = DecodeFramePicture(c.bytes, "t.bmp");
        EXPECT_EQ(picture.fourthByte, c.rule);
        // The 8-bit file is indexed and so is no input for the true-colour decoder called below.
        if (!picture.trueColour) continue;
        // Set to Alpha beforehand so that None and Unused can only come from the call.
        FourthByte rule = FourthByte::Alpha;
        DecodeTrueColourBmp(c.bytes, "t.bmp", &rule);
        EXPECT_EQ(rule, c.rule);
    }
}

TEST(TrueColourBmp, ImageMagicksTwentyFourBitFileIsRead) {
    // 6 x 4, black with one red pixel at (1, 1).
    const FramePicture read = ReadFramePicture(std::string(SPRITELOOM_TEST_DATA_DIR) + "/imagemagick-24bit.bmp");
    ASSERT_TRUE(read.trueColour);
    ASSERT_EQ(read.colour.width, 6);
    ASSERT_EQ(read.colour.height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const std::uint8_t* p = read.colour.at(x, y);
            // Rows count from the top. BMP normally stores the bottom row first, so a reader that
            // did not turn them round would put the pixel in row 2, and one that swapped the
            // channels would make it blue.
            const bool red = x == 1 && y == 1;
            EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{red ? 255 : 0, 0, 0, 255})) << x << "," << y;
        }
}

TEST(FrameFile, KindIsChosenByTheFileSignatureNotItsName) {
    testing::TempDir dir;
    const IndexedImage image = testing::RandomImage(6, 4, 2);
    const auto pngNamedBmp = dir.Write("png.bmp", IndexedPngBytes(image));
    const auto bmpNamedPng = dir.Write("bmp.PNG", testing::BmpBytes(image));
    const auto rgbNamedBmp = dir.Write("rgb.bmp", TrueColourPngBytes(Sample()));
    // Nine bytes are more than a PNG signature needs, so the refusal speaks of the signature and
    // not of a file that ends early.
    const auto text = dir.Write("text.png", {'h', 'e', 'l', 'l', 'o', '!', '!', '!', '!'});
    EXPECT_EQ(ReadFramePicture(pngNamedBmp).indexed, image);
    EXPECT_EQ(ReadFramePicture(bmpNamedPng).indexed, image);
    EXPECT_TRUE(ReadFramePicture(rgbNamedBmp).trueColour);
    EXPECT_EQ(Failure([&] { ReadFramePicture(text); }), "Damaged PNG file: Not a PNG file | " + text.string());
    // The readers of size and palette must follow the signature as well, or they would disagree
    // with the full reader about the same file.
    EXPECT_EQ(ReadFrameSize(pngNamedBmp), (model::FrameSize{6, 4}));
    EXPECT_EQ(ReadFrameSize(rgbNamedBmp), (model::FrameSize{5, 3}));
    EXPECT_EQ(ReadFrameSize(dir.Write("t.bmp", testing::TrueColourBmpBytes(Sample(), 24))), (model::FrameSize{5, 3}));
    EXPECT_EQ(ReadFramePalette(bmpNamedPng), image.palette);
    EXPECT_EQ(ReadFramePalette(rgbNamedBmp), std::nullopt);
}

// A frame's palette and head come from the chunks before its pixels: a PNG cut after its first
// IDAT chunk's head gives them (the palette check and the plan read no pixels), and its pixels
// are refused as cut short.
TEST(FrameFile, PaletteAndHeadComeFromTheChunksBeforeThePixels) {
    testing::TempDir dir;
    IndexedImage image = testing::RandomImage(40, 30, 5);
    std::vector<std::uint8_t> png = IndexedPngBytes(image, {.trns = true});
    // Begins behind the signature and goes from chunk to chunk. A chunk is a 4-byte length with
    // the high byte first, a 4-byte type, the data and a 4-byte CRC, so the next one is 12 plus
    // the length further on: IHDR with 13 bytes leads from 8 to 33. The file must hold an IDAT
    // chunk, as finding it is what ends the loop.
    std::size_t idat = 8;
    while (std::string(png.begin() + static_cast<std::ptrdiff_t>(idat + 4), png.begin() + static_cast<std::ptrdiff_t>(idat + 8)) != "IDAT")
        idat += 12 + (std::size_t{png[idat]} << 24 | std::size_t{png[idat + 1]} << 16 | std::size_t{png[idat + 2]} << 8 | png[idat + 3]);
    // Keeps the length and type of the IDAT chunk and none of its data; the chunks before it stay
    // whole.
    png.resize(idat + 8);
    const auto cut = dir.Write("cut.png", png);
    EXPECT_EQ(ReadFramePalette(cut), image.palette);
    const FrameHead head = ReadFrameHead(cut);
    EXPECT_EQ(head.width, 40u);
    EXPECT_EQ(head.height, 30u);
    EXPECT_FALSE(head.trueColour);
    // The size is that of the file as it lies on disk, not what the head would lead one to expect.
    EXPECT_EQ(head.fileBytes, png.size());
    EXPECT_THROW(ReadFramePicture(cut), ToolError);

    const FrameHead grey = ReadFrameHead(dir.Write("grey.png", TrueColourPngBytes(Sample(), {.colours = PngColours::Grey})));
    // Grey counts as true colour because its pixels are values and not indices into a palette.
    EXPECT_TRUE(grey.trueColour);
    const FrameHead bmp = ReadFrameHead(dir.Write("f.bmp", testing::BmpBytes(image)));
    // 1078 is 14 bytes of file header, 40 of picture header and 1024 of palette. Rows of 40 pixels
    // need no padding, so the pixels add 1200 and the file has 2278 bytes.
    EXPECT_EQ(bmp.fileBytes, 1078u + 40u * 30u);
    EXPECT_FALSE(bmp.trueColour);
    EXPECT_TRUE(ReadFrameHead(dir.Write("t.bmp", testing::TrueColourBmpBytes(Sample(), 32))).trueColour);
}

}  // namespace
}  // namespace spriteloom::imaging
