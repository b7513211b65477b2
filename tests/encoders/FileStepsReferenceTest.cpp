// The record bytes against a deliberately plain coder that works on the frame's BMP bytes the
// way the file-based steps do: rows found from the end of the file, the opaque-bounds scan
// reading forward from offset 1078 with rows counted from the top, the crop through the file's
// rows bottom first, a 32-bit running row offset for type 1 and a 16-bit one for types 2 and 3,
// the offset table built from the running offsets plus the table's own size, and the head
// filled in last. It shares no code with the encoders; the production path is the BMP decoder
// followed by the encoder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "encoders/ConverFileBMPtoPCX1.h"
#include "encoders/ConverFileBMPtoPCX2.h"
#include "encoders/ConverFileBMPtoPCX3.h"
#include "encoders/FrameOptions.h"
#include "imaging/BmpFile.h"
#include "support/RecordBytes.h"
#include "support/BmpBuilder.h"

namespace spriteloom::encoders {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Append32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Append16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

std::uint16_t Stride(std::uint32_t w) {
    return static_cast<std::uint16_t>(w % 4 == 0 ? w : (w / 4) * 4 + 4);
}

struct FileFrame {
    Bytes file;
    std::uint32_t W = 0, H = 0;  // from the head at offsets 18 and 22
};

FileFrame Load(const Bytes& file) { return {file, Get32(file, 18), Get32(file, 22)}; }

// The fixed-size crop on the file: keep the last h1 rows of the file (the top of the picture),
// each cut to the first S1 bytes of its source row. Only for sizes within the picture.
FileFrame Crop(const FileFrame& in, std::uint32_t w1, std::uint32_t h1) {
    const auto h0 = static_cast<std::uint16_t>(in.H);
    const std::uint16_t s0 = Stride(in.W), s1 = Stride(w1);
    Bytes out(in.file.begin(), in.file.begin() + 1078);
    Put32(out, 18, w1);
    Put32(out, 22, h1);
    std::size_t at = 1078;
    for (std::uint32_t i = 1; i <= h0; ++i) {
        if (i > h0 - h1) out.insert(out.end(), in.file.begin() + static_cast<std::ptrdiff_t>(at),
                                    in.file.begin() + static_cast<std::ptrdiff_t>(at + s1));
        at += s0;
    }
    return {out, w1, h1};
}

struct Bounds {
    std::int32_t left, top, right, bottom;
};

Bounds ScanBounds(const FileFrame& f) {
    const std::uint32_t W = f.W, H = f.H;
    const std::uint32_t S = W % 4 == 0 ? W : (W / 4) * 4 + 4;
    std::int32_t top = static_cast<std::int32_t>(H), left = 0, R = -1, L = -1;
    bool seen = false;
    for (std::uint32_t y = 0; y < H; ++y) {
        const std::size_t rowAt = 1078 + static_cast<std::size_t>(S) * (H - 1 - y);
        auto px = [&](std::uint32_t x) { return f.file[rowAt + x]; };
        std::uint32_t first = 0;
        while (first < W && px(first) == 0) ++first;
        std::uint32_t last = W - 1;
        while (px(last) == 0 && last > 0) --last;
        const bool opaque = first < W;
        if (opaque) {
            if (!seen) {
                top = static_cast<std::int32_t>(y);
                left = static_cast<std::int32_t>(first);
                seen = true;
            } else if (static_cast<std::int32_t>(first) < left) {
                left = static_cast<std::int32_t>(first);
            }
            L = static_cast<std::int32_t>(y);
        }
        if (last >= 1 && static_cast<std::int32_t>(last) > R) R = static_cast<std::int32_t>(last);
    }
    Bounds b;
    b.left = left;
    b.top = top;
    b.right = R >= 0 ? R + 1 : static_cast<std::int32_t>(W);
    b.bottom = seen ? std::min(static_cast<std::int32_t>(H), L + 2) : static_cast<std::int32_t>(H);
    return b;
}

// Stored row y (0 at the top): the S bytes at file size - S * (y + 1).
Bytes ReadRow(const FileFrame& f, std::int32_t y) {
    const std::size_t S = Stride(f.W);
    const std::size_t at = f.file.size() - S * static_cast<std::size_t>(y + 1);
    return Bytes(f.file.begin() + static_cast<std::ptrdiff_t>(at), f.file.begin() + static_cast<std::ptrdiff_t>(at + S));
}

struct RunValues {
    std::uint32_t fullW = 0, fullH = 0;  // type 1: FirstFrameSize
    std::int32_t X = 0, Y = 0;
};

Bytes Head(std::uint32_t dataSize, std::uint32_t type, std::uint32_t fw, std::uint32_t fh, std::uint32_t w,
           std::uint32_t h, std::int32_t lm, std::int32_t tm) {
    Bytes head;
    for (std::uint32_t v : {dataSize, type, fw, fh, w, h, static_cast<std::uint32_t>(lm), static_cast<std::uint32_t>(tm)})
        Append32(head, v);
    return head;
}

// The work files' assembly: head, the running offsets each plus the table's size, the data.
Bytes Assemble(const Bytes& head, const Bytes& offs1, std::size_t entryWidth, const Bytes& data) {
    Bytes record = head;
    const std::uint32_t tableSize = static_cast<std::uint32_t>(offs1.size());
    for (std::size_t i = 0; i < offs1.size(); i += entryWidth) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < entryWidth; ++k) v |= static_cast<std::uint32_t>(offs1[i + k]) << (8 * k);
        v += tableSize;
        for (std::size_t k = 0; k < entryWidth; ++k) record.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    record.insert(record.end(), data.begin(), data.end());
    return record;
}

