/*
 * Compiles small generated projects in temporary folders and takes the written DEF apart again, to
 * pin its layout, the gauge, the messages and what a failure leaves behind. Project builds the
 * frames and the workspace and hands them to CompileDef with a fake prompter and, in place of the
 * encoders, a fake that puts the list position into each record; Parse splits the file, so a
 * record can be traced to its frame. The last tests call PlanCompile and RunCompilePlan one after
 * the other, to check the plan by itself and that the run depends on nothing else.
 */
#include "compiler/CompileDef.h"

#include <gtest/gtest.h>

#include <mutex>

#include "compiler/DefContainer.h"
#include "encoders/FrameRecordHead.h"
#include "imaging/BmpFile.h"
#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::compiler {
namespace {

using testing::FakePrompter;
using testing::TempDir;

// Reads four bytes, lowest first: 31 03 00 00 in hex is 817. The top byte is widened before the
// shift, as a value from 0x80 up would not fit a signed int; at() throws when the buffer is too
// short.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}

// The container of a DEF file, read back field by field.
struct ParsedDef {
    struct Group {
        std::uint32_t id = 0;
        std::vector<std::string> names;  // 13 bytes each
        // Positions counted from the start of the file, one for each name and in the same order.
        std::vector<std::uint32_t> offsets;
    };
    std::uint32_t defType = 0, width = 0, height = 0, groupCount = 0;
    std::vector<std::uint8_t> palette;
    std::vector<Group> groups;
    std::vector<std::vector<std::uint8_t>> records;  // in offset order, each up to the next
    // The first byte after the tables, 784 + 16 per group + 17 per frame. Tests compare it with
    // the first offset to show that no gap lies between.
    std::size_t firstRecord = 0;
};

// Follows the layout in one pass: four numbers, the palette, then for each group a head of 16
// bytes, its names together and its offsets together. The record bytes can be cut out only after
// the last group, when the offsets of the whole file are known.
ParsedDef Parse(const std::vector<std::uint8_t>& b) {
    ParsedDef d;
    d.defType = U32(b, 0);
    d.width = U32(b, 4);
    d.height = U32(b, 8);
    d.groupCount = U32(b, 12);
    // 256 colours of three bytes each, 768 in all, between the 16 bytes of the header and the
    // first group at 784.
    d.palette.assign(b.begin() + 16, b.begin() + 784);
    std::size_t at = 784;
    std::vector<std::uint32_t> all;
    for (std::uint32_t g = 0; g < d.groupCount; ++g) {
        ParsedDef::Group group;
        group.id = U32(b, at);
        std::uint32_t n = U32(b, at + 4);
        EXPECT_EQ(U32(b, at + 8), 0u);
        EXPECT_EQ(U32(b, at + 12), 0u);
        at += 16;
        for (std::uint32_t i = 0; i < n; ++i, at += 13) group.names.emplace_back(b.begin() + at, b.begin() + at + 13);
        for (std::uint32_t i = 0; i < n; ++i, at += 4) group.offsets.push_back(U32(b, at));
        // Gathers the offsets across groups, because the last record of one group ends where the
        // first of the next begins.
        all.insert(all.end(), group.offsets.begin(), group.offsets.end());
        d.groups.push_back(group);
    }
    d.firstRecord = at;
    for (std::size_t q = 0; q < all.size(); ++q) {
        // The tables hold no lengths, so a record reaches to the next offset and the last one to
        // the end of the file. This needs offsets that rise in list order, which is the order the
        // tests expect of the compiler.
        std::size_t end = q + 1 < all.size() ? all[q + 1] : b.size();
        d.records.emplace_back(b.begin() + all[q], b.begin() + end);
    }
    return d;
}

// A stand-in for the encoders: a record head that tells what the encoder was given, then the
// pixels. Frames 5 pixels wide are refused.
struct FakeEncoder {
    struct Seen {
        int encodingType;
        int width, height;
        encoders::FrameOptions options;
    };
    // The lock and the log sit behind shared pointers so that a copy of the encoder adds to the
    // same log the test reads, and so that the const call operator can change it.
    std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<Seen>> seen = std::make_shared<std::vector<Seen>>();

    // What the encoder was given, in list order (frames may be encoded on several threads).
    std::vector<Seen> InListOrder() const {
        // Copies the log without taking the lock, so it is meant for use after the compile has
        // returned.
        std::vector<Seen> calls = *seen;
        std::stable_sort(calls.begin(), calls.end(),
                         [](const Seen& a, const Seen& b) { return a.options.listPosition < b.options.listPosition; });
        return calls;
    }

    // The record of a frame, as the stand-in makes it.
    static std::vector<std::uint8_t> Record(int type, const imaging::IndexedImage& frame,
                                            const encoders::FrameOptions& options) {
        // Gives the tests a frame that reads well and fails only in encoding; frames generated for
        // other purposes have to avoid this width.
        if (frame.width == 5) throw encoders::FrameRefused("the frame is 5 pixels wide");
        encoders::FrameRecordHead head;
        head.dataSize = static_cast<std::uint32_t>(frame.pixels.size());
        head.encodingType = static_cast<std::uint32_t>(type);
        head.fullWidth = static_cast<std::uint32_t>(frame.width);
        head.fullHeight = static_cast<std::uint32_t>(frame.height);
        // Carries the list position, not a width. Tests read it back from the file to see which
        // entry a record came from; the real size is in fullWidth and fullHeight.
        head.width = static_cast<std::uint32_t>(options.listPosition);
        head.leftMargin = options.offsetX;
        head.topMargin = options.offsetY;
        std::vector<std::uint8_t> record;
        encoders::AppendHead(record, head);
        // The pixels follow the 32 bytes of the head uncompressed, so the record's size is easy to
        // foretell: a frame of 8 x 6 gives 32 + 48 = 80 bytes.
        record.insert(record.end(), frame.pixels.begin(), frame.pixels.end());
        return record;
    }

    void operator()(int type, imaging::IndexedImage& frame, const encoders::FrameOptions& options,
                    PageBuffer& record) const {
        {
            // Held for the log entry alone, so that threads still build their records side by
            // side. The entry is made before the width check, and a refused frame is logged too.
            std::lock_guard<std::mutex> hold(*lock);
            seen->push_back({type, frame.width, frame.height, options});
        }
        const std::vector<std::uint8_t> bytes = Record(type, frame, options);
        record.Resize(bytes.size());
        std::copy(bytes.begin(), bytes.end(), record.data());
    }
};

// A folder with frames and a workspace over it. Frames are added by a pattern: 'f' a frame,
// '-' a separator.
struct Project {
    TempDir dir;
    model::Workspace ws;
    FakeEncoder encoder;
    FakePrompter prompter;
    int frameNumber = 0;

