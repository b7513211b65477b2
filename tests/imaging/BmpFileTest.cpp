/*
 * Checks the reading and writing of 256-colour BMP pictures, in memory and from files. Most tests
 * build an image, turn it into bytes in a chosen layout, and compare what is decoded with the
 * original, palette included. Damaged or unsupported input has to raise a ToolError whose exact
 * text is compared, and for files its detail names the path. Sample files written by other
 * programs guard against a builder and a decoder that merely agree with each other. The last test
 * covers the reads of size and palette, which work without the pixel data.
 */
#include "imaging/BmpFile.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/TempDir.h"

namespace spriteloom::imaging {
namespace {

using testing::BmpBytes;
using testing::BmpLayout;
using testing::TempDir;

// The build has to define this macro as a string literal; the sample files are looked up directly
// in that folder.
const std::string kData = SPRITELOOM_TEST_DATA_DIR;

// The text of the failure `fn` raises, or "" when it raises none.
template <typename Fn>
std::string FailureText(Fn&& fn) {
    // Another kind of exception is not caught here and ends the calling test as a failure, so it
    // cannot pass for "no failure".
    try {
        fn();
    } catch (const ToolError& e) {
        return e.text();
    }
    return "";
}

TEST(RowStride, RoundsUpToMultipleOfFour) {
    // Rows in a BMP are padded to whole groups of four bytes: 450 becomes 452, while 452 stays.
    // 65532 is the largest multiple of four that fits in 16 bits; a width of 65533 would already
    // round up to 65536.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 8},
                                                             {450, 452}, {452, 452}, {65532, 65532}};
    for (auto [width, stride] : cases) EXPECT_EQ(RowStride(width), stride) << "width " << width;
}

TEST(BmpFile, StandardLayoutRoundTripsThroughEncodeAndDecode) {
    IndexedImage image = testing::RandomImage(7, 5, 42);
    std::vector<std::uint8_t> bytes = EncodeBmp(image);
    // 1078 is 14 bytes of file header, 40 of info header and 256 palette entries of 4 bytes. Seven
    // pixels pad to 8, so five rows add 40.
    ASSERT_EQ(bytes.size(), 1078u + 8u * 5u);
    // Rows bottom-up from 1078, each padded to 8 bytes.
    EXPECT_EQ(bytes[1078], image.at(0, 4));
    // The fifth stored row is the top one, since rows go bottom-up; its seventh byte is the top
    // right pixel, followed by one byte of padding.
    EXPECT_EQ(bytes[1078 + 8 * 4 + 6], image.at(6, 0));
    EXPECT_EQ(DecodeBmp(bytes, "x.bmp"), image);
}

TEST(BmpFile, StandardLayoutIsReadAtItsFixedOffsets) {
    // A file in the standard layout: palette at 54, rows bottom-up from 1078.
    IndexedImage image = testing::ImageFromRows({"12.", "..9"});
    std::vector<std::uint8_t> bytes = BmpBytes(image);
    ASSERT_EQ(bytes.size(), 1078u + 4u * 2u);
    IndexedImage read = DecodeBmp(bytes, "x.bmp");
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    // Decoded pixels run from the top row down with no padding: three for "12.", then three for
    // "..9", with a dot as 0.
    EXPECT_EQ(read.pixels, (std::vector<std::uint8_t>{1, 2, 0, 0, 0, 9}));
    EXPECT_TRUE(std::equal(read.palette.begin(), read.palette.end(), bytes.begin() + 54));
}

TEST(BmpFile, OtherLayoutsGiveTheSamePicture) {
    IndexedImage image = testing::RandomImage(9, 4, 7);
    struct Case {
        const char* name;
        BmpLayout layout;
    };
    // Each layout moves or re-orders the same data. A longer header shifts the palette, an offset
    // of 1200 leaves 122 unused bytes after the usual 1078, and a colour count of 0 stands for the
    // full 256. The comparison covers size, pixels and palette.
    const Case cases[] = {
        {"52-byte header", {.headerSize = 52}},
        {"56-byte header", {.headerSize = 56}},
        {"108-byte header", {.headerSize = 108}},
        {"124-byte header", {.headerSize = 124}},
        {"top-down rows", {.topDown = true}},
        {"pixel data after a gap", {.pixelOffset = 1200}},
        {"trailing bytes", {.trailingBytes = 2}},
        {"colours used 0", {.coloursUsed = 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeBmp(BmpBytes(image, c.layout), "x.bmp"), image) << c.name;
    }
}

TEST(BmpFile, ShortPaletteLeavesTheMissingEntriesBlack) {
    IndexedImage image = testing::RandomImage(4, 2, 3, 16);
    IndexedImage read = DecodeBmp(BmpBytes(image, {.coloursUsed = 16}), "x.bmp");
    EXPECT_EQ(read.pixels, image.pixels);
    // Sixteen entries of four bytes fill the first 64 bytes of the palette; the remaining 960 have
    // to be zero.
    EXPECT_TRUE(std::equal(read.palette.begin(), read.palette.begin() + 64, image.palette.begin()));
    EXPECT_TRUE(std::all_of(read.palette.begin() + 64, read.palette.end(), [](auto b) { return b == 0; }));
}

TEST(BmpFile, RefusesWhatItCannotRead) {
    IndexedImage image = testing::MakeImage(4, 4, 3);
    std::vector<std::uint8_t> good = BmpBytes(image);
    // Overwrites bytes in a copy and leaves its length alone, so a patch has to lie within the
    // 1094 bytes of the 4 x 4 picture.
    auto with = [&](std::size_t at, std::vector<std::uint8_t> patch) {
        std::vector<std::uint8_t> b = good;
        std::copy(patch.begin(), patch.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    const std::string beyond = "Read beyond end of file";
    // Numbers are patched in little-endian: {0x2C, 1} at 46 is 44 + 256 = 300 colours, and {0,
    // 0x10} at 10 is an offset of 4096, beyond the 1094 bytes there are. The size limits have to
    // be checked before the data is looked for: 65532 x 65535 is allowed side by side but exceeds
    // 256 MiB, and that text is expected rather than the one for missing bytes.
    const Case cases[] = {
        {"no signature", with(0, {'P', 'K'}), "Not a BMP file: the \"BM\" signature is missing"},
        {"4 bits", BmpBytes(image, {.bitsPerPixel = 4}), "Not a 256-colour BMP: it has 4 bits per pixel"},
        {"24 bits", BmpBytes(image, {.bitsPerPixel = 24}), "Not a 256-colour BMP: it has 24 bits per pixel"},
        {"RLE", BmpBytes(image, {.compression = 1}),
         "Compressed BMP files are not supported (compression type 1)"},
        {"OS/2 header", with(14, {12, 0, 0, 0}),
         "Unsupported BMP header of 12 bytes (a Windows BMP has 40, 52, 56, 108 or 124)"},
        {"too wide", with(18, {0xFD, 0xFF, 0, 0}), "The BMP is too large: 65533 x 4 (at most 65532 x 65535)"},
        {"too high", with(22, {0, 0, 1, 0}), "The BMP is too large: 4 x 65536 (at most 65532 x 65535)"},
        {"over 256 MiB", with(18, {0xFC, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0}),
         "The BMP is too large: its pixels take more than 256 MiB"},
        {"no pixels", with(18, {0, 0, 0, 0}), "The BMP has no pixels (0 x 4)"},
        {"300 colours", with(46, {0x2C, 1, 0, 0}), "The BMP palette has 300 colours (an 8-bit BMP has at most 256)"},
        {"cut in the head", std::vector<std::uint8_t>(good.begin(), good.begin() + 30), beyond},
        {"cut in the palette", std::vector<std::uint8_t>(good.begin(), good.begin() + 500), beyond},
        {"cut in the pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 1), beyond},
        {"rows past the end", with(22, {5, 0, 0, 0}), beyond},
        {"pixel offset past the end", with(10, {0, 0x10, 0, 0}), beyond},
        {"empty file", {}, beyond},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FailureText([&] { DecodeBmp(c.bytes, "f.bmp"); }), c.text) << c.name;
    }
}

TEST(BmpFile, FilesWrittenByImageMagick) {
    // A red-to-blue gradient, 5 x 30, top row red, written with a 40- and a 124-byte header.
    IndexedImage bmp3 = ReadBmpFrame(kData + "/imagemagick-bmp3.bmp");
    IndexedImage v5 = ReadBmpFrame(kData + "/imagemagick-v5.bmp");
    ASSERT_EQ(bmp3.width, 5);
    ASSERT_EQ(bmp3.height, 30);
    EXPECT_EQ(v5, bmp3);
    auto rgb = [&](int x, int y) {
        // A palette entry is stored as blue, green, red and a fourth byte, so the order is turned
        // round here.
        const std::uint8_t* e = &bmp3.palette[4u * bmp3.at(x, y)];
        return std::array<int, 3>{e[2], e[1], e[0]};
    };
    EXPECT_EQ(rgb(0, 0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgb(4, 29), (std::array<int, 3>{0, 0, 255}));
    // The gradient runs downwards, so the five pixels of a row must share one index; leftover
    // padding or a wrong stride would break this.
    for (int y = 0; y < 30; ++y)
        for (int x = 1; x < 5; ++x) ASSERT_EQ(bmp3.at(x, y), bmp3.at(0, y));
}

TEST(BmpFile, FileWrittenByPil) {
    IndexedImage image = ReadBmpFrame(kData + "/pil-8bit.bmp");
    ASSERT_EQ(image.width, 5);
    ASSERT_EQ(image.height, 3);
    // Five pixels are stored as 8 bytes a row; without the padding, 9 is at (1, 0), 255 at (0, 1)
    // and 200 at (4, 2).
    EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{0, 9, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 200}));
    // The sample's palette follows a formula with three different channels, so swapped ones show
    // up: entry 200 is blue 100, green 55, red 200.
    for (int i : {0, 9, 200, 255}) {
        EXPECT_EQ(image.palette[4 * i + 0], i / 2) << i;
        EXPECT_EQ(image.palette[4 * i + 1], 255 - i) << i;
        EXPECT_EQ(image.palette[4 * i + 2], i) << i;
    }
}

TEST(BmpFile, FilesOfOtherKindsWrittenByImageMagickAreRefused) {
    EXPECT_EQ(FailureText([] { ReadBmpFrame(kData + "/imagemagick-rle.bmp"); }),
              "Compressed BMP files are not supported (compression type 1)");
    EXPECT_EQ(FailureText([] { ReadBmpFrame(kData + "/imagemagick-24bit.bmp"); }),
              "Not a 256-colour BMP: it has 24 bits per pixel");
}

TEST(BmpFile, FailuresNameTheFile) {
    TempDir dir;
    // The signature is right but the file ends after four bytes, so the failure comes from the
    // missing head.
    auto path = dir.Write("bad.bmp", {'B', 'M', 1, 2});
    try {
        ReadBmpFrame(path);
        FAIL() << "no failure";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "Read beyond end of file");
        EXPECT_EQ(e.detail(), path.string());
    }
}

TEST(BmpFile, IoFailuresCarryTheToolsTexts) {
    TempDir dir;
    EXPECT_EQ(FailureText([&] { ReadBmpFrame(dir / "missing.bmp"); }), "File not found");
    EXPECT_EQ(FailureText([&] { ReadBmpFrame(dir / "no-folder" / "a.bmp"); }), "File not found");
    std::filesystem::create_directory(dir / "folder.bmp");
    EXPECT_EQ(FailureText([&] { ReadBmpFrame(dir / "folder.bmp"); }), "File access denied");
#ifndef _WIN32  // Windows has no file that its owner may not read
    // Root can read a file whatever its permission bits, so this case would not fail for it.
    if (::geteuid() != 0) {
        auto locked = dir.Write("locked.bmp", BmpBytes(testing::MakeImage(2, 2)));
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        EXPECT_EQ(FailureText([&] { ReadBmpFrame(locked); }), "File access denied");
    }
#endif
}

TEST(BmpFile, ReadOnlyFrameReadsFine) {
    TempDir dir;
    IndexedImage image = testing::RandomImage(6, 3, 9);
    auto path = dir.Write("ro.bmp", BmpBytes(image));
    using std::filesystem::perms;
    // With no write bit left, opening the frame for reading and writing would be refused to an
    // ordinary user.
    std::filesystem::permissions(path, perms::owner_read | perms::group_read | perms::others_read);
    EXPECT_EQ(ReadBmpFrame(path), image);
}

TEST(BmpFile, FrameFilesAreReadUpToTheirLastRow) {
    TempDir dir;
    IndexedImage image = testing::RandomImage(13, 6, 5);
    auto trailing = dir.Write("trailing.bmp", BmpBytes(image, {.headerSize = 108, .trailingBytes = 100000}));
    EXPECT_EQ(ReadBmpFrame(trailing), image);
    auto gap = dir.Write("gap.bmp", BmpBytes(image, {.pixelOffset = 5000, .topDown = true}));
    EXPECT_EQ(ReadBmpFrame(gap), image);
    std::vector<std::uint8_t> cut = BmpBytes(image);
    // Thirteen pixels pad to 16 bytes, so the byte removed is padding, not a pixel; a last row
    // without its full padding is still refused.
    cut.pop_back();
    EXPECT_EQ(FailureText([&] { ReadBmpFrame(dir.Write("cut.bmp", cut)); }), "Read beyond end of file");
}

TEST(BmpFile, HeadOnlyReads) {
    TempDir dir;
    IndexedImage image = testing::RandomImage(450, 3, 1);
    std::vector<std::uint8_t> bytes = BmpBytes(image, {.headerSize = 124, .topDown = true});
    // Cut after the palette: the size and palette reads need no pixels.
    bytes.resize(14 + 124 + 1024);
    auto path = dir.Write("head.bmp", bytes);
    FrameSize size = ReadBmpSize(path);
    EXPECT_EQ(size.width, 450u);
    // The picture is stored top-down, which a BMP marks with a negative height; the size read has
    // to give the plain 3.
    EXPECT_EQ(size.height, 3u);
    EXPECT_EQ(ReadBmpPalette(path), image.palette);
    // The same file fails once pixels are wanted, which shows that the two reads above did not
    // depend on them.
    EXPECT_EQ(FailureText([&] { ReadBmpFrame(path); }), "Read beyond end of file");
    auto tiny = dir.Write("tiny.bmp", {'B', 'M', 0, 0, 0, 0});
    EXPECT_EQ(FailureText([&] { ReadBmpSize(tiny); }), "Read beyond end of file");
}

}  // namespace
}  // namespace spriteloom::imaging
