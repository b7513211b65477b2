// What the viewer shows: the compile's frames made without writing the DEF, and DEF files read
// back, compared with the DEF that "Create Def File" writes.
#include "compiler/SpritePreview.h"

#include <gtest/gtest.h>

#include "compiler/CompileDef.h"
#include "compiler/DefReader.h"
#include "encoders/FrameDecoder.h"
#include "imaging/BmpFile.h"
#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/PngBuilder.h"
#include "support/TempDir.h"

namespace spriteloom::compiler {
namespace {

using testing::CreatureLikeImage;
using testing::RandomImage;
using testing::TempDir;

// One combination of settings to compile. typeItem is the position in the Type box and not the
// type number: items 0, 1 and 2 are types 1, 2 and 3, and item 3 is type 0.
struct Options {
    const char* name;
    int typeItem;
    bool shadow = false;
    bool border = false;
    bool fixedSize = false;
    bool offsets = false;
    bool trueColour = false;  // frames 3 and 5 as true-colour PNG files
};

// Two groups (3 and 2 frames) of differing pictures, some marked, in a fresh folder.
struct Project {
    // Builds an input that can be compiled in a folder of its own. The second group is left
    // without a closing separator, so the tests also cover a list whose end is open.
    TempDir dir;
    model::Workspace ws;