    Project() { ws.Start(dir.path()); }

    // Writes the picture into the folder and appends its full path to the list, so the entry is
    // found even when the working folder is changed later.
    std::filesystem::path Frame(const std::string& name, const imaging::IndexedImage& image) {
        auto path = dir.Write(name, imaging::EncodeBmp(image));
        ws.frames.Append(path.string());
        return path;
    }
    // Numbers the files from frame1.bmp on and uses the number as the seed too, which gives each
    // frame pixels of its own.
    std::filesystem::path Frame(int width = 8, int height = 6) {
        ++frameNumber;
        return Frame("frame" + std::to_string(frameNumber) + ".bmp",
                     testing::RandomImage(width, height, static_cast<std::uint32_t>(frameNumber)));
    }
    // Separators are list entries but do not raise the frame number: in "fff-ff-" the file
    // frame4.bmp is entry 5, the number the tool's messages and list positions use.
    void List(const std::string& pattern) {
        for (char c : pattern) {
            if (c == '-') ws.frames.AddSeparator();
            else Frame();
        }
    }
    CompileResult Compile(int jobs = 0) { return CompileDef(ws, prompter, {.jobs = jobs}, encoder); }
    std::filesystem::path Def() const { return ws.Resolve(ws.settings.defFile.text); }
    ParsedDef Read() const { return Parse(testing::ReadBytes(Def())); }
};

// The failure text of a compile, "" when it succeeds.
std::string Failure(Project& p, std::string* detail = nullptr, int jobs = 0) {
    // Catches ToolError alone, so another exception fails the test by itself. A compile that stops
    // without writing and without throwing also gives "", which is why tests of such stops look at
    // result.written.
    try {
        p.Compile(jobs);
    } catch (const ToolError& e) {
        if (detail) *detail = e.detail();
        return e.text();
    }
    return "";
}

TEST(CompileDef, AnEmptyListIsAnsweredWithTheNoticeAlone) {
    Project p;
    CompileResult result = p.Compile();
    EXPECT_FALSE(result.written);
    // The texts are compared letter for letter, and the empty gauge and folder show that no run
    // was started.
    EXPECT_EQ(p.prompter.calls, (std::vector<FakePrompter::Call>{
                                    {"message", "Please enter files for compile", "!Atantion", ""}}));
    EXPECT_TRUE(p.prompter.gauge.empty());
    EXPECT_TRUE(p.dir.Snapshot().empty());
}

TEST(CompileDef, NoFormatsOrTypeItemStopsSilently) {
    for (auto combo : {model::Combo::DefType, model::Combo::Encoding}) {
        Project p;
        p.List("ff");
        auto before = p.dir.Snapshot();
        // An index of -1 means that no item is picked. Both combos are tried, since a run needs a
        // DEF type as well as an encoding.
        p.ws.settings.SetItemIndex(combo, -1);
        EXPECT_FALSE(p.Compile().written);
        EXPECT_TRUE(p.prompter.calls.empty());
        EXPECT_TRUE(p.prompter.gauge.empty());
        EXPECT_EQ(p.ws.frames.size(), 2) << "no separator appended";
        EXPECT_EQ(p.dir.Snapshot(), before);
    }
}

TEST(CompileDef, PaletteCheckReportsThenAsksAndCancelStops) {
    Project p;
    p.Frame();
    imaging::IndexedImage other = testing::RandomImage(8, 6, 3);
    // A palette of a single value, unlike the generated one of the first frame, which is the one
    // the check compares with.
    other.palette.fill(255);
    p.Frame("other.bmp", other);
    p.ws.settings.SetChecked(model::Check::PaletteCheck, true);
    // The answer to the one question of this run: false stands for Cancel.
    p.prompter.answers = {false};
    auto before = p.dir.Snapshot();
    EXPECT_FALSE(p.Compile().written);
    EXPECT_EQ(p.prompter.calls, (std::vector<FakePrompter::Call>{
                                    {"message", "Wrong palette in 2 Frame", "Atantion!", (p.dir / "other.bmp").string()},
                                    {"confirm", "Do you wnat continue?", "!Atantion", ""}}));
    EXPECT_TRUE(p.prompter.gauge.empty());
    EXPECT_EQ(p.ws.frames.size(), 2);
    EXPECT_EQ(p.dir.Snapshot(), before);

    // Answered with OK, the run goes on as usual.
    p.prompter = {};
    // The prompter was just replaced by a fresh one, so the count of two calls below belongs to
    // the second run alone.
    p.prompter.answers = {true};
    EXPECT_TRUE(p.Compile().written);
    EXPECT_EQ(p.prompter.calls.size(), 2u);
    // The frame with the other palette is compiled as well; the check warns and leaves nothing
    // out.
    EXPECT_EQ(p.Read().records.size(), 2u);
}

TEST(CompileDef, OneGroupOfOneFrame) {
    Project p;
    p.List("f-");
    CompileResult result = p.Compile();
    auto bytes = testing::ReadBytes(p.Def());
    ParsedDef d = Parse(bytes);
    EXPECT_EQ(d.groupCount, 1u);
    ASSERT_EQ(d.groups.size(), 1u);
    // 784 bytes of header and palette, 16 for the group head, 13 for the name and 4 for the offset
    // make 817.
    EXPECT_EQ(d.groups[0].offsets, (std::vector<std::uint32_t>{817}));
    EXPECT_EQ(d.firstRecord, 817u);
    ASSERT_EQ(d.records.size(), 1u);
    EXPECT_EQ(d.records[0].size(), 32u + 48u);
    EXPECT_EQ(bytes.size(), 817u + 80u);
    EXPECT_TRUE(p.prompter.calls.empty()) << "no message on success";

    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.path, p.dir / "Temp.def");
    EXPECT_EQ(result.bytes, bytes.size());
    EXPECT_EQ(result.defType, 0x47u);
    EXPECT_EQ(result.width, 8u);
    EXPECT_EQ(result.height, 6u);
    EXPECT_EQ(result.groups, (std::vector<GroupSummary>{{0, 1}}));
}

