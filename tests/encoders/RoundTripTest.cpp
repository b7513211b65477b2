// Frames encoded as type 0 and type 1 and read back with the frame decoder: the stored area
// must be exactly the prepared picture's opaque box, and type-1 records must be in the
// canonical form the game's own tools write.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoders/ConverFileBMPtoPCX0.h"
#include "encoders/ConverFileBMPtoPCX1.h"
#include "encoders/FindOpaqueBounds.h"
#include "encoders/FrameDecoder.h"
#include "encoders/FrameRecordHead.h"
#include "support/RecordBytes.h"
#include "support/BmpBuilder.h"

namespace spriteloom::encoders {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Get32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16) | static_cast<std::uint32_t>(at[3]) << 24;
}

// Checks what the decoder lets pass: entry 0 points just past the table; rows follow each
// other back to back and the last ends at dataSize; runs hold indices 0 to 7 only and raw
// segments indices 8 and up only; a run is split only after 254 pixels and a raw stretch only
// after 255, and a raw segment is never followed by another unless it is full.
::testing::AssertionResult IsCanonicalType1(const Bytes& record) {
    const FrameRecordHead head = ReadHead(record.data());
    const std::uint8_t* data = record.data() + 32;
    if (record.size() != 32u + head.dataSize) return ::testing::AssertionFailure() << "record size";
    for (std::uint32_t k = 0; k < head.height; ++k) {
        std::uint32_t at = Get32(data + 4 * k);
        const std::uint32_t end = k + 1 < head.height ? Get32(data + 4 * (k + 1)) : head.dataSize;
        if (k == 0 && at != 4 * head.height) return ::testing::AssertionFailure() << "entry 0 is " << at;
        std::uint32_t covered = 0;
        int previous = -1;           // index of the previous run, 255 after a raw segment
        std::uint32_t previousN = 0;
        while (at < end) {
            const std::uint8_t kind = data[at];
            const std::uint32_t n = data[at + 1] + 1u;
            const std::string where = "row " + std::to_string(k) + " byte " + std::to_string(at);
            if (kind == 255) {
                for (std::uint32_t i = 0; i < n; ++i)
                    if (data[at + 2 + i] < 8) return ::testing::AssertionFailure() << where << ": low index in raw";
                if (previous == 255 && previousN != 255)
                    return ::testing::AssertionFailure() << where << ": raw after a short raw segment";
                at += 2 + n;
            } else {
                if (kind >= 8) return ::testing::AssertionFailure() << where << ": run of index " << int{kind};
                if (n > 254) return ::testing::AssertionFailure() << where << ": run of " << n;
                if (previous == kind && previousN != 254)
                    return ::testing::AssertionFailure() << where << ": run split before 254";
                at += 2;
            }
            previous = kind;
            previousN = n;
            covered += n;
        }
        if (at != end) return ::testing::AssertionFailure() << "row " << k << " ends at " << at << ", not " << end;
        if (covered != head.width) return ::testing::AssertionFailure() << "row " << k << " covers " << covered;
    }
    return ::testing::AssertionSuccess();
}

imaging::IndexedImage Box(const imaging::IndexedImage& picture, const OpaqueBounds& b) {
    imaging::IndexedImage box(b.right - b.left, b.bottom - b.top);
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) box.at(x, y) = picture.at(b.left + x, b.top + y);
    return box;
}

struct Picture {
    std::string name;
    imaging::IndexedImage image;
};

std::vector<Picture> Pictures() {
    std::vector<Picture> pictures;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        const int w = 3 + static_cast<int>(seed * 71 % 300), h = 2 + static_cast<int>(seed * 37 % 90);
        pictures.push_back({"noise " + std::to_string(seed), testing::RandomImage(w, h, seed)});
        pictures.push_back({"low-index noise " + std::to_string(seed), testing::RandomImage(w, h, seed, 12)});
        pictures.push_back({"creature " + std::to_string(seed), testing::CreatureLikeImage(w + 40, h + 30, seed)});
    }
    // Long runs and raw stretches across chunk limits.
    imaging::IndexedImage stripes(700, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 700; ++x) stripes.at(x, y) = static_cast<std::uint8_t>((x / (200 + 30 * y)) % 2 ? 9 + x % 200 : y % 8);
    pictures.push_back({"stripes", stripes});
    pictures.push_back({"creature 450 x 400", testing::CreatureLikeImage(450, 400, 9)});
    pictures.push_back({"empty", imaging::IndexedImage(40, 30)});
    return pictures;
}