Bytes ReferenceType1(const FileFrame& f, const RunValues& run) {
    Bounds b = ScanBounds(f);
    // One change from the file-based steps: the transparent row that the box takes in below
    // the figure is not stored where it would lie just past the canvas, so that the record
    // stays on its canvas (the game draws a record reaching past it beyond its surface).
    if (b.bottom == static_cast<std::int32_t>(run.fullH) + 1 && b.top < b.bottom - 1) {
        const Bytes last = ReadRow(f, b.bottom - 1);
        if (std::all_of(last.begin(), last.begin() + f.W, [](std::uint8_t v) { return v == 0; })) --b.bottom;
    }
    Bytes file, offs1;
    std::uint32_t running = 0;
    for (std::int32_t y = b.top; y < b.bottom; ++y) {
        const Bytes buf = ReadRow(f, y);
        Append32(offs1, running);
        Bytes seg;
        std::int32_t x = b.left;
        while (x < b.right) {
            const std::uint8_t k = buf[static_cast<std::size_t>(x)];
            if (k < 8) {
                std::int32_t n = 0;
                while (x + n < b.right && buf[static_cast<std::size_t>(x + n)] == k) ++n;
                x += n;
                while (n > 254) {
                    seg.push_back(k);
                    seg.push_back(253);
                    n -= 254;
                }
                seg.push_back(k);
                seg.push_back(static_cast<std::uint8_t>(n - 1));
            }
            if (x < b.right && buf[static_cast<std::size_t>(x)] >= 8) {
                Bytes gathered;
                while (x < b.right && buf[static_cast<std::size_t>(x)] >= 8) {
                    gathered.push_back(buf[static_cast<std::size_t>(x)]);
                    ++x;
                    if (gathered.size() == 255) {
                        seg.push_back(255);
                        seg.push_back(254);
                        seg.insert(seg.end(), gathered.begin(), gathered.end());
                        gathered.clear();
                    }
                }
                if (!gathered.empty()) {
                    seg.push_back(255);
                    seg.push_back(static_cast<std::uint8_t>(gathered.size() - 1));
                    seg.insert(seg.end(), gathered.begin(), gathered.end());
                }
            }
        }
        file.insert(file.end(), seg.begin(), seg.end());
        running += static_cast<std::uint32_t>(seg.size());
    }
    const auto dataSize = static_cast<std::uint32_t>(file.size() + offs1.size());
    const Bytes head = Head(dataSize, 1, run.fullW, run.fullH, static_cast<std::uint32_t>(b.right - b.left),
                            static_cast<std::uint32_t>(b.bottom - b.top), b.left - run.X, b.top - run.Y);
    return Assemble(head, offs1, 4, file);
}