TEST(CompileDef, GroupsOfThreeAndTwoFrames) {
    Project p;
    p.List("fff-ff-");
    p.Compile();
    auto bytes = testing::ReadBytes(p.Def());
    ParsedDef d = Parse(bytes);
    ASSERT_EQ(d.groups.size(), 2u);
    std::vector<std::uint32_t> sizes;
    for (auto& r : d.records) sizes.push_back(static_cast<std::uint32_t>(r.size()));
    // Two group heads and five frames: 784 + 2 * 16 + 5 * 17 = 901.
    const std::uint32_t s = 901;
    EXPECT_EQ(d.groups[0].offsets, (std::vector<std::uint32_t>{s, s + sizes[0], s + sizes[0] + sizes[1]}));
    // The offsets of the second group go on where the records of the first end; they do not start
    // again for each group.
    const std::uint32_t second = s + sizes[0] + sizes[1] + sizes[2];
    EXPECT_EQ(d.groups[1].offsets, (std::vector<std::uint32_t>{second, second + sizes[3]}));
    EXPECT_EQ(bytes.size(), second + sizes[3] + sizes[4]);
    // The records are the encoder's bytes, in list order.
    for (std::size_t q = 0; q < d.records.size(); ++q) {
        encoders::FrameRecordHead head = encoders::ReadHead(d.records[q].data());
        // The separator is entry 4, so the positions jump from 3 to 5.
        EXPECT_EQ(head.width, std::vector<std::uint32_t>({1, 2, 3, 5, 6})[q]) << "list position";
    }
}

// Records of very different sizes (a small button before a large background, a large record
// after many small ones) still come in list order, each where its offset points.
TEST(CompileDef, RecordsOfMixedSizesStayInListOrder) {
    Project p;
    // Pixel counts run from 48 to 1,200,000, with small frames before, between and after the large
    // ones.
    const std::pair<int, int> sizes[] = {{8, 6}, {600, 500}, {8, 6}, {9, 6}, {1200, 1000}, {8, 6}, {600, 500},
                                         {500, 600}, {8, 6}};
    for (auto [w, h] : sizes) p.Frame(w, h);
    // One thread, so the order seen here is that of the plain sequential path; the thread counts
    // are compared in a test further down.
    p.Compile(1);
    auto bytes = testing::ReadBytes(p.Def());
    ParsedDef d = Parse(bytes);
    ASSERT_EQ(d.groups.size(), 1u);
    ASSERT_EQ(d.records.size(), std::size(sizes));
    for (std::size_t q = 0; q < d.records.size(); ++q) {
        SCOPED_TRACE("frame " + std::to_string(q + 1));
        const auto [w, h] = sizes[q];
        ASSERT_EQ(d.records[q].size(), 32u + static_cast<std::size_t>(w * h));
        encoders::FrameRecordHead head = encoders::ReadHead(d.records[q].data());
        EXPECT_EQ(head.width, q + 1) << "list position";
        EXPECT_EQ(head.fullWidth, static_cast<std::uint32_t>(w));
        const auto frame = imaging::ReadBmpFrame(p.dir / ("frame" + std::to_string(q + 1) + ".bmp"));
        // Compares the bytes after the 32 of the head with the picture file, so a record with the
        // right head and another frame's pixels is found too.
        EXPECT_TRUE(std::equal(frame.pixels.begin(), frame.pixels.end(), d.records[q].begin() + 32));
    }
}

TEST(CompileDef, AListWithoutItsClosingSeparatorIsClosedByThePlanNotInTheList) {
    Project p;
    p.List("fff");
    // Taken before the compile, to show afterwards that closing the list happened in the plan and
    // left no trace in the workspace.
    const model::WorkspaceState before = p.ws.State();
    p.Compile();
    ParsedDef d = Parse(testing::ReadBytes(p.Def()));
    EXPECT_EQ(d.groupCount, 1u);
    // One group of three frames: 784 + 16 + 3 * 17 = 851.
    EXPECT_EQ(d.firstRecord, 851u);
    ASSERT_EQ(d.groups.size(), 1u);
    EXPECT_EQ(d.groups[0].offsets[0], 851u);
    EXPECT_EQ(d.groups[0].offsets[1], 851u + d.records[0].size());
    EXPECT_TRUE(p.ws.Holds(before)) << "the compile only reads the workspace";
    EXPECT_EQ(p.ws.frames.size(), 3);

    // The same list closed by hand gives the same bytes.
    const std::vector<std::uint8_t> open = testing::ReadBytes(p.Def());
    p.ws.frames.AddSeparator();
    p.Compile();
    EXPECT_EQ(testing::ReadBytes(p.Def()), open);
}

TEST(CompileDef, HeaderTypeSizeAndPaletteComeFromTheSettingsAndTheFirstFrame) {
    Project p;
    // The first frame is two pixels wider than the fixed width set later, so the header shows
    // which of the two sizes it was taken from.
    imaging::IndexedImage first = testing::RandomImage(452, 400, 1);
    first.palette[0] = 1, first.palette[1] = 2, first.palette[2] = 3, first.palette[3] = 4;
    p.Frame("first.bmp", first);
    p.Frame(30, 20);
    p.ws.settings.UserPick(model::Combo::DefType, 7);  // $42
    ParsedDef plain = (p.Compile(), p.Read());
    EXPECT_EQ(plain.defType, 0x42u);
    EXPECT_EQ(plain.width, 452u);
    EXPECT_EQ(plain.height, 400u);
    // A BMP palette entry is blue, green, red and a fourth byte; the DEF keeps red, green, blue
    // and drops the fourth, so 1, 2, 3, 4 becomes 3, 2, 1.
    EXPECT_EQ((std::vector<std::uint8_t>(plain.palette.begin(), plain.palette.begin() + 3)),
              (std::vector<std::uint8_t>{3, 2, 1}));
    const DefPalette expected = DefPaletteFromBmp(first.palette);
    EXPECT_EQ(plain.palette, std::vector<std::uint8_t>(expected.begin(), expected.end()));

    p.ws.settings.SetChecked(model::Check::FixedSize, true);
    p.ws.settings.fixedWidth.text = "450";
    p.ws.settings.fixedHeight.text = "400";
    // Forgets the calls of the first run, whose options had no fixed size and would fail the loop
    // below.
    p.encoder.seen->clear();
    CompileResult result = p.Compile();
    ParsedDef fixed = p.Read();
    EXPECT_EQ(fixed.width, 450u);
    EXPECT_EQ(fixed.height, 400u);
    EXPECT_EQ(result.width, 450u);
    for (const auto& seen : *p.encoder.seen) {
        EXPECT_EQ(seen.options.firstFrameWidth, 452) << "FirstFrameSize keeps the frame's own size";
        EXPECT_EQ(seen.options.firstFrameHeight, 400);
        EXPECT_TRUE(seen.options.fixedSize);
        EXPECT_EQ(seen.options.fixedWidth, 450);
        EXPECT_EQ(seen.options.fixedHeight, 400);
    }
}