    explicit Project(const Options& o) {
        ws.Start(dir.path());
        ws.settings.UserPick(model::Combo::Encoding, o.typeItem);
        ws.settings.UserPick(model::Combo::DefType, model::kFormatsMonsters);
        const bool blocks = o.typeItem == 1 || o.typeItem == 2;  // types 2 and 3: widths of 32
        // Type 0 gets 32 x 32 pictures, types 2 and 3 get 64 x 70, and type 1 gets 90 x 70, a
        // width that is no multiple of 32.
        const int width = o.typeItem == 3 ? 32 : blocks ? 64 : 90;
        const int height = o.typeItem == 3 ? 32 : 70;
        for (int i = 0; i < 5; ++i) {
            imaging::IndexedImage picture =
                i % 2 ? RandomImage(width, height, static_cast<std::uint32_t>(i), 12) : CreatureLikeImage(width, height, i + 1);
            // The DEF holds one palette for its frames, so the pictures are given the same one,
            // whichever generator made their pixels.
            picture.palette = CreatureLikeImage(1, 1).palette;
            std::string name = "frame_0" + std::to_string(i) + ".bmp";
            std::vector<std::uint8_t> bytes = imaging::EncodeBmp(picture);
            // Picks i = 2 and i = 4. The first frame stays an indexed BMP, so a true-colour case
            // mixes both kinds of file.
            if (o.trueColour && i % 2 == 0 && i > 0) {
                // Colours of entries 8 and up only: the DEF's palette holds each of them.
                for (std::uint8_t& p : picture.pixels) p = p > 0 && p < 8 ? 8 : p;
                name = "frame_0" + std::to_string(i) + ".png";
                bytes = testing::TrueColourPngBytes(testing::InTrueColour(picture));
            }
            // The second argument is the frame's mark. It is set on i = 1 and i = 3, one frame in
            // each group, whether or not the light border is switched on.
            ws.frames.Append(dir.Write(name, bytes).string(), i == 1 || i == 3);
            if (i == 2) ws.frames.AddSeparator();
        }
        ws.settings.SetChecked(model::Check::Shadow, o.shadow);
        ws.settings.SetChecked(model::Check::LightBorder, o.border);
        ws.settings.SetChecked(model::Check::FixedSize, o.fixedSize);
        // Types 2 and 3 lose a whole 32, from 64 to 32, so that the fixed width stays a multiple
        // of 32. Type 1 goes from 90 to 84, which is no such multiple.
        ws.settings.fixedWidth.text = std::to_string(blocks ? width - 32 : width - 6);
        ws.settings.fixedHeight.text = std::to_string(height - 3);
        ws.settings.SetChecked(model::Check::FixedOffsetX, o.offsets);
        ws.settings.SetChecked(model::Check::FixedOffsetY, o.offsets);
        ws.settings.offsetX.text = "-175";
        ws.settings.offsetY.text = "9";
        ws.settings.defFile.text = "out.def";
    }
};

TEST(SpritePreview, WhatTheCompileMakesIsTheDefFrameForFrame) {
    const Options cases[] = {
        {"type 1", 0},
        {"type 1, shadow and light border", 0, true, true},
        {"type 1, shadow, border, fixed size and offsets", 0, true, true, true, true},
        {"type 2", 1},
        {"type 3, shadow and fixed size", 2, true, false, true},
        {"type 3, offsets", 2, false, false, false, true},
        {"type 0", 3},
        {"type 1, true-colour frames, shadow", 0, true, false, false, false, true},
    };
    for (const Options& o : cases) {
        SCOPED_TRACE(o.name);
        Project p(o);
        // Taken before the preview is built. The list is open at its end, so a preview that closed
        // it in the caller's workspace would differ from this copy.
        const model::Workspace before = p.ws;
        const CompilePreview preview(p.ws, EncodeFrame, 2);
        EXPECT_EQ(p.ws.frames, before.frames) << "the workspace does not change, not even the closing separator";

        testing::FakePrompter prompter;
        // Runs the real compile on the same workspace. Its file is then read twice, as raw bytes
        // and through DefPreview, so the preview is compared both with what was written and with
        // what a reader makes of it.
        const CompileResult result = CompileDef(p.ws, prompter);
        ASSERT_TRUE(result.written);
        const std::vector<std::uint8_t> bytes = testing::ReadBytes(result.path);
        const DefPreview def(result.path);

        EXPECT_EQ(preview.sprite().defType, def.sprite().defType);
        EXPECT_EQ(preview.sprite().width, def.sprite().width);
        EXPECT_EQ(preview.sprite().height, def.sprite().height);
        EXPECT_EQ(preview.sprite().palette, def.sprite().palette);
        EXPECT_EQ(preview.sprite().fileSize, 0u) << "not written";
        EXPECT_EQ(def.sprite().fileSize, bytes.size());
        // Both group counts must be right before the loop below indexes groups 0 and 1.
        ASSERT_EQ(preview.sprite().groups.size(), 2u);
        ASSERT_EQ(def.sprite().groups.size(), 2u);
        for (std::size_t g = 0; g < 2; ++g) {
            EXPECT_EQ(preview.sprite().groups[g].id, def.sprite().groups[g].id);
            EXPECT_EQ(preview.sprite().groups[g].frameCount, def.sprite().groups[g].frameCount);
            EXPECT_EQ(preview.sprite().groups[g].name, def.sprite().groups[g].name);
            // GroupRecords gives the encoded bytes and GroupFrames the decoded pictures. Comparing
            // both tells a difference in encoding from one in decoding.
            const auto records = preview.GroupRecords(g);
            const auto made = preview.GroupFrames(g);
            const auto read = def.GroupFrames(g);
            ASSERT_EQ(records.size(), read.size());
            ASSERT_EQ(made.size(), read.size());
            for (std::size_t f = 0; f < read.size(); ++f) {
                SCOPED_TRACE("group " + std::to_string(g + 1) + ", frame " + std::to_string(f + 1));
                // The offset is dereferenced next, so a frame without one has to end the test
                // here.
                ASSERT_TRUE(read[f].offset.has_value());
                // A record is the recordSize bytes that start at offset, counted from the start of
                // the file. The preview's record in memory must equal that slice byte for byte.
                const std::vector<std::uint8_t> inFile(bytes.begin() + *read[f].offset,
                                                       bytes.begin() + *read[f].offset + read[f].recordSize);
                EXPECT_EQ(records[f], inFile) << "the record's bytes";
                EXPECT_EQ(made[f].name, read[f].name);
                EXPECT_EQ(made[f].head, read[f].head);
                EXPECT_EQ(made[f].recordSize, read[f].recordSize);
                // A frame made in memory has no place in a file, so it carries no offset, while
                // its record size is already known.
                EXPECT_FALSE(made[f].offset.has_value());
                EXPECT_TRUE(made[f].canvas == read[f].canvas) << "the frame as drawn";
                // One frame at a time, after the heads alone, the same.
                for (const SpriteSource* source : {static_cast<const SpriteSource*>(&preview),
                                                   static_cast<const SpriteSource*>(&def)}) {
                    // Both sources are called through their common base, so a viewer can list
                    // names, heads and sizes from either one without decoding pixels.
                    const PreviewFrame head = source->GroupHeads(g)[f];
                    EXPECT_EQ(head.head, read[f].head);
                    EXPECT_EQ(head.name, read[f].name);
                    EXPECT_EQ(head.recordSize, read[f].recordSize);
                    EXPECT_TRUE(head.canvas.pixels.empty()) << "a head decodes nothing";
                    const PreviewFrame one = source->GroupFrame(g, f);
                    EXPECT_EQ(one.head, read[f].head);
                    // The address tells which source is being checked: only the one that reads a
                    // file has an offset to give.
                    EXPECT_EQ(one.offset, source == &def ? read[f].offset : std::nullopt);
                    EXPECT_TRUE(one.canvas == read[f].canvas);
                }
            }
        }
    }
}

TEST(SpritePreview, TheSettingsShowInTheFrames) {
    Project p({"type 1", 0});
    // Keeps its own frames from before the setting changes. A second preview is built after the
    // change to pick up the light border.
    const auto plain = CompilePreview(p.ws).GroupFrames(1);
    p.ws.settings.SetChecked(model::Check::LightBorder, true);
    const auto bordered = CompilePreview(p.ws).GroupFrames(1);
    // Frame 1 of group 2 (list entry 4) is marked: the light border (index 5) shows on it alone.
    const auto fives = [](const imaging::IndexedImage& image) {
        // The plain picture may hold index 5 as well, so the counts are compared and not merely
        // tested for being above zero.
        return std::count(image.pixels.begin(), image.pixels.end(), std::uint8_t{5});
    };
    EXPECT_GT(fives(bordered[0].canvas), fives(plain[0].canvas));
    EXPECT_EQ(fives(bordered[1].canvas), fives(plain[1].canvas)) << "not marked";
    // The DEF's frame name is the file's name with its ending replaced, here from frame_03.bmp.
    EXPECT_EQ(plain[0].name, "frame_03.pcx");
}

TEST(SpritePreview, WhatCannotBeCompiledIsRefused) {
    {
        model::Workspace empty;
        // The braces matter. With parentheses, CompilePreview(empty) as a statement would declare
        // a new variable called empty instead of building a preview from the workspace.
        EXPECT_THROW(CompilePreview{empty}, ToolError);
    }
    {
        Project p({"type 1", 0});
        // An index of -1 means that no item is selected, so there is no type to encode with.
        p.ws.settings.SetItemIndex(model::Combo::Encoding, -1);
        EXPECT_THROW(CompilePreview{p.ws}, ToolError) << "no Type item";
    }
    {
        Project p({"type 1", 0});
        // The first separator closes the second group, which was still open. The next one follows
        // directly and so ends a group with no frames.
        p.ws.frames.AddSeparator();
        p.ws.frames.AddSeparator();
        EXPECT_THROW(CompilePreview{p.ws}, ToolError) << "an empty group";
    }
    {
        Project p({"type 1", 0});
        // The text is faulty only for a compile that uses a fixed size, so the box is ticked
        // first. The constructor itself must throw, before a group is asked for.
        p.ws.settings.SetChecked(model::Check::FixedSize, true);
        p.ws.settings.fixedWidth.text = "abc";
        try {
            CompilePreview{p.ws};
            ADD_FAILURE() << "a fixed size that is no number";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), "'abc' is not a valid integer value (\"Fixed Size:\" X, the fixed width)");
        }
    }
    {
        // A frame the compile cannot read fails when its group is made, naming the file.
        Project p({"type 1", 0});
        // The file is gone before the preview is built, and building it still succeeds. Group 0
        // does not need the file, so only group 1, which holds this frame, fails.
        std::filesystem::remove(p.dir / "frame_04.bmp");
        const CompilePreview preview(p.ws);
        EXPECT_NO_THROW(preview.GroupFrames(0));
        try {
            preview.GroupFrames(1);
            ADD_FAILURE() << "a missing frame";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), "File not found");
            EXPECT_EQ(e.detail(), (p.dir / "frame_04.bmp").string());
        }
        // Groups are numbered from 0, so 2 is one past the last of the two.
        EXPECT_THROW(preview.GroupFrames(2), ToolError) << "there is no third group";
    }
}

