#include "imaging/FrameBytes.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>

#include "imaging/BmpFile.h"
#include "imaging/FrameFile.h"
#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/PngBuilder.h"
#include "support/TempDir.h"

namespace spriteloom::imaging {
namespace {

using testing::TempDir;

// One buffer and one picture for frame after frame, as a thread of a compile uses them: each
// frame comes out as a fresh read and decode would give it, whatever the one before it was.
TEST(FrameBytes, OneBufferAndOnePictureServeFrameAfterFrame) {
    TempDir dir;
    IndexedImage shortPalette = testing::RandomImage(9, 4, 3);
    std::fill(shortPalette.palette.begin() + 16 * 4, shortPalette.palette.end(), 0);
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> frames = {
        {"large.bmp", EncodeBmp(testing::CreatureLikeImage(1200, 1000, 1))},  // more than one first read
        {"small.bmp", EncodeBmp(testing::RandomImage(7, 5, 2))},
        {"short-palette.bmp", testing::BmpBytes(shortPalette, {.coloursUsed = 16})},
        {"top-down.bmp", testing::BmpBytes(testing::RandomImage(33, 20, 4), {.topDown = true})},
        {"trailing.bmp", testing::BmpBytes(testing::RandomImage(12, 12, 5), {.trailingBytes = 3000})},
        {"again-large.bmp", EncodeBmp(testing::CreatureLikeImage(1200, 1000, 6))},
        {"true-colour.bmp", testing::TrueColourBmpBytes(testing::InTrueColour(testing::CreatureLikeImage(700, 600, 7)), 24)},
        {"indexed.png", testing::IndexedPngBytes(testing::RandomImage(30, 20, 8))},
        {"after-true-colour.bmp", EncodeBmp(testing::RandomImage(40, 30, 9))},
    };
    PageBuffer buffer;
    IndexedImage picture = testing::RandomImage(50, 50, 9);  // a palette of its own, to be replaced
    ColourMapping mapping;  // the true-colour frame drawn in this palette
    mapping.palette = testing::CreatureLikeImage(700, 600, 7).palette;
    for (const auto& [name, bytes] : frames) {
        SCOPED_TRACE(name);
        const auto path = dir.Write(name, bytes);
        const std::span<const std::uint8_t> read = ReadFrameFile(path, buffer);
        EXPECT_EQ(std::vector<std::uint8_t>(read.begin(), read.end()), bytes) << "the whole file";
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(read.data()) % PageBuffer::kPage, 0u);
        DecodeFrameImage(read, path.string(), mapping, nullptr, picture);
        EXPECT_EQ(picture, DecodeFrameImage(bytes, path.string(), mapping));
    }
}

// A huge file named as a frame costs what its head says the picture needs, not its size.
TEST(FrameBytes, AHugeFileIsReadOnlyAsFarAsItsHeadSays) {
    TempDir dir;
    const IndexedImage image = testing::RandomImage(10, 10, 1);
    const auto path = dir.Write("huge.bmp", EncodeBmp(image));
    std::filesystem::resize_file(path, std::uintmax_t{600} << 20);  // a hole, no disk taken
    PageBuffer buffer;
    const std::span<const std::uint8_t> read = ReadFrameFile(path, buffer);
    EXPECT_LE(read.size(), std::size_t{1} << 20);
    EXPECT_LE(buffer.capacity(), std::size_t{2} << 20);
    EXPECT_EQ(DecodeBmp(read, path.string()), image);
}

TEST(FrameBytes, WhatIsNoFrameFileIsRefusedWithThePath) {
    TempDir dir;
    std::vector<std::uint8_t> bytes = EncodeBmp(testing::RandomImage(8, 8, 1));
    bytes.pop_back();
    const auto cut = dir.Write("cut.bmp", bytes);
    const auto text = dir.WriteText("text.bmp", "not a picture");
    std::vector<std::pair<std::filesystem::path, std::string>> cases = {
        {dir / "missing.bmp", "File not found"},
        {cut, "Read beyond end of file"},
        {text, "Not a BMP file: the \"BM\" signature is missing"},
    };
#ifndef _WIN32
    // A FIFO (Linux's own).
    const auto fifo = dir / "pipe.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({fifo, "File access denied"});
#endif
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path.string());
        try {
            PageBuffer buffer;
            DecodeBmp(ReadFrameFile(path, buffer), path.string());
            ADD_FAILURE() << "no failure";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), message);
            EXPECT_EQ(e.detail(), path.string());
        }
    }
}

}  // namespace
}  // namespace spriteloom::imaging
