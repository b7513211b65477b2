// The extract's plan without the binary: what it names each file, what the project holds, and
// what it refuses before anything is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>

#include "cli/InfoExtractCli.h"
#include "compiler/DefReader.h"
#include "compiler/ExtractCheck.h"
#include "compiler/ExtractPlan.h"
#include "compiler/ExtractWriter.h"
#include "encoders/ConverFileBMPtoPCX0.h"
#include "encoders/ConverFileBMPtoPCX3.h"
#include "compiler/FrameNames.h"
#include "imaging/BmpFile.h"
#include "model/Settings.h"
#include "model/ToolError.h"
#include "projects/DefList.h"
#include "support/RecordBytes.h"
#include "support/BmpBuilder.h"
#include "support/TempDir.h"

namespace spriteloom::compiler {
namespace {

namespace fs = std::filesystem;
using model::Check;
using model::Combo;

// Planning in memory creates nothing, so this folder need not exist. Tests that write files plan
// into a TempDir instead.
const fs::path kOut = "/nowhere/out";

// A type-0 frame: the stored area is the whole canvas, RandomImage(32, 32, seed).
testing::RecordFrame Frame(const std::string& name, std::uint32_t seed) {
    // The seed decides the pixels: equal seeds give equal record bytes, different seeds different
    // pictures. Tests use this to say whether two frames of one name may share a file.
    return {name, encoders::ConverFileBMPtoPCX0(testing::RandomImage(32, 32, seed), {})};
}

testing::RecordGroup Group(std::uint32_t id, std::vector<testing::RecordFrame> frames) { return {id, std::move(frames)}; }

// A DEF in memory and its reader.
struct TestDef {
    // Declared before reader, and so destroyed after it, because the reader is built on a view of
    // this buffer.
    std::vector<std::uint8_t> bytes;
    DefReader reader;