// One pass after another while j < 32: runs of index 0, 1, ..., 6, each only if the pixel
// reached holds it, then a raw segment up to the next index 0.
Bytes ReferenceBlock2(const Bytes& buf, std::size_t first) {
    Bytes out;
    std::size_t j = 0, p = first;
    const std::size_t end = first + 32;
    while (j < 32) {
        for (std::uint8_t k = 0; k <= 6; ++k) {
            if (j < 32 && buf[p] == k) {
                std::size_t n = 0;
                while (p + n < end && buf[p + n] == k) ++n;
                out.push_back(static_cast<std::uint8_t>(k * 32 + n - 1));
                p += n;
                j += n;
            }
        }
        if (j < 32 && buf[p] != 0) {
            std::size_t n = 0;
            while (p + n < end && buf[p + n] != 0) ++n;
            out.push_back(static_cast<std::uint8_t>(0xE0 + n - 1));
            for (std::size_t i = 0; i < n; ++i) out.push_back(buf[p + i]);
            p += n;
            j += n;
        }
    }
    return out;
}

// Longest stretches in pixel order: one index from 0 to 6, or indices 7 and up.
Bytes ReferenceBlock3(const Bytes& buf, std::size_t first) {
    Bytes out;
    std::size_t p = first;
    const std::size_t end = first + 32;
    while (p < end) {
        const std::uint8_t k = buf[p];
        std::size_t n = 0;
        if (k <= 6) {
            while (p + n < end && buf[p + n] == k) ++n;
            out.push_back(static_cast<std::uint8_t>(k * 32 + n - 1));
        } else {
            while (p + n < end && buf[p + n] >= 7) ++n;
            out.push_back(static_cast<std::uint8_t>(0xE0 + n - 1));
            for (std::size_t i = 0; i < n; ++i) out.push_back(buf[p + i]);
        }
        p += n;
    }
    return out;
}

Bytes ReferenceBlocks(const FileFrame& f, const RunValues& run, std::uint32_t type) {
    const Bounds b = ScanBounds(f);
    Bytes file, offs1;
    std::uint16_t running = 0;
    Append16(offs1, running);
    for (std::int32_t y = b.top; y < b.bottom; ++y) {
        const Bytes buf = ReadRow(f, y);
        for (std::uint32_t first = 0; first < f.W; first += 32) {
            const Bytes block = type == 2 ? ReferenceBlock2(buf, first) : ReferenceBlock3(buf, first);
            file.insert(file.end(), block.begin(), block.end());
            running = static_cast<std::uint16_t>(running + block.size());
            Append16(offs1, running);
        }
    }
    const auto dataSize = static_cast<std::uint32_t>(file.size() + offs1.size());
    const Bytes head = Head(dataSize, type, f.W, f.H, f.W, static_cast<std::uint32_t>(b.bottom - b.top), 0 - run.X,
                            b.top - run.Y);
    return Assemble(head, offs1, 2, file);
}

// Pictures of many shapes: random with every index or with mostly low indices, runs of low
// indices, sparse, creature-like, wholly transparent, wholly opaque, single pixels, pixels only
// in column 0 (which give `right` no value), column 0 with one pixel further right, pixels only
// in the bottom row, and one pixel in the top row's last column.
struct Picture {
    std::string name;
    imaging::IndexedImage image;
};

