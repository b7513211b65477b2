/*
 * Builds small DEF files in memory, damages chosen bytes, and compares what the reader returns, or
 * the exact text of its refusal, with values worked out from the layout. RunRecord makes one
 * record, BuildDef puts records behind a header and group blocks, and SampleDef and SpacedDef are
 * the ready files that the damage tests copy and alter. FailureText turns a refusal into a string
 * for comparison. Some tests go through files on disk, for sizes past 32 bits and for paths in
 * messages, and the last one reads back what CompileDef wrote.
 */
#include "compiler/DefReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "compiler/CompileDef.h"
#include "compiler/FrameNames.h"
#include "encoders/FrameRecordHead.h"
#include "imaging/BmpFile.h"
#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::compiler {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends a word in little-endian order, the byte order of the DEF's numbers.
void Put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Overwrites four bytes in place, so `at` + 4 must not pass the end of the buffer. The tests use
// it to damage one field while everything around it stays valid.
void Set32(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A type-1 record of a w x 1 stored area, all pixels of index `index` (below 8, w below 255).
Bytes RunRecord(std::uint32_t w, std::uint8_t index, std::int32_t left = 0) {
    encoders::FrameRecordHead head;
    // Six bytes of data follow the head: a 4-byte row offset and a 2-byte run. With the 32-byte
    // head each such record is 38 bytes long, the number that the offset checks below build on.
    head.dataSize = 6;
    head.encodingType = 1;
    head.fullWidth = 10;
    head.fullHeight = 4;
    head.width = w;
    head.height = 1;
    head.leftMargin = left;
    head.topMargin = 2;
    Bytes out;
    encoders::AppendHead(out, head);
    // The row's segment starts at data byte 4, right after this offset. A run is its index and
    // then its length less one, so RunRecord(3, 7) ends in 4, 0, 0, 0, 7, 2. The last byte, at 37
    // in the record, is the one the tests set to 5 to claim 6 pixels.
    Put32(out, 4);
    out.push_back(index);
    out.push_back(static_cast<std::uint8_t>(w - 1));
    return out;
}

// The names and records go in pairs: BuildDef takes the frame count from `names` but writes one
// offset for each entry of `records`, so both must have the same length.
struct TestGroup {
    std::uint32_t id;
    std::vector<std::string> names;
    std::vector<Bytes> records;
};

// A DEF laid out as the compiler lays it out: header, group blocks, records in order.
Bytes BuildDef(const std::vector<TestGroup>& groups, std::uint32_t defType = 0x42) {
    Bytes out;
    Put32(out, defType);
    Put32(out, 10);
    Put32(out, 4);
    Put32(out, static_cast<std::uint32_t>(groups.size()));
    // Entry i is red i, green 255 - i and blue i / 2, so the three colours of most entries differ
    // and a wrong order shows.
    for (int i = 0; i < 256; ++i) {
        out.push_back(static_cast<std::uint8_t>(i));
        out.push_back(static_cast<std::uint8_t>(255 - i));
        out.push_back(static_cast<std::uint8_t>(i / 2));
    }
    std::size_t recordsStart = out.size();
    // The blocks hold absolute offsets and come before the records, so the length of all blocks
    // has to be known before the first one is written.
    for (const TestGroup& g : groups) recordsStart += 16 + 17 * g.names.size();
    std::uint32_t offset = static_cast<std::uint32_t>(recordsStart);
    for (const TestGroup& g : groups) {
        Put32(out, g.id);
        Put32(out, static_cast<std::uint32_t>(g.names.size()));
        Put32(out, 0);
        Put32(out, 0);
        for (const std::string& name : g.names) {
            // The name field is 13 bytes, filled up with zeros. A name must not be longer than
            // that, as the copy does not cut it; the longest used in these tests has 12 bytes,
            // which leaves a closing zero.
            Bytes field(13, 0);
            std::copy(name.begin(), name.end(), field.begin());
            out.insert(out.end(), field.begin(), field.end());
        }
        for (const Bytes& r : g.records) {
            // `offset` runs on from group to group, matching the loop below that writes the
            // records in the same order.
            Put32(out, offset);
            offset += static_cast<std::uint32_t>(r.size());
        }
    }
    for (const TestGroup& g : groups)
        for (const Bytes& r : g.records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

// Bytes outside ASCII at the start of a name, which the reader must hand back as they are stored.
const std::string kCd = "\xCD\xCD\xCD";

// Two groups with ids 0 and 7 and four records of 38 bytes. The blocks end at 784 + 67 + 33 = 884
// and the file at 884 + 4 * 38 = 1036. The second record has a left margin of -2, so part of it
// lies left of the canvas.
Bytes SampleDef() {
    return BuildDef({{0, {"knight07.pcx", kCd + "walk1.pcx", "ab.bmp.pcx"}, {RunRecord(3, 7), RunRecord(4, 1, -2), RunRecord(10, 0)}},
                     {7, {"x.pcx"}, {RunRecord(2, 5, 8)}}});
}

// Gives the text of the refusal, or an empty string when the bytes are read without one, so a test
// that expects a failure also fails if none comes. The name passed in must come back as the
// error's detail.
std::string FailureText(const Bytes& bytes) {
    try {
        ReadDef(bytes, "some.def");
    } catch (const ToolError& e) {
        EXPECT_EQ(e.detail(), "some.def");
        return e.text();
    }
    return "";
}

TEST(DefReader, ReadsHeaderPaletteGroupsNamesOffsetsAndFrames) {
    const Bytes bytes = SampleDef();
    DefFile def = ReadDef(bytes, "sample.def");
    EXPECT_EQ(def.fileSize, bytes.size());
    EXPECT_EQ(def.defType, 0x42u);
    EXPECT_EQ(def.width, 10u);
    EXPECT_EQ(def.height, 4u);
    // Palette entry 200 is stored as red 200, green 55, blue 100; in BMP order blue first.
    EXPECT_EQ(def.paletteRgb[600], 200);
    EXPECT_EQ(def.palette[800], 100);
    EXPECT_EQ(def.palette[801], 55);
    EXPECT_EQ(def.palette[802], 200);
    EXPECT_EQ(def.palette[803], 0);

    ASSERT_EQ(def.groups.size(), 2u);
    const std::size_t recordsStart = 784 + 16 + 3 * 17 + 16 + 17;
    EXPECT_EQ(def.groupBlocksEnd, recordsStart);
    EXPECT_EQ(def.groups[0].id, 0u);
    EXPECT_EQ(def.groups[1].id, 7u);
    EXPECT_EQ(def.groups[1].blockOffset, 784u + 16 + 3 * 17);
    ASSERT_EQ(def.groups[0].frames.size(), 3u);
    EXPECT_EQ(def.groups[0].frames[0].name, "knight07.pcx");
    EXPECT_EQ(def.groups[0].frames[1].name, kCd + "walk1.pcx");
    EXPECT_EQ(def.groups[0].frames[0].offset, recordsStart);
    // Records of 38 bytes follow each other across the groups, so the second group's record is the
    // fourth in the file.
    EXPECT_EQ(def.groups[0].frames[1].offset, recordsStart + 38);
    EXPECT_EQ(def.groups[1].frames[0].offset, recordsStart + 3 * 38);
    EXPECT_EQ(def.groups[0].frames[2].recordSize, 38u);

    const DefFrame& shifted = def.groups[0].frames[1];
    EXPECT_EQ(shifted.head.leftMargin, -2);
    EXPECT_EQ(shifted.head.width, 4u);

    // The pixels are decoded on demand, in the DEF's palette.
    DefReader reader(bytes, "sample.def");
    const encoders::DecodedFrame decoded = reader.Decode(shifted);
    EXPECT_EQ(decoded.head, shifted.head);
    EXPECT_EQ(decoded.stored.pixels, (Bytes{1, 1, 1, 1}));
    EXPECT_EQ(decoded.stored.palette, def.palette);
    // Both ways to a canvas must agree. The four pixels start at column -2 of row 2, so the first
    // two fall off and columns 0 and 1 hold index 1, while column 2 keeps the background.
    for (const imaging::IndexedImage& canvas : {encoders::CanvasOf(decoded), reader.Canvas(shifted, 10, 4)}) {
        EXPECT_EQ(canvas.palette, def.palette);
        EXPECT_EQ(canvas.at(0, 2), 1);
        EXPECT_EQ(canvas.at(1, 2), 1);
        EXPECT_EQ(canvas.at(2, 2), 0);
    }
    EXPECT_EQ(reader.Record(shifted).size(), 38u);
}

TEST(DefReader, AcceptsFramesSharedBetweenGroupsAndBytesAfterTheRecords) {
    Bytes bytes = BuildDef({{0, {"a.pcx"}, {RunRecord(3, 7)}}, {1, {"b.pcx"}, {RunRecord(3, 2)}}});
    // Point the second group's frame at the first group's record, and add a tail.
    const std::size_t secondOffsetField = 784 + 16 + 17 + 16 + 13;
    // The first record starts after both blocks of 33 bytes, at 850. The second group's own record
    // stays in the file with no frame pointing to it, and the reader must accept those bytes as
    // well as the tail of five.
    Set32(bytes, secondOffsetField, 784 + 2 * (16 + 17));
    bytes.insert(bytes.end(), 5, 0xAA);
    DefReader reader(bytes, "shared.def");
    const DefFile& def = reader.def();
    ASSERT_EQ(def.groups.size(), 2u);
    ASSERT_EQ(def.groups[0].frames.size(), 1u);
    ASSERT_EQ(def.groups[1].frames.size(), 1u);
    EXPECT_EQ(def.groups[1].frames[0].offset, def.groups[0].frames[0].offset);
    // The second frame was built with index 2; reading 7 shows that its offset was followed.
    EXPECT_EQ(reader.Decode(def.groups[1].frames[0]).stored.pixels, (Bytes{7, 7, 7}));
    EXPECT_TRUE(reader.SameRecord(def.groups[0].frames[0], def.groups[1].frames[0]));
}

// Frames that share one record cost its check once, and a damaged shared record is named by the
// first frame that uses it.
TEST(DefReader, ASharedRecordIsCheckedOnceAndNamedByItsFirstFrame) {
    TestGroup group{0, {}, {}};
    for (int i = 0; i < 3; ++i) {
        group.names.push_back("f" + std::to_string(i) + ".pcx");
        group.records.push_back(RunRecord(3, 7));
    }
    Bytes bytes = BuildDef({group});
    // The three offsets come after the three 13-byte names, at 839, 843 and 847. `last` is the
    // third record's start, 784 + 16 + 51 + 76 = 927.
    const std::size_t offsets = 784 + 16 + 3 * 13;
    const std::uint32_t last = 784 + 16 + 3 * 17 + 2 * 38;
    // The first two frames now use the third frame's record, so damaging that one record affects
    // all three, and the message has to name frame 1.
    Set32(bytes, offsets, last);
    Set32(bytes, offsets + 4, last);
    bytes[last + 37] = 5;  // the run covers 6 pixels of a row of 3
    EXPECT_EQ(FailureText(bytes), "Group 1, frame 1 (record at offset " + std::to_string(last) +
                                      "): row 1 of 1: the segment at data byte 4 covers 6 pixels from column 0, "
                                      "past the row's width of 3");
}

// Records that are equal byte for byte are the same picture wherever they lie.
TEST(DefReader, SameRecordComparesTheBytes) {
    // All four records have 38 bytes, so their length cannot tell them apart. The third differs in
    // its index byte alone, the fourth in its width and run length.
    const Bytes bytes = BuildDef({{0, {"a.pcx", "b.pcx", "c.pcx", "d.pcx"},
                                   {RunRecord(3, 7), RunRecord(3, 7), RunRecord(3, 6), RunRecord(4, 7)}}});
    DefReader reader(bytes, "same.def");
    const auto& f = reader.def().groups[0].frames;
    EXPECT_TRUE(reader.SameRecord(f[0], f[1]));
    EXPECT_FALSE(reader.SameRecord(f[0], f[2]));
    EXPECT_FALSE(reader.SameRecord(f[0], f[3]));
}

TEST(DefReader, EmptyDefHasNoGroups) {
    // With no groups the file is the bare header, so the end of the blocks is the header's own
    // size.
    DefFile def = ReadDef(BuildDef({}), "empty.def");
    EXPECT_TRUE(def.groups.empty());
    EXPECT_EQ(def.groupBlocksEnd, 784u);
}

TEST(DefReader, DamagedFilesNameGroupFrameAndReason) {
    const Bytes good = SampleDef();
    const std::size_t size = good.size();
    const std::size_t group1 = 784, group2 = 784 + 16 + 3 * 17;
    const std::size_t offsets1 = group1 + 16 + 3 * 13;
    const std::size_t recordsStart = group2 + 16 + 17;
    // Each case works on its own copy with one word replaced, so the faults do not add up.
    auto with = [&](std::size_t at, std::uint32_t v) {
        Bytes b = good;
        Set32(b, at, v);
        return b;
    };
    Bytes cut = good;
    // The last record starts at 1036 - 38 = 998, and three missing bytes leave it incomplete while
    // all blocks and the other records stay whole.
    cut.resize(size - 3);
    Bytes cutHeader = good;
    cutHeader.resize(500);
    Bytes badRun = good;
    badRun[recordsStart + 37] = 5;  // the first record's run covers 6 pixels of a row of 3
    Bytes noGroups = BuildDef({});
    // Byte 12 is the group count. The file claims three groups but ends with the header, so the
    // first block already has no room.
    Set32(noGroups, 12, 3);
    const std::string fileSize = " (size " + std::to_string(size) + ")";

    struct Case {
        const char* name;
        Bytes bytes;
        std::string text;
    };
    // The messages follow from the layout. 400 frames need 16 + 400 * 17 = 6816 bytes. offsets1 is
    // the first frame's offset field, so + 4 is frame 2 and + 8 is frame 3. Offset 790 is inside
    // the file, but below 884, where the records may begin.
    const Case cases[] = {
        {"cut inside the header", cutHeader, "The file is 500 bytes long, shorter than the 784-byte DEF header"},
        {"group count beyond the file", noGroups,
         "Group 1 of 3: its block at offset 784 runs past the end of the file (size 784)"},
        {"frame count beyond the file", with(group2 + 4, 400),
         "Group 2: its 400 frames need a block of 6816 bytes at offset " + std::to_string(group2) +
             ", which runs past the end of the file" + fileSize},
        {"offset past the end", with(offsets1 + 4, 99999),
         "Group 1, frame 2: the record at offset 99999 runs past the end of the file" + fileSize},
        {"offset into the group blocks", with(offsets1 + 8, 790),
         "Group 1, frame 3: the record offset 790 lies inside the header and group blocks, which end at offset " +
             std::to_string(recordsStart)},
        {"cut file", cut,
         "Group 2, frame 1: the record of 38 bytes at offset " + std::to_string(size - 38) +
             " runs past the end of the file (size " + std::to_string(size - 3) + ")"},
        {"damaged pixels", badRun,
         "Group 1, frame 1 (record at offset " + std::to_string(recordsStart) +
             "): row 1 of 1: the segment at data byte 4 covers 6 pixels from column 0, past the row's width of 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(FailureText(c.bytes), c.text) << c.name;
}

// Eight records 3 MiB apart (the bytes between them unused), so that a large file's records
// are read and checked in runs on several threads where the machine has them.
struct SpacedDef {
    static constexpr std::size_t kFrames = 8;
    static constexpr std::uint32_t kGap = 3u << 20;
    // The offset fields lie behind the eight names, at 784 + 16 + 104 = 904, and the first record
    // follows the eight offsets, at 936.
    static constexpr std::size_t kOffsets = 784 + 16 + kFrames * 13;
    static constexpr std::uint32_t kFirst = 784 + 16 + kFrames * 17;
    Bytes bytes;
    SpacedDef() {
        TestGroup group{0, {}, {}};
        for (std::size_t i = 0; i < kFrames; ++i) {
            group.names.push_back("f" + std::to_string(i) + ".pcx");
            group.records.push_back(RunRecord(3, static_cast<std::uint8_t>(i % 8)));
        }
        bytes = BuildDef({group});
        // The vector grows to about 24 MiB, and the added bytes are zeros.
        bytes.resize(kFirst + kFrames * std::size_t{kGap});
        // BuildDef has packed the records 38 bytes apart; each is moved to its place at a multiple
        // of the gap, its old place is cleared and its offset field rewritten. The gap is far
        // larger than the 304 packed bytes, so a moved record does not land on one still to be
        // copied. Record 0 already stands where it belongs, so it must not be cleared.
        for (std::size_t i = kFrames; i-- > 0;) {
            std::copy_n(bytes.begin() + kFirst + 38 * i, 38, bytes.begin() + kFirst + kGap * i);
            if (i > 0) std::fill_n(bytes.begin() + kFirst + 38 * i, 38, 0);
            Set32(bytes, kOffsets + 4 * i, Offset(i));
        }
    }
    static std::uint32_t Offset(std::size_t frame) { return kFirst + kGap * static_cast<std::uint32_t>(frame); }
};

TEST(DefReader, ALargeFileReadInRunsGivesEveryFrameAndTheFirstFailureInListOrder) {
    const SpacedDef good;
    {
        DefReader reader(good.bytes, "spaced.def");
        const auto& frames = reader.def().groups.at(0).frames;
        ASSERT_EQ(frames.size(), SpacedDef::kFrames);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].offset, SpacedDef::Offset(i));
            EXPECT_EQ(frames[i].recordSize, 38u);
            EXPECT_EQ(frames[i].head.width, 3u);
            EXPECT_EQ(reader.Decode(frames[i]).stored.pixels, Bytes(3, static_cast<std::uint8_t>(i % 8))) << i;
        }
    }
    // The kinds of failure, each in a frame of its own, maybe on threads of their own: a failure of
    // the index (an offset, a length) is named before any damaged record, and of each kind the
    // first in list order.
    enum Fault { DamagedRun, RecordPastTheEnd, OffsetInsideTheBlocks };
    // Takes frames counted from 0, while the messages count from 1. Several faults can go into one
    // copy of the file, and their order in the list does not change the bytes.
    auto with = [&](std::vector<std::pair<std::size_t, Fault>> faults) {
        Bytes b = good.bytes;
        for (const auto& [frame, fault] : faults) {
            const std::size_t at = SpacedDef::Offset(frame);
            if (fault == DamagedRun) b[at + 37] = 5;  // 6 pixels in a row of 3
            // The first word of a record is the length of its data. With the 32-byte head this
            // claims 2147483679 bytes, far more than the file holds, though the record's offset
            // itself is valid.
            if (fault == RecordPastTheEnd) Set32(b, at, 0x7FFFFFFF);
            // Offset 800 is inside the file but below 936, where the blocks end.
            if (fault == OffsetInsideTheBlocks) Set32(b, SpacedDef::kOffsets + 4 * frame, 800);
        }
        return b;
    };
    auto damaged = [](std::size_t frame) {
        return "Group 1, frame " + std::to_string(frame + 1) + " (record at offset " +
               std::to_string(SpacedDef::Offset(frame)) +
               "): row 1 of 1: the segment at data byte 4 covers 6 pixels from column 0, past the row's width of 3";
    };
    auto pastTheEnd = [&](std::size_t frame) {
        return "Group 1, frame " + std::to_string(frame + 1) + ": the record of " + std::to_string(32u + 0x7FFFFFFFu) +
               " bytes at offset " + std::to_string(SpacedDef::Offset(frame)) + " runs past the end of the file (size " +
               std::to_string(good.bytes.size()) + ")";
    };
    const std::string insideTheBlocks = "the record offset 800 lies inside the header and group blocks, which end at offset " +
                                        std::to_string(SpacedDef::kFirst);
    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, Fault>> faults;
        std::string text;
    };
    // Several cases list the later frame first, and the faults lie megabytes apart, so neither the
    // order of the list nor the thread that finishes first may decide. Bad offsets and records
    // past the end rank alike: frame 4 is named before frame 7. Damage in frame 1 still gives way
    // to a record past the end in frame 8.
    const Case cases[] = {
        {"damage late, damage early", {{6, DamagedRun}, {1, DamagedRun}}, damaged(1)},
        {"damage early, a record past the end late", {{0, DamagedRun}, {7, RecordPastTheEnd}}, pastTheEnd(7)},
        {"two records past the end", {{5, RecordPastTheEnd}, {2, RecordPastTheEnd}}, pastTheEnd(2)},
        {"damage early, an offset into the blocks late", {{1, DamagedRun}, {6, OffsetInsideTheBlocks}},
         "Group 1, frame 7: " + insideTheBlocks},
        {"a record past the end before an offset into the blocks", {{6, OffsetInsideTheBlocks}, {3, RecordPastTheEnd}},
         pastTheEnd(3)},
    };
    for (const Case& c : cases) EXPECT_EQ(FailureText(with(c.faults)), c.text) << c.name;
}

// Counts far beyond what a DEF can address are refused before anything is kept for their
// frames: a file of zeros (sparse, taking no disk) whose one group claims a block of hundreds of
// millions of frames.
TEST(DefReader, FrameCountsBeyondWhatTheFileHoldsAreRefusedAtOnce) {
    struct Case {
        const char* name;
        std::uint32_t frames;
        std::string text;
    };
    // 400 million frames need 6800000800 bytes of header and blocks, past 4 GiB. 60 million need
    // 1020000800, which is allowed, so that file gets as far as its first offset, which is 0. The
    // product is taken in 64 bits because the larger one does not fit in 32.
    const std::uint64_t blocks400M = 784 + 16 + 17 * std::uint64_t{400'000'000};
    const std::uint64_t blocks60M = 784 + 16 + 17 * std::uint64_t{60'000'000};
    const Case cases[] = {
        {"blocks past 4 GiB", 400'000'000,
         "Group 1: the group blocks of 400000000 frames end at offset " + std::to_string(blocks400M) +
             ", past the 4 GiB that the 32-bit record offsets of a DEF can address"},
        {"offsets of nothing", 60'000'000,
         "Group 1, frame 1: the record offset 0 lies inside the header and group blocks, which end at offset " +
             std::to_string(blocks60M)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        Bytes head = BuildDef({});
        // The header is turned into one with a single group, and the four words that follow are
        // that group's id, frame count and zeros. The names and offsets are left to the zeros that
        // the resize adds.
        Set32(head, 12, 1);
        Put32(head, 3);
        Put32(head, c.frames);
        Put32(head, 0);
        Put32(head, 0);
        const auto path = dir.Write("claims.def", head);
        std::error_code ec;
        // The file is made long enough for the claimed block and 64 bytes more, so that it cannot
        // be refused for a block that runs past its end.
        std::filesystem::resize_file(path, 784 + 16 + 17 * std::uint64_t{c.frames} + 64, ec);
        // Where the file system refuses such a size, the skip leaves the whole test, including the
        // cases still to come.
        if (ec) GTEST_SKIP() << "no file of that size here: " << ec.message();
        try {
            ReadDefFile(path);
            ADD_FAILURE() << "read";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), c.text);
            EXPECT_EQ(e.detail(), path.string());
        }
    }
}