TEST(CompileDef, EachFrameIsReadWithItsOwnSizeAndItsOwnOptions) {
    Project p;
    // The three frames have three different sizes, so a size carried over from the frame before
    // would be noticed.
    p.Frame(40, 30);
    p.ws.frames.AddSeparator();
    p.Frame(8, 6);
    p.Frame(16, 2);
    // SetMark counts entries from 0, so 3 is the fourth entry, the 16 x 2 frame, which the loop
    // below meets as k == 2.
    p.ws.frames.SetMark(3, true);
    auto& s = p.ws.settings;
    s.UserPick(model::Combo::Encoding, 2);  // type 3
    s.SetChecked(model::Check::Shadow, true);
    s.SetChecked(model::Check::LightBorder, true);
    s.SetChecked(model::Check::FixedOffsetX, true);
    s.SetChecked(model::Check::FixedOffsetY, true);
    s.offsetX.text = "-175";
    // The leading plus sign is accepted as part of the number and gives 12.
    s.offsetY.text = "+12";
    p.Compile();
    const auto seen = p.encoder.InListOrder();
    ASSERT_EQ(seen.size(), 3u);
    // The frames are entries 1, 3 and 4, as the separator takes number 2.
    const int widths[] = {40, 8, 16}, heights[] = {30, 6, 2}, positions[] = {1, 3, 4};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(seen[k].encodingType, 3);
        EXPECT_EQ(seen[k].width, widths[k]);
        EXPECT_EQ(seen[k].height, heights[k]);
        EXPECT_EQ(seen[k].options.listPosition, positions[k]);
        EXPECT_EQ(seen[k].options.marked, k == 2);
        EXPECT_TRUE(seen[k].options.shadow);
        EXPECT_TRUE(seen[k].options.lightBorder);
        EXPECT_FALSE(seen[k].options.fixedSize);
        EXPECT_EQ(seen[k].options.offsetX, -175);
        EXPECT_EQ(seen[k].options.offsetY, 12);
        EXPECT_EQ(seen[k].options.firstFrameWidth, 40);
        EXPECT_EQ(seen[k].options.firstFrameHeight, 30);
    }
}

TEST(CompileDef, TheTypeItemChoosesTheEncoding) {
    for (int item : {0, 1, 2, 3}) {
        Project p;
        p.List("f-");
        p.ws.settings.UserPick(model::Combo::Encoding, item);
        p.Compile();
        ASSERT_EQ(p.encoder.seen->size(), 1u);
        // The items are not in the order of the types: items 0, 1 and 2 stand for types 1, 2 and
        // 3, and item 3 for type 0.
        EXPECT_EQ(p.encoder.seen->front().encodingType, std::vector<int>({1, 2, 3, 0})[static_cast<std::size_t>(item)]);
        // The DEF type is not set in this test, yet it differs between the items: picking an
        // encoding moves it along.
        EXPECT_EQ(p.Read().defType, static_cast<std::uint32_t>(std::vector<int>({0x47, 0x45, 0x43, 0x45})[static_cast<std::size_t>(item)]));
    }
}

TEST(CompileDef, GroupIdsAndNamesInTheFile) {
    Project p;
    p.Frame("knight07.bmp", testing::RandomImage(8, 6, 1));
    p.Frame("walk1.bmp", testing::RandomImage(8, 6, 2));
    p.Frame("ab.bmp", testing::RandomImage(8, 6, 3));
    p.ws.frames.AddSeparator();
    p.Frame("attackframe03.bmp", testing::RandomImage(8, 6, 4));
    p.Frame("a.bmp", testing::RandomImage(8, 6, 5));
    p.ws.frames.AddSeparator();
    p.ws.settings.UserPick(model::Combo::DefType, 7);
    // With this monster type the group ids come from ws.groupIds, one for each group in order,
    // here 5 and 9.
    p.ws.settings.SetItemIndex(model::Combo::MonsterType, model::MonsterTypeCustom);
    p.ws.groupIds[0] = 5;
    p.ws.groupIds[1] = 9;
    CompileResult result = p.Compile();
    ParsedDef d = p.Read();
    ASSERT_EQ(d.groups.size(), 2u);
    EXPECT_EQ(d.groups[0].id, 5u);
    EXPECT_EQ(d.groups[1].id, 9u);
    EXPECT_EQ(result.groups, (std::vector<GroupSummary>{{5, 3}, {9, 2}}));
    // Each name fills 13 bytes. The five letters of "walk1" get three 0xCD bytes in front to make
    // eight before ".pcx" and a zero; "attackframe03" is cut to its first eight letters; "ab" and
    // "a" keep their ".bmp" and are filled with zeros at the end.
    const std::string cd(3, '\xCD');
    EXPECT_EQ(d.groups[0].names, (std::vector<std::string>{std::string("knight07.pcx") + '\0',
                                                           cd + "walk1.pcx" + '\0',
                                                           std::string("ab.bmp.pcx") + std::string(3, '\0')}));
    EXPECT_EQ(d.groups[1].names, (std::vector<std::string>{std::string("attackfr.pcx") + '\0',
                                                           std::string("a.bmp.pcx") + std::string(4, '\0')}));

    // With a mask the name becomes the mask and two characters of the frame's own name: "knight07"
    // gives "ab07.pcx", and five zeros fill the field.
    p.ws.settings.nameMask.text = "ab";
    p.ws.settings.SetItemIndex(model::Combo::MonsterType, 3);  // "Titan"
    p.Compile();
    d = p.Read();
    EXPECT_EQ(d.groups[0].names[0], std::string("ab07.pcx") + std::string(5, '\0'));
    EXPECT_EQ(d.groups[1].names[1], std::string("aba..pcx") + std::string(5, '\0'));
    EXPECT_EQ(d.groups[0].id, 5u) << "table entry 0 starts the sequence";
    // groupIds[1] still holds 9, so the 7 shows that the second id no longer comes from that
    // table.
    EXPECT_EQ(d.groups[1].id, 7u);
}