std::vector<Picture> Pictures(const std::vector<int>& widths, const std::vector<int>& heights) {
    std::vector<Picture> out;
    std::uint32_t seed = 1;
    for (int w : widths) {
        for (int h : heights) {
            const std::string size = std::to_string(w) + " x " + std::to_string(h);
            ++seed;
            out.push_back({"noise " + size, testing::RandomImage(w, h, seed)});
            out.push_back({"indices below 8 " + size, testing::RandomImage(w, h, seed, 8)});
            imaging::IndexedImage lows = testing::RandomImage(w, h, seed + 1000, 10);
            for (auto& p : lows.pixels) p = p == 9 ? 200 : p;  // mostly 0 to 7, a few raw pixels
            out.push_back({"low-index heavy " + size, lows});
            // Runs of indices 0 to 3: each pixel repeats the one before it half the time.
            imaging::IndexedImage runs = testing::RandomImage(w, h, seed + 3000, 4);
            for (std::size_t i = 1; i < runs.pixels.size(); ++i)
                if (runs.pixels[i] % 2 == 0) runs.pixels[i] = runs.pixels[i - 1];
            out.push_back({"runs of low indices " + size, runs});
            imaging::IndexedImage sparse = testing::RandomImage(w, h, seed + 2000);
            for (auto& p : sparse.pixels) p = p < 12 ? p : 0;
            out.push_back({"sparse " + size, sparse});
            out.push_back({"creature " + size, testing::CreatureLikeImage(w, h, seed)});
            out.push_back({"transparent " + size, testing::MakeImage(w, h)});
            out.push_back({"opaque " + size, testing::MakeImage(w, h, 9)});
            imaging::IndexedImage single = testing::MakeImage(w, h);
            single.at(static_cast<int>(seed * 7 % static_cast<std::uint32_t>(w)),
                      static_cast<int>(seed * 3 % static_cast<std::uint32_t>(h))) = static_cast<std::uint8_t>(1 + seed % 9);
            out.push_back({"single pixel " + size, single});
            imaging::IndexedImage column0 = testing::MakeImage(w, h);
            for (int y = h / 3; y < h; y += 2) column0.at(0, y) = 7;
            out.push_back({"column 0 only " + size, column0});
            imaging::IndexedImage mixed = column0;
            if (w > 2) mixed.at(w / 2, h - 1) = 1;
            mixed.at(0, 0) = 3;
            out.push_back({"column 0 and one more " + size, mixed});
            imaging::IndexedImage bottom = testing::MakeImage(w, h);
            for (int x = 0; x < w; x += 3) bottom.at(x, h - 1) = 44;
            out.push_back({"bottom row only " + size, bottom});
            imaging::IndexedImage topRow = testing::MakeImage(w, h);
            topRow.at(w - 1, 0) = 8;
            out.push_back({"top row, last column " + size, topRow});
        }
    }
    return out;
}

Bytes FileOf(const imaging::IndexedImage& image) { return testing::BmpBytes(image); }

Bytes Produced(const Bytes& file, int type, const FrameOptions& options) {
    const imaging::IndexedImage frame = imaging::DecodeBmp(file, "frame.bmp");
    switch (type) {
        case 1: return ConverFileBMPtoPCX1(frame, options);
        case 2: return ConverFileBMPtoPCX2(frame, options);
        default: return ConverFileBMPtoPCX3(frame, options);
    }
}

// Where two records first differ, for the failure message.
std::string FirstDifference(const Bytes& actual, const Bytes& expected) {
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
           ", first difference at byte " + std::to_string(i);
}

std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