    const DefFile& def() const { return reader.def(); }
    // The path need not exist, since the records come through reader. Its file name still matters:
    // "/defs/creature.def" makes the project creature.H3L.
    ExtractPlan Plan(const fs::path& defPath, const ExtractLimits& limits = {}) {
        return PlanExtract(reader, defPath, kOut, {}, limits);
    }
};

std::unique_ptr<TestDef> Def(const std::vector<testing::RecordGroup>& groups, std::uint32_t defType = 0x42,
                             std::uint32_t width = 32, std::uint32_t height = 32) {
    std::vector<std::uint8_t> bytes = testing::DefOfRecords(groups, width, height, defType);
    // The view has to be taken before the move, which leaves the local vector empty. It stays
    // valid because moving a vector hands over its buffer instead of copying it.
    const std::span<const std::uint8_t> view(bytes);
    return std::unique_ptr<TestDef>(new TestDef{std::move(bytes), DefReader(view, "test.def")});
}

// The frame list of the plan's project: its paths in list order, separators left out.
std::vector<std::string> ListedPaths(const ExtractPlan& plan) {
    std::vector<std::string> out;
    for (const auto& e : plan.workspace.frames.entries())
        if (!e.IsSeparator()) out.push_back(e.text);
    return out;
}

// The frame names a compile of the project gives, by the name rule and the project's mask.
std::vector<std::string> NamesBack(const ExtractPlan& plan) {
    std::vector<std::string> out;
    for (const std::string& path : ListedPaths(plan)) {
        const FrameName bytes = MakeFrameName(path, plan.workspace.settings.nameMask.text);
        // The name ends at the first zero byte. Without one, find returns the end and the whole
        // array is taken, so a name that fills it needs no terminator.
        out.emplace_back(reinterpret_cast<const char*>(bytes.data()),
                         std::find(bytes.begin(), bytes.end(), 0) - bytes.begin());
    }
    return out;
}

std::vector<std::string> NamesOf(const DefFile& def) {
    std::vector<std::string> out;
    for (const DefGroup& g : def.groups)
        for (const DefFrame& f : g.frames) out.push_back(f.name);
    return out;
}

// Holds one entry for each file to write, not for each frame: frames that share a picture appear
// once here but repeat in ListedPaths.
std::vector<std::string> Relatives(const ExtractPlan& plan) {
    std::vector<std::string> out;
    for (const ExtractPicture& f : plan.pictures) out.push_back(f.relative);
    return out;
}

TEST(ExtractPlan, FileNamesGiveTheFrameNamesBack) {
    struct Case {
        const char* what;
        std::vector<std::string> names;     // frame names, one group
        std::vector<std::string> listed;    // the project's paths, in order
        std::vector<std::string> files;     // the pictures written
        std::string mask;
    };
    // A stem shorter than 8 is filled up in front: walk1 has 5 characters, so three 0xCD bytes
    // precede it. A longer stem is cut at 8, which is why attackfr-2.bmp still gives attackfr.pcx.
    // A short file name such as a.bmp is kept whole as a.bmp.pcx, so a suffix would change it and
    // the second picture goes into folder 2. With the mask "ab", ab10.bmp gives ab10.pcx.
    const Case cases[] = {
        {"0xCD padding of 9 to 11 character names and whole short names",
         {"\xCD\xCD\xCDwalk1.pcx", "\xCD\xCDwalk12.pcx", "\xCDwalk123.pcx", "knight07.pcx", "a.bmp.pcx"},
         {"walk1.bmp", "walk12.bmp", "walk123.bmp", "knight07.bmp", "a.bmp"},
         {"walk1.bmp", "walk12.bmp", "walk123.bmp", "knight07.bmp", "a.bmp"},
         ""},
        {"the same 8 characters: a suffix after them",
         {"attackfr.pcx", "attackfr.pcx", "attackfr.pcx"},
         {"attackfr.bmp", "attackfr-2.bmp", "attackfr-3.bmp"},
         {"attackfr.bmp", "attackfr-2.bmp", "attackfr-3.bmp"},
         ""},
        {"a whole short name cannot take a suffix: a subfolder",
         {"a.bmp.pcx", "a.bmp.pcx"}, {"a.bmp", "2/a.bmp"}, {"a.bmp", "2/a.bmp"}, ""},
        {"names that differ in case only clash on some file systems",
         {"Knight07.pcx", "knight07.pcx"}, {"Knight07.bmp", "knight07-2.bmp"}, {"Knight07.bmp", "knight07-2.bmp"}, ""},
        {"short names only a mask gives",
         {"ab10.pcx", "ab11.pcx", "abxy.pcx"}, {"ab10.bmp", "ab11.bmp", "abxy.bmp"}, {"ab10.bmp", "ab11.bmp", "abxy.bmp"},
         "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<testing::RecordFrame> frames;
        // Seeds run from 1 upwards, so no two frames have the same picture, and equal names must
        // be told apart instead of sharing a file.
        for (std::size_t i = 0; i < c.names.size(); ++i) frames.push_back(Frame(c.names[i], static_cast<std::uint32_t>(i + 1)));
        auto def = Def({Group(0, frames)});
        const ExtractPlan plan = def->Plan("/defs/c.def");
        EXPECT_EQ(ListedPaths(plan), c.listed);
        EXPECT_EQ(Relatives(plan), c.files);
        EXPECT_EQ(plan.workspace.settings.nameMask.text, c.mask);
        EXPECT_EQ(NamesBack(plan), NamesOf(def->def()));
        // The streamed message is evaluated on failure alone, so front() is not called on an empty
        // list.
        EXPECT_TRUE(plan.warnings.empty()) << plan.warnings.front();
    }
}

TEST(ExtractPlan, TheMaskIsChosenAmongNamesThatEachAskForOneOfTheirOwn) {
    // 20,000 short names that each ask for a mask of their own ("0000zz.pcx" asks for "0000"),
    // and 30 that share one ("ab"), all of one record: each mask scored on every frame took
    // minutes.
    constexpr int kOwn = 20'000;
    std::vector<testing::RecordFrame> frames;
    const char* const digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < kOwn; ++i) {
        std::string name;
        // Writes i as four base-36 digits, lowest first: 37 becomes "1100". Four digits hold
        // 1,679,616 values, so the 20,000 names are distinct.
        for (int n = i, k = 0; k < 4; ++k, n /= 36) name += digits[n % 36];
        frames.push_back(Frame(name + "zz.pcx", 1));
    }
    for (int i = 0; i < 30; ++i) frames.push_back(Frame("ab" + std::to_string(10 + i) + ".pcx", 1));
    for (std::size_t i = 1; i < frames.size(); ++i) frames[i].shares = 0;
    auto def = Def({Group(0, frames)});
    const ExtractPlan plan = def->Plan("/defs/m.def");
    // "ab" serves 30 frames where a mask such as "0000" serves one, so the winner has to come from
    // how many names a mask gives back.
    EXPECT_EQ(plan.workspace.settings.nameMask.text, "ab");
    const std::vector<std::string> back = NamesBack(plan);
    ASSERT_EQ(back.size(), frames.size());
    EXPECT_EQ(back[kOwn], "ab10.pcx");
    EXPECT_EQ(back[kOwn + 29], "ab39.pcx");
}

TEST(ExtractPlan, ManyFramesOfOneNameAndAsManyPicturesAreNamedInTurn) {
    // Each walked through every name taken before it (and compared with each picture there),
    // 20,000 such frames took minutes. The last repeats the first one's picture in a record of
    // its own, and shares its file.
    constexpr std::uint32_t kFrames = 20'000;
    std::vector<testing::RecordFrame> frames;
    for (std::uint32_t i = 0; i < kFrames; ++i) frames.push_back(Frame("attackfr.pcx", i + 1));
    frames.push_back(Frame("attackfr.pcx", 1));
    auto def = Def({Group(0, frames)});
    const ExtractPlan plan = def->Plan("/defs/a.def");
    const std::vector<std::string> listed = ListedPaths(plan);
    ASSERT_EQ(listed.size(), kFrames + 1);
    EXPECT_EQ(listed[0], "attackfr.bmp");
    EXPECT_EQ(listed[1], "attackfr-2.bmp");
    // Suffixes start at 2 for the second frame, so the number equals the frame's position counted
    // from 1: index 19,999 gets attackfr-20000.
    EXPECT_EQ(listed[kFrames - 1], "attackfr-" + std::to_string(kFrames) + ".bmp");
    EXPECT_EQ(listed[kFrames], "attackfr.bmp");
    EXPECT_EQ(plan.pictures.size(), kFrames);
}

TEST(ExtractPlan, OneFileServesFramesOfTheSameNameAndPicture) {
    // Two records of the same bytes, one record that two frames share, one other picture.
    testing::RecordFrame shared = Frame("knight07.pcx", 1);
    shared.shares = 0;
    auto def = Def({Group(0, {Frame("knight07.pcx", 1), Frame("knight07.pcx", 1), Frame("knight07.pcx", 2), shared})});
    const ExtractPlan plan = def->Plan("/defs/k.def");
    EXPECT_EQ(ListedPaths(plan), (std::vector<std::string>{"knight07.bmp", "knight07.bmp", "knight07-2.bmp", "knight07.bmp"}));
    EXPECT_EQ(Relatives(plan), (std::vector<std::string>{"knight07.bmp", "knight07-2.bmp"}));
    EXPECT_EQ(plan.frames, 4u);
    // The total counts files, not frames. A 32 x 32 picture takes 2102 bytes (54 of headers, 1024
    // of palette, 1024 of pixels), so two files make 4204 although four frames use them.
    EXPECT_EQ(plan.pictureBytes, 2 * PictureFileSize(ExtractPictures::Bmp, 32, 32));
}

TEST(ExtractPlan, PicturesAreTheCanvasInTheDefsPalette) {
    auto def = Def({Group(0, {Frame("frameone.pcx", 1), Frame("frametwo.pcx", 2)})});
    const ExtractPlan plan = def->Plan("/defs/p.def");
    ASSERT_EQ(plan.pictures.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::vector<std::uint8_t> bytes = PictureFileBytes(ExtractPictures::Bmp, PictureOf(def->reader, plan.pictures[i]));
        // The output limit is checked on planned sizes before a picture exists, so the planned
        // size must equal the encoded one exactly.
        EXPECT_EQ(bytes.size(), plan.pictures[i].fileSize);
        const imaging::IndexedImage picture = imaging::DecodeBmp(bytes, plan.pictures[i].relative);
        EXPECT_EQ(picture.pixels, testing::RandomImage(32, 32, static_cast<std::uint32_t>(i + 1)).pixels);
        EXPECT_EQ(picture.palette, def->def().palette);
    }
}

TEST(ExtractPlan, TheProjectIsTheDefListOfItsWorkspace) {
    auto def = Def({Group(3, {Frame("frameone.pcx", 1)}), Group(4, {Frame("frametwo.pcx", 2)})});
    const ExtractPlan plan = def->Plan("/defs/creature.def");
    EXPECT_EQ(plan.project.relative, "creature.H3L");
    EXPECT_EQ(plan.PathOf(plan.project.relative), kOut / "creature.H3L");
    const std::string text = projects::DefListText(plan.workspace);
    // Comparing with the text of the plan's own workspace ties the bytes to the settings the other
    // tests inspect. The fixed beginning and end below then pin the format itself, with CRLF line
    // ends on every platform.
    EXPECT_EQ(std::string(plan.project.bytes.begin(), plan.project.bytes.end()), text);
    EXPECT_TRUE(text.starts_with("3\r\n7\r\ncreature.def\r\nFALSE\r\nFALSE\r\nFALSE\r\n32\r\n32\r\n\r\n-1\r\n"))
        << text;
    EXPECT_TRUE(text.ends_with("frameone.bmp  3+\r\nframetwo.bmp  4+\r\n")) << text;
    EXPECT_EQ(plan.workspace.workingFolder, kOut);
    EXPECT_EQ(plan.workspace.separatorCountText, "2");
}

// "Type of monster": none when the ids run as the rules count them from the first, else
// "Custom" with the ids in the table.
TEST(ExtractPlan, GroupIdsAreCountedOrCustom) {
    std::vector<std::uint32_t> many;
    for (std::uint32_t g = 0; g < 24; ++g) many.push_back(100 - g);
    struct Case {
        const char* what;
        std::vector<std::uint32_t> ids;
        int monsterType;
        bool warned;
    };
    // Counting on from 5 gives 7, because 6 is skipped, so {5, 7, 8} needs no type. Where several
    // types count alike the lowest is expected: 2 out of 2 to 5, 7 out of 7 to 10. {5, 9} fits no
    // count and becomes custom, but without a warning, as both ids fit the table.
    const Case cases[] = {
        {"counting from 0", {0, 1, 2}, -1, false},
        {"counting from 5, 6 skipped", {5, 7, 8}, -1, false},
        {"17 becomes 20: a type of 2 to 5", {15, 16, 20}, 2, false},
        {"14 becomes 20: a type of 7 to 10", {13, 20, 21}, 7, false},
        {"14 becomes 17: type 12 or 13", {13, 17, 18}, 12, false},
        {"ids of no rule", {5, 9}, model::MonsterTypeCustom, false},
        {"an id past 255", {0, 300}, model::MonsterTypeCustom, true},
        {"more groups than the table holds", many, model::MonsterTypeCustom, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<testing::RecordGroup> groups;
        // Adding 100 keeps the number at three digits, so each stem has exactly 8 characters
        // ("group100"). The names then come back from their files and add no warning to the count
        // below.
        for (std::size_t g = 0; g < c.ids.size(); ++g)
            groups.push_back(Group(c.ids[g], {Frame("group" + std::to_string(100 + g) + ".pcx", static_cast<std::uint32_t>(g + 1))}));
        // The TestDef is a temporary that ends with this statement, so the checks below may use
        // the plan but not its reader.
        const ExtractPlan plan = Def(groups)->Plan("/defs/ids.def");
        EXPECT_EQ(plan.workspace.settings.monsterType.itemIndex, c.monsterType);
        EXPECT_TRUE(plan.workspace.settings.monsterType.enabled) << "a $42 DEF";
        EXPECT_EQ(plan.warnings.size(), c.warned ? 1u : 0u);
        if (c.monsterType != model::MonsterTypeCustom) continue;
        // Table entries are single bytes, so the id 300 is expected as 300 - 256 = 44; that loss
        // is what its warning is about. For the 24 groups the comparison stops at the end of the
        // table.
        for (std::size_t g = 0; g < c.ids.size() && g < static_cast<std::size_t>(model::GroupIdTableSize); ++g)
            EXPECT_EQ(plan.workspace.groupIds[g], static_cast<std::uint8_t>(c.ids[g])) << g;
    }
}

TEST(ExtractPlan, AHeaderSizeOtherThanTheFirstFramesIsAFixedSize) {
    // A difference in one dimension is enough: 32 x 31 is fixed although the width matches the
    // frames. The size fields carry the header's size in either case.
    for (const auto& [w, h, fixed] : {std::tuple{32u, 32u, false}, std::tuple{40u, 20u, true}, std::tuple{32u, 31u, true}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        auto def = Def({Group(0, {Frame("frameone.pcx", 1), Frame("frametwo.pcx", 2)})}, 0x42, w, h);
        const ExtractPlan plan = def->Plan("/defs/f.def");
        EXPECT_EQ(plan.fixedSize, fixed);
        EXPECT_EQ(plan.workspace.settings.IsChecked(Check::FixedSize), fixed);
        EXPECT_EQ(plan.workspace.settings.fixedWidth.text, std::to_string(w));
        EXPECT_EQ(plan.workspace.settings.fixedHeight.text, std::to_string(h));
        EXPECT_EQ(plan.fixedWidth, w);
        EXPECT_EQ(plan.fixedHeight, h);
    }
}

TEST(ExtractPlan, WhatTheProjectCannotKeepIsAWarning) {
    struct Case {
        const char* what;
        std::unique_ptr<TestDef> def;
        std::string warning;
    };
    testing::RecordFrame type3 = Frame("frametwo.pcx", 2);
    type3.record = encoders::ConverFileBMPtoPCX3(testing::RandomImage(32, 32, 2), {});
    // Messages count groups and frames from 1 by position, so the empty group with id 8 is "Group
    // 2". Problems of one kind share a warning: both unusable names are counted in one text that
    // quotes the first, where the upper-case ".PCX" cannot come back as the rule writes ".pcx".
    Case cases[] = {
        {"a DEF type no item writes", Def({Group(0, {Frame("frameone.pcx", 1)})}, 0x39),
         "The DEF type 57 is none of the tool's types $40 to $49; the project uses $47"},
        {"an empty group", Def({Group(0, {Frame("frameone.pcx", 1)}), Group(8, {}), Group(1, {Frame("frametwo.pcx", 2)})}),
         "Group 2 (id 8) has no frames; a project cannot hold an empty group, so it is left out"},
        {"frames of another encoding type", Def({Group(0, {Frame("frameone.pcx", 1), type3})}),
         "Group 1, frame 2 is stored in encoding type 3, the project compiles every frame in type 0"},
        {"names no file name gives", Def({Group(0, {Frame("CABEHE10.PCX", 1), Frame("a/b.pcx", 2)})}),
         "2 frame names cannot come from any file name under the tool's name rule, so the rebuilt DEF names those "
         "frames differently (the first: Group 1, frame 1 \"CABEHE10.PCX\" as CABEHE10.bmp)"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExtractPlan plan = c.def->Plan("/defs/w.def");
        EXPECT_EQ(plan.warnings, std::vector<std::string>{c.warning});
    }
    // Plans the same reader a second time, so planning must leave it usable.
    const ExtractPlan other = cases[0].def->Plan("/defs/w.def");
    // 0x39 is the 57 of the warning. Its fallback type has no monster type to choose, so that
    // field is disabled, unlike in the $42 DEFs above.
    EXPECT_EQ(other.workspace.settings.defType.itemIndex, model::kFormatsBuildingsAndButtons);
    EXPECT_FALSE(other.workspace.settings.monsterType.enabled);
    // A name no file can hold is made one that every system holds ('/' becomes '_').
    const ExtractPlan unnamed = cases[3].def->Plan("/defs/w.def");
    EXPECT_EQ(Relatives(unnamed), (std::vector<std::string>{"CABEHE10.bmp", "a_b.bmp"}));
}

// A type-1 frame that stores nothing, on a canvas of `w` x `h`: the picture is the whole canvas.
testing::RecordFrame EmptyCanvas(const std::string& name, std::uint32_t w, std::uint32_t h) {
    return {name, testing::SharedRowRecord(w, h, w, 0, 0, 0, static_cast<std::int32_t>(h))};
}

// Refused in planning, so that nothing at all is written: a DEF with nothing to take, pictures
// the tool could not read back, more pictures than the limit allows, and anything the project
// file could not hold.
TEST(ExtractPlan, RefusalsComeBeforeAnyFile) {
    struct Case {
        const char* what;
        std::unique_ptr<TestDef> def;
        fs::path defPath;
        std::string text;
        ExtractLimits limits = {};
    };
    // As a 2 KB DEF of 8 frames of a 65532 x 4096 canvas would have it: 2 GiB of pictures.
    std::vector<testing::RecordFrame> large;
    // The frames must pass the limit for one picture and fail the one for the sum. 65532 x 4096 is
    // 268,419,072 pixels, just under the 268,435,456 of 256 MiB, while eight such pictures come to
    // almost 2 GiB, past the default of 1 GiB.
    for (int i = 0; i < 8; ++i) large.push_back(EmptyCanvas("large" + std::to_string(i) + ".pcx", 65532, 4096));
    const std::uint64_t largeBytes = 8 * PictureFileSize(ExtractPictures::Bmp, 65532, 4096);
    Case cases[] = {
        {"no groups", Def({}), "/defs/none.def", "The DEF file holds no frames; there is nothing to extract"},
        {"empty groups only", Def({Group(0, {}), Group(1, {})}), "/defs/none.def",
         "The DEF file holds no frames; there is nothing to extract"},
        {"a DEF name with a line break", Def({Group(0, {Frame("frameone.pcx", 1)})}), "/defs/two\nlines.def",
         "A DefList cannot hold a line break in the DEF file's name"},
        {"a 0 x 0 canvas", Def({Group(0, {EmptyCanvas("empty.pcx", 0, 0)})}, 0x42, 0, 0), "/defs/c.def",
         "Group 1, frame 1: its picture would be 0 x 0 pixels, which no BMP frame can be (1 x 1 to 65532 x 65535 "
         "pixels, at most 256 MiB)"},
        {"a canvas wider than a BMP frame", Def({Group(0, {Frame("frameone.pcx", 1), EmptyCanvas("wide.pcx", 65533, 1)})}),
         "/defs/c.def",
         "Group 1, frame 2: its picture would be 65533 x 1 pixels, which no BMP frame can be (1 x 1 to 65532 x 65535 "
         "pixels, at most 256 MiB)"},
        {"more than 1 GiB of pictures", Def({Group(0, large)}, 0x42, 65532, 4096), "/defs/c.def",
         "The 8 pictures would take " + std::to_string(largeBytes) +
             " bytes, more than the 1 GiB that extract writes at most (--max-output SIZE raises the limit)"},
        {"more than a limit set lower", Def({Group(0, {Frame("frameone.pcx", 1), Frame("frametwo.pcx", 2)})}),
         "/defs/c.def",
         "The 2 pictures would take 4204 bytes, more than the 4 KiB that extract writes at most (--max-output SIZE "
         "raises the limit)",
         {4096}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Cases that give no limits run with the default ones. The last case sets 4096 bytes,
            // which two pictures of 2102 bytes exceed by 108.
            PlanExtract(c.def->reader, c.defPath, kOut, {}, c.limits);
            ADD_FAILURE() << "planned";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), c.text);
            // The DEF, or the project text it cannot hold.
            EXPECT_NE(c.defPath.string().find(e.detail()), std::string::npos) << e.detail();
        }
    }
    // Just within the limit, the same plan goes ahead.
    EXPECT_EQ(Def({Group(0, {Frame("frameone.pcx", 1), Frame("frametwo.pcx", 2)})})->Plan("/defs/c.def", {4204}).pictureBytes,
              4204u);
}

// The check loads and compiles the written project; it finds what the plan could not keep.
// A type-1 record of the stored rows `rows` at (left, top) on a canvas of fullWidth x
// fullHeight, each row as runs of its values (none 255), the data padded to `padTo` bytes.
std::vector<std::uint8_t> Type1Record(std::uint32_t fullWidth, std::uint32_t fullHeight, std::int32_t left,
                                      std::int32_t top, const std::vector<std::vector<std::uint8_t>>& rows,
                                      std::size_t padTo = 0) {
    // The data opens with a 4-byte offset for each row, filled in as the rows are appended. For
    // {1, 1, 0, 0} over {0, 0, 0, 0} the table takes 8 bytes, so row 0 starts at 8. Its runs are
    // stored as 1 1 0 1, row 1 starts at 12 with 0 3, and the data ends at 14.
    std::vector<std::uint8_t> data(4 * rows.size());
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const std::uint32_t at = static_cast<std::uint32_t>(data.size());
        for (int i = 0; i < 4; ++i) data[4 * y + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(at >> (8 * i));
        for (std::size_t x = 0; x < rows[y].size();) {
            // A run is stored as its value and its length less one, so a run of 256 is the longest
            // that fits the byte. The loop advances by n, and a longer run goes on as a new pair.
            std::size_t n = 1;
            while (x + n < rows[y].size() && n < 256 && rows[y][x + n] == rows[y][x]) ++n;
            data.push_back(rows[y][x]);
            data.push_back(static_cast<std::uint8_t>(n - 1));
            x += n;
        }
    }
    // Padding goes after the runs, so the row offsets stay right. It must come before the head is
    // filled in, because dataSize includes it.
    if (data.size() < padTo) data.resize(padTo, 0);
    encoders::FrameRecordHead head;
    head.dataSize = static_cast<std::uint32_t>(data.size());
    head.encodingType = 1;
    head.fullWidth = fullWidth;
    head.fullHeight = fullHeight;
    // The first row sets the width for the record, so the rows passed in must be equally long.
    head.width = rows.empty() ? 0 : static_cast<std::uint32_t>(rows[0].size());
    head.height = static_cast<std::uint32_t>(rows.size());
    head.leftMargin = left;
    head.topMargin = top;
    std::vector<std::uint8_t> out;
    encoders::AppendHead(out, head);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A DEF of 3 MiB records is read in runs on several threads (where the machine has them) and
// its pictures written on several: what each frame's record says about its canvas and about the
// runs of the DEF comes from every run, and every file is its frame's picture.
TEST(ExtractPlan, ALargeDefIsPlannedAndWrittenFromEveryRunOfRecords) {
    using Rows = std::vector<std::vector<std::uint8_t>>;
    constexpr std::size_t kPad = 3u << 20;
    struct Case {
        const char* name;
        std::int32_t left, top;
        Rows rows;
        std::uint32_t width, height;  // the canvas extract draws it on
    };
    // Where the canvas follows the stored area, it is the margin plus the stored size: rows of 5
    // at (0, 20), two of them, give 5 x 22, and rows of 8 at left 1020 give 1028 x 2. Otherwise it
    // stays at the record's 1024 x 512. The kinds alternate through the list, so a result carried
    // over from a neighbouring record would show.
    const Case frames[] = {
        {"the first frame keeps its record's canvas", 0, 0, Rows{{1, 1, 0, 0}, {0, 0, 0, 0}}, 1024, 512},
        {"pixels in column 0 only: the stored area reaches the edge", 0, 20, Rows{{3, 0, 0, 0, 0}, {3, 0, 0, 0, 0}}, 5, 22},
        {"the lowest row transparent: the canvas stays", 100, 50, Rows{{1, 1, 1, 1, 1, 1}, {0, 2, 0, 0, 0, 0}, Rows::value_type(6, 0)},
         1024, 512},
        {"past the canvas, the lowest row not transparent", 1020, 0, Rows{Rows::value_type(8, 4), Rows::value_type(8, 4)}, 1028, 2},
        {"column 0 again", 0, 0, Rows{{5}}, 1, 1},
        {"the lowest row transparent again", 7, 7, Rows{{6, 6}, {0, 0}}, 1024, 512},
        {"past the canvas again", 1000, 400, Rows{Rows::value_type(30, 2), Rows::value_type(30, 2)}, 1030, 402},
        {"a run of index 9 in the last frame", 1, 1, Rows{{9, 9, 9, 1}, {0, 0, 0, 0}}, 1024, 512},
    };
    std::vector<testing::RecordFrame> records;
    for (std::size_t i = 0; i < std::size(frames); ++i)
        records.push_back({"fr" + std::to_string(i) + ".pcx", Type1Record(1024, 512, frames[i].left, frames[i].top, frames[i].rows, kPad)});
    testing::TempDir dir;
    const fs::path defPath = dir.Write("large.def", testing::DefOfRecords({Group(0, records)}, 1024, 512));
    DefReader reader(defPath);
    const ExtractPlan plan = PlanExtract(reader, defPath, dir / "out");
    ASSERT_EQ(plan.pictures.size(), std::size(frames));
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        EXPECT_EQ(plan.pictures[i].width, frames[i].width) << frames[i].name;
        EXPECT_EQ(plan.pictures[i].height, frames[i].height) << frames[i].name;
    }
    EXPECT_TRUE(plan.workspace.settings.anyRuns);
    WriteExtract(plan, reader, false);
    for (const ExtractPicture& picture : plan.pictures)
        EXPECT_EQ(testing::ReadBytes(dir / "out" / picture.relative), PictureFileBytes(ExtractPictures::Bmp, PictureOf(reader, picture)))
            << picture.relative;

    // The DEF cut after the plan: the pictures of the records no longer there cannot be made,
    // and nothing is written, wherever the threads were.
    fs::resize_file(defPath, fs::file_size(defPath) - 3 * kPad);
    // Taken after the cut, so that the shortened DEF does not count as a change. The folder
    // already holds the first extract, and a replaced or half-written picture would show as a
    // difference.
    const auto before = dir.Snapshot();
    try {
        // Only the end of the DEF is gone, so pictures of the earlier records could still be made.
        // The failure has to surface before the first file is touched.
        WriteExtract(plan, reader, true);
        ADD_FAILURE() << "written";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "Read beyond end of file");
        EXPECT_EQ(e.detail(), defPath.string());
    }
    EXPECT_EQ(dir.Snapshot(), before);
}

TEST(ExtractCheck, TheWrittenProjectRebuildsTheDef) {
    struct Case {
        const char* what;
        std::function<void(model::Workspace&)> configure;
        bool rebuilt;
        std::string summary;
        std::string note;  // the start of the one note, or none
    };
    // Both DEFs are compiled from two 40 x 30 pictures. The second gets a 30 x 20 header that
    // loading does not bring back, so it counts as rebuilt but with the condition in its summary
    // and one note.
    const Case cases[] = {
        {"type 1", [](model::Workspace&) {}, true, "Compiling the project rebuilds c.def byte for byte.", ""},
        {"a fixed size, typed in again after loading",
         [](model::Workspace& ws) {
             ws.settings.SetChecked(Check::FixedSize, true);
             ws.settings.fixedWidth.text = "30";
             ws.settings.fixedHeight.text = "20";
         },
         true, "Compiling the project rebuilds c.def byte for byte once \"Fixed Size:\" is set to 30 x 20 again.",
         "Loading a project sets the \"Fixed Size:\" fields to the first frame's size (40 x 30); this DEF was made "
         "with 30 x 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        const CompileResult compiled = testing::CompileFrames(
            dir / "src",
            {{{"stand10.bmp", testing::CreatureLikeImage(40, 30, 1)}, {"stand11.bmp", testing::CreatureLikeImage(40, 30, 2)}}},
            "c.def", c.configure);
        ASSERT_TRUE(compiled.written);
        const std::vector<std::uint8_t> original = testing::ReadBytes(compiled.path);
        DefReader reader(compiled.path);
        const ExtractPlan plan = PlanExtract(reader, compiled.path, dir / "out");
        WriteExtract(plan, reader, false);
        EXPECT_EQ(testing::ReadBytes(dir / "out" / plan.pictures.back().relative),
                  PictureFileBytes(ExtractPictures::Bmp, PictureOf(reader, plan.pictures.back())));

        // The check gets the plan and no reader, and it works on the files in the out folder: the
        // second call below passes the same plan and reports another result after one picture is
        // changed there.
        const RebuildCheck check = CheckRebuild(plan);
        EXPECT_EQ(check.rebuilt, c.rebuilt);
        EXPECT_EQ(check.summary, c.summary);
        if (c.note.empty()) {
            EXPECT_TRUE(check.notes.empty()) << check.notes.front();
        } else {
            ASSERT_EQ(check.notes.size(), 1u);
            EXPECT_TRUE(check.notes[0].starts_with(c.note)) << check.notes[0];
        }

        // A picture changed after writing: the check says how the rebuild differs.
        imaging::IndexedImage changed = PictureOf(reader, plan.pictures.back());
        // Flipping the lowest bit gives a different index whatever the pixel held. The change sits
        // in the middle of the picture, at (20, 15) for a 40 x 30 canvas.
        changed.at(changed.width / 2, changed.height / 2) ^= 1;
        dir.Write("out/" + plan.pictures.back().relative, imaging::EncodeBmp(changed));
        const RebuildCheck differs = CheckRebuild(plan);
        EXPECT_FALSE(differs.rebuilt);
        EXPECT_EQ(differs.summary, "");
        // Stops the test here if there are no notes, since back() on an empty list is undefined.
        // The last note is the one compared because the fixed-size case already had a note of its
        // own.
        ASSERT_FALSE(differs.notes.empty());
        EXPECT_TRUE(differs.notes.back().starts_with("Compiling the project does not rebuild the DEF byte for byte: "))
            << differs.notes.back();
    }
}

}  // namespace
}  // namespace spriteloom::compiler