// The gauge values of a run over a list of `entries` entries, separators included.
std::vector<int> ExpectedGauge(int entries) {
    // The five steps before the first frame. Of these the plan makes the first four, up to 12.
    std::vector<int> g = {1, 5, 10, 12, 15};
    // Short lists move by 2 for each entry and lists from 80 entries on by 1. The values stop at
    // 100: with a step of 2 the 43rd entry reaches it, and later entries repeat it.
    const int step = entries < 80 ? 2 : 1;
    for (int i = 0; i < entries; ++i) g.push_back(std::min(100, g.back() + step));
    // Four steps of 10 after the last entry, then 100 and the return to rest at 0. For three
    // entries: 21, 31, 41, 51, 61, 100, 0.
    for (int i = 0; i < 4; ++i) g.push_back(std::min(100, g.back() + 10));
    g.push_back(100);
    g.push_back(0);
    return g;
}

TEST(CompileDef, GaugeValuesInOrder) {
    Project small;
    small.List("ff");
    small.Compile();
    EXPECT_EQ(small.prompter.gauge, (std::vector<int>{1, 5, 10, 12, 15, 17, 19, 21, 31, 41, 51, 61, 100, 0}));
    // Two frames and the separator the plan adds count as three entries. Checking the helper
    // against the values written out above lets the longer lists below rely on it.
    EXPECT_EQ(ExpectedGauge(3), small.prompter.gauge);

    for (int entries : {79, 80}) {
        Project p;
        p.Frame();
        // Repeats the first file, so one picture serves the whole list; with the first frame this
        // makes entries - 1.
        for (int i = 1; i < entries - 1; ++i) p.ws.frames.Append(p.ws.frames.at(0).text);
        p.Compile();  // the plan closes the list: the 79th / 80th entry
        ASSERT_EQ(p.ws.frames.size(), entries - 1);
        EXPECT_EQ(p.prompter.gauge, ExpectedGauge(entries)) << entries << " entries";
    }
    std::vector<int> g80 = ExpectedGauge(80);
    EXPECT_EQ(g80[5], 16);
    // Five values come first, so index 84 is the 80th entry: 15 + 80 = 95, still below the cap.
    EXPECT_EQ(g80[84], 95) << "one per entry from 80 entries on";
}

TEST(CompileDef, NoLimitOfFiveHundredFrames) {
    Project p;
    p.Frame(4, 1);
    // The same small file 1200 times. Each entry still gets a record of its own, 32 bytes of head
    // and 4 pixels.
    for (int i = 0; i < 1199; ++i) p.ws.frames.Append(p.ws.frames.at(0).text);
    p.ws.frames.AddSeparator();
    p.Frame(4, 2);
    p.Compile();
    ParsedDef d = p.Read();
    ASSERT_EQ(d.groups.size(), 2u);
    EXPECT_EQ(d.groups[0].offsets.size(), 1200u);
    // The tables of 1201 frames end at 784 + 32 + 20417 = 21233, and the first group's records
    // take 43200 more, so the second group begins at 64433.
    EXPECT_EQ(d.groups[1].offsets[0], 784 + 2 * 16 + 1201 * 17 + 1200 * 36u);
}

TEST(CompileDef, RelativeDefPathResolvesAgainstTheWorkingFolder) {
    Project p;
    p.List("f-");
    std::filesystem::create_directory(p.dir / "out");
    // The frames stay in the parent folder and are listed by full path, so moving the working
    // folder affects the DEF's relative name alone.
    p.ws.workingFolder = p.dir / "out";
    p.ws.settings.defFile.text = "sprites.def";
    CompileResult result = p.Compile();
    EXPECT_EQ(result.path, p.dir / "out" / "sprites.def");
    EXPECT_TRUE(std::filesystem::exists(p.dir / "out" / "sprites.def"));

    // Frames named relative to the working folder are found there too.
    Project rel;
    rel.Frame();
    // The same file a second time, now by its bare name, which must resolve against the working
    // folder for the DEF to get two records.
    rel.ws.frames.Append("frame1.bmp");
    rel.ws.settings.defFile.text = (rel.dir / "abs.def").string();
    EXPECT_EQ(rel.Compile().path, rel.dir / "abs.def");
    EXPECT_EQ(rel.Read().records.size(), 2u);
}