TEST(FileStepsReference, Type1RecordsAreByteForByteTheFileCoding) {
    struct Setting {
        const char* name;
        std::int32_t X, Y;
        int firstW, firstH;  // FirstFrameSize; 0: the picture's own
        int cutW, cutH;      // columns and rows the fixed size takes away; -1: no fixed size
    };
    const Setting settings[] = {
        {"plain", 0, 0, 0, 0, -1, -1},
        {"offsets and another first frame", -175, 12, 452, 400, -1, -1},
        {"fixed size", 3, -2, 0, 0, 1, 2},
        {"fixed size keeping the width", 0, 0, 90, 7, 0, 1},
    };
    // Widths 1 to 70 against a few heights, and a few widths against heights 1 to 70.
    std::vector<Picture> pictures = Pictures(Range(1, 70), {1, 2, 9});
    for (Picture& p : Pictures({3, 33, 70}, Range(1, 70))) pictures.push_back(std::move(p));
    // Runs and raw stretches across the 254 and 255 limits.
    imaging::IndexedImage stripes = testing::MakeImage(1030, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 1030; ++x)
            stripes.at(x, y) = static_cast<std::uint8_t>((x / (250 + y)) % 2 ? 8 + (x + y) % 240 : y);
    pictures.push_back({"stripes", stripes});
    for (const Picture& picture : pictures) {
        const Bytes file = FileOf(picture.image);
        for (const Setting& s : settings) {
            FrameOptions options;
            options.offsetX = s.X;
            options.offsetY = s.Y;
            options.firstFrameWidth = static_cast<std::uint16_t>(s.firstW ? s.firstW : picture.image.width);
            options.firstFrameHeight = static_cast<std::uint16_t>(s.firstH ? s.firstH : picture.image.height);
            FileFrame frame = Load(file);
            if (s.cutW >= 0) {
                options.fixedSize = true;
                options.fixedWidth = std::max(picture.image.width - s.cutW, 1);
                options.fixedHeight = std::max(picture.image.height - s.cutH, 1);
                frame = Crop(frame, static_cast<std::uint32_t>(options.fixedWidth),
                             static_cast<std::uint32_t>(options.fixedHeight));
            }
            const RunValues run{options.firstFrameWidth, options.firstFrameHeight, s.X, s.Y};
            const Bytes expected = ReferenceType1(frame, run);
            const Bytes actual = Produced(file, 1, options);
            ASSERT_TRUE(actual == expected) << picture.name << ", " << s.name << ": " << FirstDifference(actual, expected);
        }
    }
}

TEST(FileStepsReference, Type2And3RecordsAreByteForByteTheFileCoding) {
    struct Setting {
        const char* name;
        std::int32_t X, Y;
        int cutH;  // type 3: rows the fixed size takes away; -1: no fixed size
    };
    const Setting settings[] = {
        {"plain", 0, 0, -1},
        {"offsets", 40, -7, -1},
        {"fixed size", -3, 5, 3},
    };
    std::vector<Picture> pictures = Pictures({32, 64, 96}, Range(1, 70));
    for (Picture& p : Pictures({128}, {1, 5, 31})) pictures.push_back(std::move(p));
    for (const Picture& picture : pictures) {
        const Bytes file = FileOf(picture.image);
        for (int type : {2, 3}) {
            for (const Setting& s : settings) {
                if (type == 2 && s.cutH >= 0) continue;
                FrameOptions options;
                options.offsetX = s.X;
                options.offsetY = s.Y;
                FileFrame frame = Load(file);
                if (s.cutH >= 0) {
                    // Down to the next smaller multiple of 32 in width, and cutH rows fewer.
                    const int w1 = picture.image.width > 32 ? picture.image.width - 32 : 32;
                    options.fixedSize = true;
                    options.fixedWidth = w1;
                    options.fixedHeight = std::max(picture.image.height - s.cutH, 1);
                    frame = Crop(frame, static_cast<std::uint32_t>(w1), static_cast<std::uint32_t>(options.fixedHeight));
                }
                const Bytes expected = ReferenceBlocks(frame, {0, 0, s.X, s.Y}, static_cast<std::uint32_t>(type));
                const Bytes actual = Produced(file, type, options);
                ASSERT_TRUE(actual == expected) << "type " << type << ", " << picture.name << ", " << s.name << ": "
                                                   << FirstDifference(actual, expected);
            }
        }
    }
}

}  // namespace
}  // namespace spriteloom::encoders
