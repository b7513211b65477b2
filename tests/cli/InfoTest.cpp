/*
 * Tests of the `info` command, run through the command line on a small DEF that `CompileSample`
 * builds in a fresh temporary folder. The JSON and the text output are checked against two
 * independent sources: the result the compile returned and the same file read back with
 * `ReadDefFile`. `Numbers` and `WordsOfLineWith` pull values out of the output, so no JSON parser
 * is linked in. The last test damages copies of the good DEF byte by byte and expects an exact
 * message for each.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "InfoExtractCli.h"
#include "compiler/DefReader.h"
#include "support/BmpBuilder.h"

namespace spriteloom::testing {
namespace {

namespace fs = std::filesystem;

// Two groups with the ids 5 and 9 ("Custom"), type 1, DEF type $42; one name of 9 characters.
compiler::CompileResult CompileSample(const TempDir& dir) {
    // The three names cover three lengths: 9 characters (padded in front), 12 (kept up to the
    // extension) and 17 (cut). The expected names in the tests below depend on them.
    return CompileFrames(dir / "src",
                         {{{"walk1.bmp", CreatureLikeImage(60, 40, 1)}, {"knight07.bmp", CreatureLikeImage(60, 40, 2)}},
                          {{"attackframe01.bmp", CreatureLikeImage(60, 40, 3)}}},
                         "sample.def", [](model::Workspace& ws) {
                             ws.settings.UserPick(model::Combo::DefType, 7);
                             ws.settings.SetItemIndex(model::Combo::MonsterType, model::MonsterTypeCustom);
                             // Indexed by group in list order from 0, so 5 goes to the first group
                             // and 9 to the second.
                             ws.groupIds[0] = 5;
                             ws.groupIds[1] = 9;
                         });
}

// The numbers that follow `"key": ` in `json`, in order.
std::vector<long long> Numbers(const std::string& json, const std::string& key) {
    std::vector<long long> out;
    // The opening quote and the colon belong to the marker, so "size" does not match inside
    // "recordSize", nor "id" inside "width".
    const std::string marker = "\"" + key + "\": ";
    for (std::size_t at = json.find(marker); at != std::string::npos; at = json.find(marker, at + 1)) {
        const char* from = json.c_str() + at + marker.size();
        char* end = nullptr;
        const long long value = std::strtoll(from, &end, 10);
        // `strtoll` leaves `end` at `from` when no number follows, so a key whose value is a
        // string or an object adds nothing.
        if (end != from) out.push_back(value);
    }
    return out;
}

// The blank-separated words of the line of `text` that contains `part`.
std::vector<std::string> WordsOfLineWith(const std::string& text, const std::string& part) {
    const std::size_t at = text.find(part);
    if (at == std::string::npos) return {};
    // On the first line `rfind` gives npos, and adding 1 wraps it to 0, the start of the text.
    const std::size_t begin = text.rfind('\n', at) + 1;
    // On a last line without a newline the count becomes huge, and `substr` clamps it to the end
    // of the text.
    std::istringstream line(text.substr(begin, text.find('\n', at) - begin));
    std::vector<std::string> words;
    for (std::string w; line >> w;) words.push_back(w);
    return words;
}

TEST(Info, JsonAgreesWithWhatTheCompileReported) {
    TempDir dir;
    const compiler::CompileResult compiled = CompileSample(dir);
    ASSERT_TRUE(compiled.written);
    ProgramRun run = RunCli({"info", compiled.path.string(), "--json"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string& json = run.out;

    // The whole list is compared, so this also demands that the key occurs exactly once with a
    // number.
    EXPECT_EQ(Numbers(json, "size"), std::vector<long long>{static_cast<long long>(compiled.bytes)});
    EXPECT_EQ(Numbers(json, "defType"), std::vector<long long>{compiled.defType});
    // Only the first match is compared: the size of the whole DEF has to come before any other
    // "width" in the output.
    EXPECT_EQ(Numbers(json, "width").front(), compiled.width);
    EXPECT_EQ(Numbers(json, "height").front(), compiled.height);
    std::vector<long long> ids, counts;
    for (const compiler::GroupSummary& g : compiled.groups) ids.push_back(g.id), counts.push_back(g.frames);
    EXPECT_EQ(Numbers(json, "id"), ids);
    // For the sample the list becomes 3, 2, 1.
    counts.insert(counts.begin(), 3);  // the frames in all, then per group
    EXPECT_EQ(Numbers(json, "frameCount"), counts);

    // Every frame as the reader sees it: offsets, sizes, margins.
    const compiler::DefFile def = compiler::ReadDefFile(compiled.path);
    // Filled group by group and frame by frame, the order in which the JSON must list the frames.
    std::vector<long long> offsets, records, lefts, tops;
    for (const auto& g : def.groups)
        for (const auto& f : g.frames) {
            offsets.push_back(f.offset), records.push_back(f.recordSize);
            lefts.push_back(f.head.leftMargin), tops.push_back(f.head.topMargin);
        }
    EXPECT_EQ(Numbers(json, "offset"), offsets);
    EXPECT_EQ(Numbers(json, "recordSize"), records);
    EXPECT_EQ(Numbers(json, "leftMargin"), lefts);
    EXPECT_EQ(Numbers(json, "topMargin"), tops);
    // 784 bytes of header, 16 for the head of each of two groups, and 17 per frame (13 for the
    // name, 4 for the offset): the first record starts at 867.
    EXPECT_EQ(offsets.front(), 784 + 2 * 16 + 3 * 17);
    // The last record ends exactly where the file ends, which the "cut file" case below relies on.
    EXPECT_EQ(offsets.back() + records.back(), static_cast<long long>(compiled.bytes));

    // Names are single-byte text: the 0xCD padding comes out as \u00cd.
    EXPECT_NE(json.find("\"name\": \"\\u00cd\\u00cd\\u00cdwalk1.pcx\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"name\": \"attackfr.pcx\""), std::string::npos);
    EXPECT_NE(json.find("\"defTypeCaption\": \"$42 (Monsters)\""), std::string::npos);

    // And it is one well-formed document.
    if (std::system("python3 -c '' 2>/dev/null") == 0) {
        const fs::path saved = dir.WriteText("info.json", json);
        // The path travels as an argument, quoted for the shell, and is not pasted into the Python
        // source. A parse error makes Python exit with a nonzero status.
        const std::string check = "python3 -c 'import json,sys; json.load(open(sys.argv[1]))' " + ShellQuoted(saved.string());
        EXPECT_EQ(std::system(check.c_str()), 0) << json;
    }
}

TEST(Info, TextListsTypeSizePaletteAndEveryFrame) {
    TempDir dir;
    const compiler::CompileResult compiled = CompileSample(dir);
    ProgramRun run = RunCli({"info", compiled.path.string()}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string& text = run.out;
    EXPECT_NE(text.find("Size:       " + std::to_string(compiled.bytes) + " bytes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DEF type:   $42 (66), \"$42 (Monsters)\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Frame size: 60 x 40\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Palette:    256 entries, "), std::string::npos) << text;
    EXPECT_NE(text.find("Groups:     2, 3 frames in all\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Group 1: id 5, 2 frames\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Group 2: id 9, 1 frame\n"), std::string::npos) << text;
    // A frame row: number, name (0xCD shown as \xcd), offset, type, sizes.
    const compiler::DefFile def = compiler::ReadDefFile(compiled.path);
    ASSERT_EQ(def.groups.size(), 2u);
    ASSERT_EQ(def.groups[0].frames.size(), 2u);
    const auto& first = def.groups[0].frames[0];
    const auto& h = first.head;
    // The row is split at blanks, so "60 x 40" gives three words and the left margin keeps its
    // comma.
    const std::vector<std::string> expected = {"1", "\\xcd\\xcd\\xcdwalk1.pcx", std::to_string(first.offset), "1",
                                               "60", "x", "40", std::to_string(h.width), "x", std::to_string(h.height),
                                               std::to_string(h.leftMargin) + ",", std::to_string(h.topMargin),
                                               std::to_string(first.recordSize)};
    EXPECT_EQ(WordsOfLineWith(text, "walk1.pcx"), expected) << text;
}

TEST(Info, DamagedDefsFailWithTheReasonAndExitStatus1) {
    TempDir dir;
    const compiler::CompileResult compiled = CompileSample(dir);
    const std::vector<std::uint8_t> good = ReadBytes(compiled.path);
    const compiler::DefFile def = compiler::ReadDefFile(compiled.path);
    ASSERT_EQ(def.groups.size(), 2u);
    ASSERT_FALSE(def.groups[1].frames.empty());
    const std::size_t size = good.size();
    // Takes the bytes by value, so `good` stays intact for the next case. The lowest byte goes
    // first: 1000000 (0x000F4240) is stored as 40 42 0F 00.
    auto set32 = [](std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    };
    // One missing byte is enough, since the record of the last frame runs to the end of the file.
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 1);
    // A block holds its 16-byte head, then all names, then all offsets. Past the two names and the
    // first offset of 4 bytes lies the offset of frame 2, at 830.
    const std::size_t secondOffsetField = 784 + 16 + 2 * 13 + 4;
    const std::size_t group2 = def.groups[1].blockOffset;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    // The frame count sits 4 bytes into a block. With 1000000 there, the block needs 16 + 17 *
    // 1000000 = 17000016 bytes, the number in the message. Sizes in the messages are those of the
    // damaged file, hence `size - 1` for the cut one.
    const Case cases[] = {
        {"cut file", cut,
         "Group 2, frame 1: the record of " + std::to_string(def.groups[1].frames[0].recordSize) + " bytes at offset " +
             std::to_string(def.groups[1].frames[0].offset) + " runs past the end of the file (size " +
             std::to_string(size - 1) + ")"},
        {"offset past the end", set32(good, secondOffsetField, static_cast<std::uint32_t>(size + 100)),
         "Group 1, frame 2: the record at offset " + std::to_string(size + 100) + " runs past the end of the file (size " +
             std::to_string(size) + ")"},
        {"frame count larger than the file", set32(good, group2 + 4, 1000000),
         "Group 2: its 1000000 frames need a block of 17000016 bytes at offset " + std::to_string(group2) +
             ", which runs past the end of the file (size " + std::to_string(size) + ")"},
        {"header cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 100),
         "The file is 100 bytes long, shorter than the 784-byte DEF header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.Write("damaged.def", c.bytes);
        // `--json` changes nothing about a failure: stdout stays empty, so a script never receives
        // half a document, and the reason goes to stderr as plain text.
        for (bool json : {false, true}) {
            std::vector<std::string> args = {"info", file.string()};
            if (json) args.push_back("--json");
            ProgramRun run = RunCli(args, dir.path());
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "spriteloom-cli info: " + c.text + ": " + file.string() + "\n");
        }
    }

    ProgramRun missing = RunCli({"info", (dir / "none.def").string()}, dir.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "spriteloom-cli info: File not found: " + (dir / "none.def").string() + "\n");
}

}  // namespace
}  // namespace spriteloom::testing