struct OptionCase {
    const char* name;
    bool shadow, border, marked, fixedSize;
    int fixedWidth, fixedHeight;  // relative to the picture: added to its size
    std::int32_t offsetX, offsetY;
};

TEST(RoundTrip, Type1StoredAreaIsThePreparedPicturesBox) {
    const OptionCase options[] = {
        {"no passes", false, false, false, false, 0, 0, 0, 0},
        {"shadow", true, false, false, false, 0, 0, 0, 0},
        {"border on a marked frame", false, true, true, false, 0, 0, 0, 0},
        {"shadow and border, offsets", true, true, true, false, 0, 0, -175, 12},
        {"fixed size smaller", false, false, false, true, -2, -2, 0, 0},
        {"fixed size larger", true, false, false, true, 5, 3, 0, 0},
    };
    for (const auto& picture : Pictures()) {
        for (const auto& o : options) {
            FrameOptions opts;
            opts.shadow = o.shadow;
            opts.lightBorder = o.border;
            opts.marked = o.marked;
            opts.fixedSize = o.fixedSize;
            opts.fixedWidth = picture.image.width + o.fixedWidth;
            opts.fixedHeight = picture.image.height + o.fixedHeight;
            opts.offsetX = o.offsetX;
            opts.offsetY = o.offsetY;
            opts.firstFrameWidth = static_cast<std::uint16_t>(picture.image.width);
            opts.firstFrameHeight = static_cast<std::uint16_t>(picture.image.height);
            const std::string name = picture.name + ", " + o.name;

            const imaging::IndexedImage prepared = PrepareType1Frame(picture.image, opts);
            OpaqueBounds box = FindOpaqueBounds(prepared);
            // A fixed size larger than the picture pads it; the box's transparent row below the
            // figure would then lie past the canvas (the picture's own size), and is left out.
            if (o.fixedHeight > 0 && box.bottom == picture.image.height + 1) box.bottom -= 1;
            const Bytes record = ConverFileBMPtoPCX1(picture.image, opts);
            ASSERT_TRUE(IsCanonicalType1(record)) << name;
            DecodedFrame decoded = DecodeFrameRecord(record);
            EXPECT_EQ(decoded.head, (FrameRecordHead{decoded.head.dataSize, 1, opts.firstFrameWidth,
                                                     opts.firstFrameHeight,
                                                     static_cast<std::uint32_t>(box.right - box.left),
                                                     static_cast<std::uint32_t>(box.bottom - box.top),
                                                     box.left - o.offsetX, box.top - o.offsetY}))
                << name;
            EXPECT_EQ(decoded.stored.pixels, Box(prepared, box).pixels) << name;
            if (o.offsetX == 0 && o.offsetY == 0 && !o.fixedSize) {
                // Everything outside the box is transparent, so the canvas is the picture.
                EXPECT_EQ(CanvasOf(decoded).pixels, prepared.pixels) << name;
            }
        }
    }
}

TEST(RoundTrip, Type0TilesComeBackUnchanged) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const imaging::IndexedImage tile = testing::RandomImage(32, 32, seed, seed % 2 ? 256 : 8);
        const Bytes record = ConverFileBMPtoPCX0(tile, {});
        const DecodedFrame decoded = DecodeFrameRecord(record);
        EXPECT_EQ(decoded.head, (FrameRecordHead{1024, 0, 32, 32, 32, 32, 0, 0})) << seed;
        EXPECT_EQ(decoded.stored.pixels, tile.pixels) << seed;
        EXPECT_EQ(CanvasOf(decoded).pixels, tile.pixels) << seed;
    }
}

}  // namespace
}  // namespace spriteloom::encoders