TEST(DefReader, ARecordThatEndsPast4GiBOfASparseFileIsRefusedForWhatItIs) {
    // A file larger than 4 GiB has room for a record no DEF can hold; its size (past 32 bits)
    // must not be cut to what fits in them.
    testing::TempDir dir;
    Bytes bytes = SampleDef();
    const std::uint32_t offset = ReadDef(bytes, "sample.def").groups[0].frames[0].offset;
    // The data length 0xFFFFFFF0 and the 32-byte head make 4294967312 bytes; kept in 32 bits the
    // sum would be 16 and look like a tiny valid record.
    Set32(bytes, offset, 0xFFFFFFF0u);
    const auto path = dir.Write("sparse.def", bytes);
    std::error_code ec;
    // With 5 GiB the claimed record ends inside the file, so the check against the file size
    // passes and the 4 GiB limit has to be what refuses it.
    std::filesystem::resize_file(path, std::uint64_t{5} << 30, ec);
    if (ec) GTEST_SKIP() << "no file of that size here: " << ec.message();
    try {
        ReadDefFile(path);
        ADD_FAILURE() << "read";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "Group 1, frame 1: the record of 4294967312 bytes at offset " + std::to_string(offset) +
                                " ends past the 4 GiB that a DEF's 32-bit offsets can address");
        EXPECT_EQ(e.detail(), path.string());
    }
}