// Every way a run can fail, each after the output would have been touched in a run that
// writes as it goes: the previous DEF stays byte for byte, no other file appears, no frame
// changes, and the failure carries the tool's text.
TEST(CompileDef, AFailedRunLeavesEverythingAsItWas) {
    struct Case {
        std::string name;
        std::function<void(Project&)> setUp;
        std::string text;    // the failure's text
        std::string detail;  // the file it names, relative to the folder ("" for none)
    };
    // The list built below is "fff-ff-", so frame4.bmp is entry 5, the number the messages give,
    // because the separator counts as an entry.
    const Case cases[] = {
        {"third frame missing",
         [](Project& p) { std::filesystem::remove(p.dir / "frame3.bmp"); }, "File not found", "frame3.bmp"},
        {"first frame missing",
         [](Project& p) { std::filesystem::remove(p.dir / "frame1.bmp"); }, "File not found", "frame1.bmp"},
        {"fixed size not an integer",
         [](Project& p) {
             p.ws.settings.SetChecked(model::Check::FixedSize, true);
             p.ws.settings.fixedWidth.text = "45O";
         },
         "'45O' is not a valid integer value (\"Fixed Size:\" X, the fixed width)", ""},
        {"fixed height not an integer",
         [](Project& p) {
             p.ws.settings.SetChecked(model::Check::FixedSize, true);
             p.ws.settings.fixedWidth.text = "8";
             p.ws.settings.fixedHeight.text = "";
         },
         "'' is not a valid integer value (\"Fixed Size:\" Y, the fixed height)", ""},
        {"absolute X offset not an integer",
         [](Project& p) {
             p.ws.settings.SetChecked(model::Check::FixedOffsetX, true);
             p.ws.settings.offsetX.text = "abc";
         },
         "'abc' is not a valid integer value (\"X:\", the absolute X offset)", ""},
        {"absolute Y offset not an integer",
         [](Project& p) {
             p.ws.settings.SetChecked(model::Check::FixedOffsetY, true);
             p.ws.settings.offsetY.text = "1.5";
         },
         "'1.5' is not a valid integer value (\"Y:\", the absolute Y offset)", ""},
        {"a frame the encoding refuses",
         [](Project& p) { p.dir.Write("frame4.bmp", imaging::EncodeBmp(testing::RandomImage(5, 3, 9))); },
         "Frame 5 (frame4.bmp): the frame is 5 pixels wide", "frame4.bmp"},
        {"a frame that is no BMP",
         [](Project& p) { p.dir.WriteText("frame2.bmp", "BM cut"); }, "Read beyond end of file",
         "frame2.bmp"},
        {"Custom with more than 22 groups",
         [](Project& p) {
             // Adds 21 groups of one frame to the two already there, 23 in all and one more than
             // the table of ids holds.
             for (int i = 0; i < 21; ++i) {
                 p.ws.frames.Append(p.ws.frames.at(0).text);
                 p.ws.frames.AddSeparator();
             }
             p.ws.settings.SetItemIndex(model::Combo::MonsterType, model::MonsterTypeCustom);
         },
         "The monster type \"Custom\" takes its group ids from a table of 22, but the list has 23 groups (\"Type of monster\")", ""},
        {"DEF named like a frame",
         [](Project& p) { p.ws.settings.defFile.text = "frame4.bmp"; },
         "The DEF file would replace frame 5 of the list; give the DEF another name", "frame4.bmp"},
        {"DEF folder missing",
         [](Project& p) { p.ws.settings.defFile.text = "no-such-folder/x.def"; },
         "The folder of the DEF file does not exist", "no-such-folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        p.List("fff-ff-");
        p.dir.WriteText("Temp.def", "the previous DEF");
        // Runs before the snapshot, so what the case itself removes or rewrites belongs to the
        // state that must be kept.
        c.setUp(p);
        auto before = p.dir.Snapshot();
        std::string detail;
        EXPECT_EQ(Failure(p, &detail), c.text);
        EXPECT_EQ(detail, c.detail.empty() ? "" : (p.dir / c.detail).string());
        EXPECT_EQ(p.dir.Snapshot(), before);
        EXPECT_TRUE(p.prompter.calls.empty());
        // These failures come after the gauge has started, unlike the malformed lists further
        // down, which leave it empty. The assertion also guards the call of back().
        ASSERT_FALSE(p.prompter.gauge.empty());
        EXPECT_EQ(p.prompter.gauge.back(), 0) << "the gauge goes back to rest";
    }
}

TEST(CompileDef, TheFirstFailingFrameInListOrderIsReported) {
    for (int jobs : {1, 8}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        Project p;
        p.List("ff");
        // Entries 3 and 5 are refused by the encoder and the 40 after them do not exist. With 8
        // threads a later failure may come up first, yet entry 3 must be the one reported.
        p.Frame(5, 2);
        p.List("f");
        p.Frame(5, 3);
        for (int i = 0; i < 40; ++i) p.ws.frames.Append((p.dir / "missing.bmp").string());
        std::string detail;
        EXPECT_EQ(Failure(p, &detail, jobs), "Frame 3 (frame3.bmp): the frame is 5 pixels wide");
        EXPECT_EQ(detail, (p.dir / "frame3.bmp").string());
        // The gauge moved for the failing entry, then went back to 0.
        EXPECT_EQ(p.prompter.gauge, (std::vector<int>{1, 5, 10, 12, 15, 17, 19, 21, 0}));
        EXPECT_EQ(p.ws.frames.size(), 45) << "the list is as it was";
    }
}

TEST(CompileDef, TheBytesDoNotDependOnTheThreadCount) {
    Project p;
    for (int g = 0; g < 6; ++g) {
        // Gives 54 frames with widths from 7 to 29, which stays clear of the refused 5, and
        // heights from 3 to 11, so that their encoding times and record sizes vary.
        for (int i = 0; i < 9; ++i) p.Frame(7 + (g * 9 + i) % 23, 3 + i);
        p.ws.frames.AddSeparator();
    }
    std::vector<std::vector<std::uint8_t>> files;
    // The last value, 0, is the default of Compile, where no thread count is given.
    for (int jobs : {1, 2, 8, 0}) {
        p.prompter = {};
        CompileResult result = p.Compile(jobs);
        // Each run replaces the same DEF, so its bytes are kept before the next one starts.
        files.push_back(testing::ReadBytes(result.path));
        EXPECT_EQ(p.prompter.gauge, ExpectedGauge(p.ws.frames.size())) << jobs << " jobs: the gauge moves in order";
    }
    for (std::size_t i = 1; i < files.size(); ++i) EXPECT_EQ(files[i], files[0]);
}

// The plan reads the heads of a long list on several threads, each a stretch of the list: the
// same heads as on one, frames whose head cannot be read left to the pipeline, which still
// reports the first of them in list order.
TEST(CompilePlan, TheHeadsAreTheSameReadOnOneThreadOrSeveral) {
    Project p;
    for (int i = 0; i < 230; ++i) {
        // Three files that do not exist and, at 170, one that exists but holds no picture: both
        // kinds of unreadable head, placed well inside the list.
        if (i == 140 || i == 141 || i == 200) {
            p.ws.frames.Append((p.dir / ("missing" + std::to_string(i) + ".bmp")).string());
        } else if (i == 170) {
            p.ws.frames.Append(p.dir.WriteText("notes.bmp", "no picture").string());
        } else {
            p.Frame(6 + i % 17, 2 + i % 5);  // never 5 wide, which the stand-in refuses
        }
        // Separators after 50, 100, 150 and 200 frames make the list cross group borders; the last
        // 30 frames are closed by the plan.
        if (i % 50 == 49) p.ws.frames.AddSeparator();
    }
    // Makes the plan alone, on the given number of threads, and turns each head into a line of
    // text. The inode is part of it because sizes repeat along the list: it tells apart two frames
    // of equal size whose heads were exchanged.
    const auto heads = [&](int threads) {
        CompileGauge gauge(p.prompter);
        PlanOptions options;
        options.jobs = threads;
        const CompilePlan plan = PlanCompile(p.ws, gauge, options);
        std::vector<std::string> out;
        for (const PlannedGroup& group : plan.groups)
            for (const PlannedFrame& frame : group.frames)
                out.push_back(!frame.head ? "none"
                                          : std::to_string(frame.head->width) + "x" + std::to_string(frame.head->height) +
                                                (frame.head->trueColour ? " colour " : " indexed ") +
                                                std::to_string(frame.head->fileBytes) + " " +
                                                std::to_string(frame.head->identity ? frame.head->identity->inode : 0));
        return out;
    };
    const std::vector<std::string> one = heads(1);
    ASSERT_EQ(one.size(), 230u);
    EXPECT_EQ(one[0], "none") << "the first frame is read whole, not by its head";
    // A head that cannot be read is left empty and does not stop the plan.
    for (std::size_t i : {140u, 141u, 170u, 200u}) EXPECT_EQ(one[i], "none") << i;
    EXPECT_NE(one[1], "none");
    for (int threads : {2, 3, 4, 8}) EXPECT_EQ(heads(threads), one) << threads << " threads";

    // Now the whole run: of the four unreadable frames the one at index 140 comes first in the
    // list and has to be the one named, on one thread as on four.
    for (int jobs : {1, 4}) {
        std::string detail;
        EXPECT_EQ(Failure(p, &detail, jobs), "File not found") << jobs << " jobs";
        EXPECT_EQ(detail, (p.dir / "missing140.bmp").string()) << jobs << " jobs";
    }
}

TEST(CompileDef, FixedSizeBelowOneOrBeyondAFrameIsRefused) {
    struct Case {
        std::string x, y;
        bool refused;
    };
    // The limits from both sides: a width of 65532 passes and 65533 does not, and less than 1 is
    // refused on either side. For 20000 x 20000 each side is within the limit for the width, yet
    // together they make 400 million pixels and are refused.
    const Case cases[] = {{"0", "400", true}, {"450", "0", true}, {"-3", "-3", true}, {"1", "1", false},
                          {"65532", "1", false}, {"65533", "1", true}, {"1", "65536", true}, {"20000", "20000", true}};
    for (const auto& c : cases) {
        Project p;
        p.List("f-");
        p.ws.settings.SetChecked(model::Check::FixedSize, true);
        p.ws.settings.fixedWidth.text = c.x;
        p.ws.settings.fixedHeight.text = c.y;
        std::string text = Failure(p);
        EXPECT_EQ(!text.empty(), c.refused) << c.x << " x " << c.y << ": " << text;
        if (c.refused) {
            // The message quotes both numbers even when one alone is at fault, for example "0 x
            // 400".
            EXPECT_NE(text.find(c.x + " x " + c.y), std::string::npos) << text;
        }
        EXPECT_EQ(std::filesystem::exists(p.Def()), !c.refused);
    }
    // Unticked, the texts are not read.
    Project p;
    p.List("f-");
    p.ws.settings.fixedWidth.text = "none";
    EXPECT_TRUE(p.Compile().written);
}

TEST(CompileDef, TypeZeroNeverReadsTheAbsoluteOffsets) {
    Project p;
    p.List("f-");
    // Item 3 is encoding type 0. "Auto" is no integer, and with the default encoding such a text
    // fails the run when the offset is ticked, so a written DEF shows that it was not parsed.
    p.ws.settings.UserPick(model::Combo::Encoding, 3);
    p.ws.settings.SetChecked(model::Check::FixedOffsetX, true);
    p.ws.settings.offsetX.text = "Auto";
    EXPECT_TRUE(p.Compile().written);
    EXPECT_EQ(p.encoder.seen->front().options.offsetX, 0);
}

TEST(CompileDef, MalformedListsAreRefusedBeforeAnythingChanges) {
    // A separator at the start, two in the middle and two at the end: each leaves a group without
    // a frame.
    for (std::string pattern : {"-ff-", "ff--f-", "ff-f--"}) {
        Project p;
        p.List(pattern);
        // Ticked so that the empty list of calls below also shows the refusal coming before the
        // palette check could report or ask.
        p.ws.settings.SetChecked(model::Check::PaletteCheck, true);
        auto list = p.ws.frames;
        std::string text = Failure(p);
        // Matches "(entry" as well as "(entries", whichever the message uses.
        EXPECT_NE(text.find("(entr"), std::string::npos) << pattern << ": " << text;
        EXPECT_EQ(p.ws.frames, list);
        EXPECT_TRUE(p.prompter.calls.empty());
        EXPECT_TRUE(p.prompter.gauge.empty());
        EXPECT_FALSE(std::filesystem::exists(p.Def()));
    }
}

#ifndef _WIN32  // folder permissions of Linux
TEST(CompileDef, AReadOnlyFolderFailsWithTheToolsText) {
    // Permissions do not hold root back, so the compile would succeed and the test would fail for
    // no reason of the tool's.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    Project p;
    p.List("f-");
    std::filesystem::create_directory(p.dir / "locked");
    // Read and execute without write: the folder can be found and entered, but no file can be
    // created in it.
    std::filesystem::permissions(p.dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    p.ws.settings.defFile.text = (p.dir / "locked" / "x.def").string();
    std::string detail;
    EXPECT_EQ(Failure(p, &detail), "File access denied");
    EXPECT_EQ(detail, (p.dir / "locked" / "x.def").string());
}
#endif

}  // namespace
}  // namespace spriteloom::compiler

