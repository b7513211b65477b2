// Files that hold many frames (.aseprite files, sprite sheets) as the frame readers share them:
// read and parsed once while they are held, read again as soon as they change, and never held
// in numbers.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "imaging/FrameBytes.h"
#include "imaging/FrameFile.h"
#include "imaging/FrameFileContainers.h"
#include "imaging/FrameReference.h"
#include "imaging/SpriteSheet.h"
#include "model/ToolError.h"
#include "support/AsepriteWriter.h"
#include "support/PngBuilder.h"
#include "support/TempDir.h"

namespace spriteloom::imaging {
namespace {

using testing::TempDir;

// An indexed .aseprite file of 4 x 4 frames, frame f filled with index `first + f`; every file
// of `frames` frames has the same size, whatever it shows.
std::vector<std::uint8_t> Aseprite(std::uint8_t first, int frames = 2) {
    testing::AseDocument d;
    d.depth = 8;
    for (int i = 0; i < 16; ++i) d.palette.push_back({static_cast<std::uint8_t>(16 * i), 0, 0, 255});
    d.layers = {{"body"}};
    for (int f = 0; f < frames; ++f) {
        testing::AseCel cel;
        cel.type = 0;
        cel.width = cel.height = 4;
        cel.pixels.assign(16, static_cast<std::uint8_t>(first + f));
        d.frames.push_back({cel});
    }
    return testing::AsepriteBytes(d);
}

// A sheet picture of two 4 x 4 frames side by side, filled with `left` and `right`.
std::vector<std::uint8_t> SheetPicture(std::uint8_t left, std::uint8_t right) {
    IndexedImage sheet(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) sheet.at(x, y) = x < 4 ? left : right;
    for (int i = 0; i < 16; ++i) sheet.palette[4 * i + 2] = static_cast<std::uint8_t>(16 * i);
    return testing::IndexedPngBytes(sheet);
}

// Its JSON; `second` is where the second frame is cut from (4 or 0: the same length of text).
std::string SheetJson(int second = 4) {
    return "{\"frames\": [{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}}, {\"frame\": {\"x\": " +
           std::to_string(second) + ", \"y\": 0, \"w\": 4, \"h\": 4}}], \"meta\": {\"image\": \"sheet.png\"}}";
}

std::uint8_t PixelOf(const std::filesystem::path& frame) {
    const FramePicture picture = ReadFramePicture(frame);
    EXPECT_FALSE(picture.trueColour);
    return picture.indexed.pixels.at(5);
}

// Rewrites a file in place with bytes of the same length and a later time, as an editor that
// saves over it might.
void Rewrite(const TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto before = std::filesystem::last_write_time(dir / name);
    dir.Write(name, bytes);
    std::filesystem::last_write_time(dir / name, before + std::chrono::seconds(2));
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(FrameContainers, AFileChangedSinceItWasReadIsReadAgain) {
    struct Case {
        const char* what;
        const char* container;
        std::function<void(const TempDir&)> change;
        std::uint8_t before, after;  // frame 2's pixel
    };
    const std::vector<Case> cases = {
        {"the .aseprite file", "walk.aseprite", [](const TempDir& d) { Rewrite(d, "walk.aseprite", Aseprite(7)); }, 2, 8},
        {"the sheet's JSON", "sheet.json", [](const TempDir& d) { Rewrite(d, "sheet.json", Bytes(SheetJson(0))); }, 4, 3},
        {"the sheet's picture", "sheet.json", [](const TempDir& d) { Rewrite(d, "sheet.png", SheetPicture(5, 9)); }, 4, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Write("walk.aseprite", Aseprite(1));
        dir.Write("sheet.png", SheetPicture(3, 4));
        dir.WriteText("sheet.json", SheetJson());
        const std::filesystem::path frame = FrameReferencePath(dir / c.container, 2);
        EXPECT_EQ(PixelOf(frame), c.before);
        // Held and unchanged: not read again.
        const std::uint64_t reads = FrameContainerReads();
        EXPECT_EQ(PixelOf(frame), c.before);
        EXPECT_EQ(FrameContainerReads(), reads);
        c.change(dir);
        EXPECT_EQ(PixelOf(frame), c.after);
        // The compile's way: the bytes of the file, then the frame decoded from them.
        PageBuffer buffer;
        const IndexedImage image = DecodeFrameImage(ReadFrameFile(frame, buffer), frame.string(), ColourMapping{});
        EXPECT_EQ(image.pixels.at(5), c.after);
    }
}

TEST(FrameContainers, AThreadHoldsOnlyTheLastTwoItOpened) {
    TempDir dir;
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 3; ++i) files.push_back(dir.Write("f" + std::to_string(i) + ".aseprite", Aseprite(1)));
    const std::weak_ptr<const FrameContainer> first = OpenFrameContainer(files[0]);
    const std::weak_ptr<const FrameContainer> second = OpenFrameContainer(files[1]);
    EXPECT_FALSE(first.expired());
    // The first used again is the latest: the second goes when a third is opened.
    const std::uint64_t reads = FrameContainerReads();
    EXPECT_EQ(OpenFrameContainer(files[0]), first.lock());
    EXPECT_EQ(FrameContainerReads(), reads);
    OpenFrameContainer(files[2]);
    EXPECT_FALSE(first.expired());
    EXPECT_TRUE(second.expired());
    // What a thread held goes with it.
    std::weak_ptr<const FrameContainer> other;
    std::thread([&] { other = OpenFrameContainer(files[1]); }).join();
    EXPECT_TRUE(other.expired());
}

TEST(FrameContainers, ThreadsOpeningOneFileTogetherReadItOnce) {
    TempDir dir;
    const std::filesystem::path file = dir.Write("walk.aseprite", Aseprite(1, 50));
    const std::uint64_t reads = FrameContainerReads();
    constexpr int kThreads = 6;
    // Each thread holds it until all have it (a mutex and a condition: std::latch waits on
    // atomics, which lose wake-ups where there is no futex).
    std::mutex lock;
    std::condition_variable all;
    int opened = 0;
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<const FrameContainer>> seen(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            seen[t] = OpenFrameContainer(file);
            std::unique_lock<std::mutex> hold(lock);
            if (++opened == kThreads) all.notify_all();
            all.wait(hold, [&] { return opened == kThreads; });
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(FrameContainerReads(), reads + 1);
    for (const auto& s : seen) EXPECT_EQ(s, seen.front());
}

TEST(FrameContainers, AFileRefusedIsNotKept) {
    TempDir dir;
    std::vector<std::uint8_t> cut = Aseprite(1);
    cut.resize(cut.size() - 3);
    dir.Write("walk.aseprite", cut);
    const std::filesystem::path frame = FrameReferencePath(dir / "walk.aseprite", 1);
    for (int i = 0; i < 2; ++i) {
        try {
            ReadFrameHead(frame);
            ADD_FAILURE() << "a file cut short was read";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.detail(), (dir / "walk.aseprite").string());
        }
    }
    dir.Write("walk.aseprite", Aseprite(1));
    EXPECT_EQ(ReadFrameHead(frame).width, 4u);
    EXPECT_EQ(PixelOf(frame), 1);
}

TEST(FrameContainers, AFileLargerThanTheLimitIsRefusedAsSuchNotReadInPart) {
    // A valid file with room after it (sparse): not read up to the limit and then refused as
    // cut short.
    TempDir dir;
    for (const char* name : {"walk.aseprite", "sheet.json"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = dir.Write(name, Aseprite(1));
        std::error_code ec;
        std::filesystem::resize_file(file, (std::uint64_t{1025} << 20) + 1, ec);
        if (ec) GTEST_SKIP() << "no file of that size here: " << ec.message();
        try {
            ReadFrameHead(FrameReferencePath(file, 1));
            ADD_FAILURE() << "read";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), "The file is larger than 1025 MiB, more than a file of frames may be");
            EXPECT_EQ(e.detail(), file.string());
        }
    }
}

}  // namespace
}  // namespace spriteloom::imaging