TEST(DefReader, EveryCutOfAValidFileFailsCleanly) {
    // Read from buffers of exactly the cut's size, so a read past the end shows under the
    // sanitizers; every cut must fail with a ToolError.
    const Bytes good = SampleDef();
    // The sizes run from 0 to one byte short of the whole file. Since the last record ends with
    // the file, even the longest cut lacks a byte that is needed.
    for (std::size_t size = 0; size < good.size(); ++size) {
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_NE(FailureText(cut), "") << "cut at " << size;
    }
}

TEST(DefReader, ReadsFromAFileAndNamesItInFailures) {
    testing::TempDir dir;
    auto path = dir.Write("ok.def", SampleDef());
    EXPECT_EQ(ReadDefFile(path).groups.size(), 2u);
    try {
        // A file that is not there must give a ToolError with the path as its detail, in the same
        // form as a damaged one.
        ReadDefFile(dir / "missing.def");
        FAIL() << "no failure";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "File not found");
        EXPECT_EQ(e.detail(), (dir / "missing.def").string());
    }
}

TEST(DefReader, ReadsBackWhatTheCompileWroteInEveryEncoding) {
    // Without shadow, border or fixed size, every frame's canvas is its source picture.
    struct Case {
        int typeItem;
        int width, height;
    };
    // The first number is the "Type" item, not the encoding: item 3 is encoding 0, which takes 32
    // x 32 tiles, and items 0, 1 and 2 are encodings 1, 2 and 3.
    for (Case c : {Case{3, 32, 32}, Case{0, 90, 70}, Case{1, 64, 40}, Case{2, 96, 48}}) {
        SCOPED_TRACE("Type item " + std::to_string(c.typeItem));
        testing::TempDir dir;
        model::Workspace ws;
        ws.Start(dir.path());
        ws.settings.UserPick(model::Combo::Encoding, c.typeItem);
        std::vector<imaging::IndexedImage> pictures;
        const char* files[] = {"knight07.bmp", "walk1.bmp", "attackframe01.bmp"};
        for (int i = 0; i < 3; ++i) {
            pictures.push_back(c.typeItem == 3 ? testing::RandomImage(32, 32, i + 1)
                                               : testing::CreatureLikeImage(c.width, c.height, i + 1));
            ws.frames.Append(dir.Write(files[i], imaging::EncodeBmp(pictures.back())).string());
            // The separator after the first picture makes a group of one frame and a group of two,
            // so the frame counts of the groups differ.
            if (i == 0) ws.frames.AddSeparator();
        }
        testing::FakePrompter prompter;
        const CompileResult compiled = CompileDef(ws, prompter);
        DefReader reader(compiled.path);
        const DefFile& def = reader.def();
        EXPECT_EQ(def.fileSize, compiled.bytes);
        EXPECT_EQ(def.defType, compiled.defType);
        EXPECT_EQ(def.width, compiled.width);
        EXPECT_EQ(def.height, compiled.height);
        ASSERT_EQ(def.groups.size(), compiled.groups.size());
        // Counts the frames over all groups, because `files` and `pictures` are flat lists in the
        // order in which the frames were appended.
        std::size_t q = 0;
        for (std::size_t g = 0; g < def.groups.size(); ++g) {
            EXPECT_EQ(def.groups[g].id, compiled.groups[g].id);
            ASSERT_EQ(static_cast<int>(def.groups[g].frames.size()), compiled.groups[g].frames);
            for (const DefFrame& frame : def.groups[g].frames) {
                const FrameName expected = MakeFrameName(files[q], "");
                // The expected name is read as a C string up to its first zero, which ends it the
                // way the reader ends the name it returns.
                EXPECT_EQ(frame.name, std::string(reinterpret_cast<const char*>(expected.data())));
                const imaging::IndexedImage canvas = encoders::CanvasOf(reader.Decode(frame));
                EXPECT_EQ(canvas.width, pictures[q].width);
                EXPECT_EQ(canvas.height, pictures[q].height);
                EXPECT_TRUE(canvas.pixels == pictures[q].pixels) << "frame " << q + 1;
                // A DEF holds a single palette, so each canvas comes back with the first
                // picture's, whichever frame it shows.
                EXPECT_EQ(canvas.palette, pictures[0].palette);
                ++q;
            }
        }
    }
}

}  // namespace
}  // namespace spriteloom::compiler