namespace spriteloom::compiler {
namespace {

// The plan holds the whole run, read and checked once: groups with their ids, names and the
// frames' own options, the header, the DEF file and the run's options.
TEST(CompilePlan, HoldsEveryGroupFrameAndSettingOfTheRun) {
    Project p;
    // Entries 1 and 2 are frames, 3 is the separator and 4 a frame; the plan closes the list with
    // a fifth, which is the count in listEntries.
    p.List("ff-f");
    // Index 1 from 0, the second frame, whose name and options are checked closely below.
    p.ws.frames.SetMark(1, true);
    model::Settings& s = p.ws.settings;
    s.SetItemIndex(model::Combo::Encoding, model::TypeItemOf(3));
    s.SetItemIndex(model::Combo::DefType, model::kFormatsMonsters);
    s.SetItemIndex(model::Combo::MonsterType, model::MonsterTypeCustom);
    p.ws.groupIds = {9, 4};
    s.SetChecked(model::Check::Shadow, true);
    s.SetChecked(model::Check::FixedSize, true);
    // Unlike the frames' own 8 x 6 in both directions, so the header's size and the first frame's
    // size cannot be taken for each other.
    s.fixedWidth.text = "32";
    s.fixedHeight.text = "5";
    s.SetChecked(model::Check::FixedOffsetX, true);
    s.offsetX.text = "-7";
    s.nameMask.text = "ab";
    s.defFile.text = "out.def";

    CompileGauge gauge(p.prompter);
    const CompilePlan plan = PlanCompile(p.ws, gauge);
    // Planning ends at 12; the step to 15 and those after it belong to the run.
    EXPECT_EQ(p.prompter.gauge, (std::vector<int>{1, 5, 10, 12}));
    EXPECT_EQ(p.ws.frames.size(), 4) << "the plan closes the list; the list stays as it is";
    EXPECT_EQ(plan.listEntries, 5);
    EXPECT_EQ(plan.output, p.dir / "out.def");
    EXPECT_EQ(plan.encodingType, 3);
    EXPECT_EQ(plan.header.defType, 0x42u);
    EXPECT_EQ(plan.header.groupCount, 2u);
    EXPECT_EQ(plan.header.defWidth, 32u) << "the fixed size";
    EXPECT_EQ(plan.header.defHeight, 5u);
    ASSERT_NE(plan.firstFrame, nullptr);
    // The first frame is kept decoded in the plan with its own width, although the header has the
    // fixed one.
    EXPECT_EQ(plan.firstFrame->width, 8);
    ASSERT_EQ(plan.groups.size(), 2u);
    EXPECT_EQ(plan.groups[0].id, 9u);
    EXPECT_EQ(plan.groups[1].id, 4u);
    ASSERT_EQ(plan.groups[0].frames.size(), 2u);
    ASSERT_EQ(plan.groups[1].frames.size(), 1u);
    const PlannedFrame& second = plan.groups[0].frames[1];
    EXPECT_EQ(second.file, p.dir / "frame2.bmp");
    // The name field is read up to its first zero byte. The mask "ab" is followed by "e2", the
    // last two characters of "frame2".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.name.data())), "abe2.pcx");
    EXPECT_TRUE(second.options.marked);
    EXPECT_EQ(second.options.listPosition, 2);
    EXPECT_FALSE(plan.groups[1].frames[0].options.marked);
    EXPECT_EQ(plan.groups[1].frames[0].options.listPosition, 4);
    EXPECT_TRUE(second.options.shadow);
    EXPECT_TRUE(second.options.fixedSize);
    EXPECT_EQ(second.options.offsetX, -7);
    EXPECT_EQ(second.options.offsetY, 0) << "fixedOffsetY is not ticked";
    EXPECT_EQ(second.options.firstFrameWidth, 8);
    EXPECT_EQ(second.options.firstFrameHeight, 6);
}

// After the plan, nothing reads the workspace, and the first frame is not read again: a first
// frame replaced in the middle of the run does not give a DEF with one file's size or palette
// and another's pixels. The other frames are read by the run, once each.
TEST(CompilePlan, ThePipelineRunsOnThePlanAlone) {
    for (int jobs : {1, 8}) {
        // The fake encoder shows what the run was given; the real ones show that the same holds
        // with the encoders the tool uses.
        for (bool realEncoder : {false, true}) {
            SCOPED_TRACE(std::to_string(jobs) + " jobs, " + (realEncoder ? "the tool's encoders" : "a fake encoder"));
            Project p;
            const std::filesystem::path first = p.Frame(8, 6);
            p.Frame(8, 6);
            p.Frame(8, 6);
            // Kept before the file is replaced, as the source of the picture expected in the DEF.
            const std::vector<std::uint8_t> firstBytes = testing::ReadBytes(first);
            CompilePlan plan;
            {
                CompileGauge gauge(p.prompter);
                plan = PlanCompile(p.ws, gauge);
            }
            // Empties the workspace between plan and run, so a run that still looked at it would
            // find neither the frames nor the settings.
            p.ws = model::Workspace();
            // Differs from the planned first frame in size, palette and pixels, so whichever of
            // them was read again would show in the checks below.
            imaging::IndexedImage other = testing::RandomImage(12, 3, 99);
            other.palette.fill(0x5A);
            p.dir.Write("frame1.bmp", imaging::EncodeBmp(other));
            // The third frame is replaced as well, at the same size. The plan holds no pixels for
            // it, so the run must deliver the new picture.
            const imaging::IndexedImage third = testing::RandomImage(8, 6, 77);
            p.dir.Write("frame3.bmp", imaging::EncodeBmp(third));

            CompileGauge gauge(p.prompter);
            const CompileResult result =
                RunCompilePlan(plan, gauge, {.jobs = jobs}, realEncoder ? FrameEncoder(EncodeFrame) : FrameEncoder(p.encoder));
            ASSERT_TRUE(result.written);
            const ParsedDef d = Parse(testing::ReadBytes(plan.output));
            const imaging::IndexedImage original = imaging::DecodeBmp(firstBytes, first.string());
            EXPECT_EQ(d.width, 8u);
            EXPECT_EQ(d.height, 6u);
            // Red is the third byte of a BMP palette entry and the first of a DEF one, hence index
            // 2 against index 0.
            EXPECT_EQ(d.palette[0], original.palette[2]) << "red of entry 0, from the file as planned";
            ASSERT_EQ(d.records.size(), 3u);
            ASSERT_EQ(plan.groups.size(), 1u);
            ASSERT_EQ(plan.groups[0].frames.size(), 3u);
            const encoders::FrameOptions& options = plan.groups[0].frames[0].options;
            // The expected record is made directly from the saved picture with the options of the
            // plan and encoding type 1, by the same encoder the run used.
            const std::vector<std::uint8_t> firstRecord =
                realEncoder ? FrameRecordOf(1, original, options) : FakeEncoder::Record(1, original, options);
            EXPECT_EQ(d.records[0], firstRecord) << "the first frame's pixels as planned";
            const encoders::FrameOptions& thirdOptions = plan.groups[0].frames[2].options;
            const std::vector<std::uint8_t> thirdRecord = realEncoder ? FrameRecordOf(1, third, thirdOptions)
                                                                      : FakeEncoder::Record(1, third, thirdOptions);
            EXPECT_EQ(d.records[2], thirdRecord) << "a later frame as the run read it";
        }
    }
}

}  // namespace
}  // namespace spriteloom::compiler