TEST(SpritePreview, TheGroupOfAListEntry) {
    model::FrameList list;
    for (const char* text : {"a", "b", "-", "c", "-", "d"}) {
        if (text[0] == '-')
            list.AddSeparator();
        else
            list.Append(text);
    }
    // A separator belongs to the group it closes: entry 2 is still in group 0 and entry 4 in group
    // 1. The last entry forms group 2 without a separator after it.
    const int expected[] = {0, 0, 0, 1, 1, 2};
    for (int i = 0; i < list.size(); ++i) EXPECT_EQ(GroupOfEntry(list, i), expected[i]) << "entry " << i + 1;
    // The entries run from 0 to 5, and an index on either side of that range gives -1 instead of
    // an error.
    EXPECT_EQ(GroupOfEntry(list, -1), -1);
    EXPECT_EQ(GroupOfEntry(list, 6), -1);
}

TEST(SpritePreview, GroupNamesAreCreatureAnimationsInCreatureDefs) {
    EXPECT_EQ(GroupName(0x42, 0), "Moving");
    EXPECT_EQ(GroupName(0x42, 2), "Standing");
    EXPECT_EQ(GroupName(0x42, 12), "Attack straight");
    EXPECT_EQ(GroupName(0x42, 21), "Stop moving");
    // An id without a name gives an empty text, so a caller has to be ready to show a group by its
    // number alone.
    EXPECT_EQ(GroupName(0x42, 22), "");
    EXPECT_EQ(GroupName(0x47, 2), "") << "not a creature";
}

TEST(SpritePreview, FrameNamesForTheEye) {
    EXPECT_EQ(PrintableFrameName("knight07.pcx"), "knight07.pcx");
    // Bytes outside printable ASCII become \x and two hex digits, while the readable rest of the
    // name stays as it is.
    EXPECT_EQ(PrintableFrameName("\xCD\xCD\xCDwalk1.pcx"), "\\xcd\\xcd\\xcdwalk1.pcx");
    // The backslash is escaped too. Otherwise a name that really contains the characters \x0a
    // would look the same as one with a line break.
    EXPECT_EQ(PrintableFrameName("a\\b\n"), "a\\x5cb\\x0a");
}

TEST(SpritePreview, ADamagedDefIsRefusedAsTheReaderRefusesIt) {
    TempDir dir;
    // A hundred zero bytes are no usable DEF. The constructor must throw, so no half-read preview
    // ever reaches a caller.
    const auto path = dir.Write("cut.def", std::vector<std::uint8_t>(100, 0));
    EXPECT_THROW(DefPreview{path}, ToolError);
}

}  // namespace
}  // namespace spriteloom::compiler
