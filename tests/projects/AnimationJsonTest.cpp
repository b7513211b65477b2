/*
 * Follows an animation from JSON text to the Animation structure, back to text, and into a
 * workspace. ParseAnimationJson and AnimationJsonText are checked against each other by writing a
 * value and reading it again. LoadAnimationJson needs real pictures on disk, because it takes the
 * fixed size from one, so those tests write small images to a temporary folder first. AnimationOf
 * leads back from the workspace's frame list. Refusals arrive as a ToolError whose text gives the
 * reason and whose detail names the file.
 */
#include "projects/AnimationJson.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/PngBuilder.h"
#include "support/TempDir.h"

namespace spriteloom::projects {
namespace {

// Returns the text of the refusal, or an empty text when the JSON is accepted. It does not fail by
// itself in that case, so callers must compare the result with a text that is not empty.
std::string Failure(const std::string& text) {
    try {
        ParseAnimationJson(text, "a.json");
    } catch (const ToolError& e) {
        EXPECT_EQ(e.detail(), "a.json");
        return e.text();
    }
    return "";
}

TEST(AnimationJson, ReadsBothFormsWithCommentsAndTrailingCommas) {
    const std::string text = R"(// made by hand
{
  "basepath": "knight/",  /* every frame is under knight/ */
  "sequences": [
    {"group": 2, "frames": ["stand0.png", "stand1.png",]},
    {"group": 0, "frames": ["walk0.png"]},
  ],
  "images": [
    {"group": 0, "frame": 1, "file": "walk1.png"},
    {"group": 2, "frame": 0, "file": "stand0b.png"},
    {"group": 9, "frame": 0, "file": "dead.png"},
    {"frame": 2, "file": "walk2.png"},
  ],
})";
    // The sequences are read first, then the images are laid over them. stand0b.png replaces frame
    // 0 of group 2, walk1.png and walk2.png extend group 0, and dead.png opens group 9. The image
    // without a "group" falls to group 0. Groups keep the order in which they first appear: 2, 0,
    // 9.
    const Animation animation = ParseAnimationJson(text, "a.json");
    EXPECT_EQ(animation, (Animation{"knight/",
                                    {{2, {"stand0b.png", "stand1.png"}},
                                     {0, {"walk0.png", "walk1.png", "walk2.png"}},
                                     {9, {"dead.png"}}}}));
    EXPECT_EQ(ParseAnimationJson(AnimationJsonText(animation), "again.json"), animation);
}

TEST(AnimationJson, WritesSequencesThenImagesInTheTextScriptsAndTheEngineRead) {
    // Group 0 has frames with a source, which a sequence cannot express, so it is written as
    // images. Group 7 holds a plain file but follows group 0, so it goes there too: as a sequence
    // it would be read before group 0 and the order would change.
    Animation animation{"k\\\"n/", {{2, {"a.png", "b\tc.png"}}, {0, {"o.def", "e.png"}}, {7, {"z.png"}}}};
    // Sources are keyed by frame index. Frame 0 comes from group 3, frame 1 of o.def, and frame 1
    // below is flipped both ways.
    animation.groups[1].sources[0] = model::FrameSource{model::DefFrameRef{3, 1}, false, false};
    animation.groups[1].sources[1] = model::FrameSource{std::nullopt, true, true};
    // Keys sorted, "key" : value, every array and object on lines of its own, escapes for the
    // quote, the backslash and control characters only, a line feed at the end.
    EXPECT_EQ(AnimationJsonText(animation), R"({
  "basepath" : "k\\\"n/",
  "images" : 
  [
    {
      "defFile" : "o.def",
      "defFrame" : 1,
      "defGroup" : 3,
      "frame" : 0,
      "group" : 0
    },
    {
      "file" : "e.png",
      "frame" : 1,
      "group" : 0,
      "horizontalFlip" : true,
      "verticalFlip" : true
    },
    {
      "file" : "z.png",
      "frame" : 0,
      "group" : 7
    }
  ],
  "sequences" : 
  [
    {
      "frames" : 
      [
        "a.png",
        "b\tc.png"
      ],
      "group" : 2
    }
  ]
}
)");
    // Equality covers the order of the groups as well, which is what the split between sequences
    // and images has to preserve.
    EXPECT_EQ(ParseAnimationJson(AnimationJsonText(animation), "again.json"), animation);
    // Without images, no "images" key; without groups, an empty list of sequences.
    EXPECT_EQ(AnimationJsonText(Animation{"", {}}), "{\n  \"basepath\" : \"\",\n  \"sequences\" : []\n}\n");
}

TEST(AnimationJson, ImagesTakeFramesOfOtherDefsAndFlipsAsTheEngineReadsThem) {
    using model::DefFrameRef;
    using model::FrameSource;
    // The cases fix which key wins. A "file" makes "defFile" ignored, even one of the wrong type;
    // a missing "defGroup" or "defFrame" means 0; and a flip counts only as a JSON true, so 1 does
    // not flip.
    struct Case {
        const char* image;                  // one image, frame 0 of group 0
        std::string frame;                  // the frame's name as the animation keeps it
        std::optional<FrameSource> source;  // nothing: a plain file
    } cases[] = {
        {R"({"defFile": "other.def", "defGroup": 3, "defFrame": 2})", "other.def", FrameSource{DefFrameRef{3, 2}}},
        {R"({"defFile": "other"})", "other", FrameSource{DefFrameRef{0, 0}}},
        {R"({"file": "a.png", "defFile": "other.def", "defGroup": 3})", "a.png", std::nullopt},
        {R"({"file": "a.png", "defFile": 7})", "a.png", std::nullopt},
        {R"({"file": "a.png", "verticalFlip": true})", "a.png", FrameSource{std::nullopt, true, false}},
        {R"({"file": "a.png", "horizontalFlip": true})", "a.png", FrameSource{std::nullopt, false, true}},
        {R"({"defFile": "o.def", "verticalFlip": true, "horizontalFlip": true})", "o.def",
         FrameSource{DefFrameRef{0, 0}, true, true}},
        {R"({"file": "a.png", "verticalFlip": false, "horizontalFlip": 1})", "a.png", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const Animation animation =
            ParseAnimationJson(std::string(R"({"basepath": "k/", "images": [)") + c.image + "]}", "a.json");
        ASSERT_EQ(animation.groups.size(), 1u);
        EXPECT_EQ(animation.groups[0].frames, std::vector<std::string>{c.frame});
        // A plain file has no entry in the map at all, so the expected map stays empty instead of
        // holding a source with nothing set.
        std::map<std::size_t, FrameSource> sources;
        if (c.source) sources[0] = *c.source;
        EXPECT_EQ(animation.groups[0].sources, sources);
    }
    // Written and read again, the frames keep their sources and the groups their order.
    const Animation mixed = ParseAnimationJson(
        R"({"sequences": [{"group": 4, "frames": ["a.png"]}, {"group": 2, "frames": ["b.png", "c.png"]},
                          {"group": 7, "frames": ["d.png"]}],
            "images": [{"group": 2, "frame": 1, "defFile": "o.def", "defGroup": 3, "defFrame": 1, "verticalFlip": true},
                       {"group": 7, "frame": 0, "file": "d.png", "horizontalFlip": true}]})",
        "a.json");
    ASSERT_EQ(mixed.groups.size(), 3u);
    // groups[1] is group 2, the second sequence. Its frame 1 was c.png until the image put o.def,
    // group 3, frame 1 in its place.
    EXPECT_EQ(mixed.groups[1].sources.at(1), (FrameSource{DefFrameRef{3, 1}, true, false}));
    EXPECT_EQ(ParseAnimationJson(AnimationJsonText(mixed), "again.json"), mixed);
    // A sequence's frames are files as they stand.
    EXPECT_TRUE(ParseAnimationJson(R"({"sequences": [{"frames": ["a.png"], "verticalFlip": true}]})", "a.json")
                    .groups[0]
                    .sources.empty());
    // One DEF named by frames of different groups is one file; two DEFs the engine cannot tell
    // apart are refused, as two pictures are.
    EXPECT_NO_THROW(ParseAnimationJson(
        R"({"images": [{"defFile": "o.def"}, {"frame": 1, "defFile": "o.def", "defGroup": 2}, {"frame": 2, "file": "o.png"}]})",
        "a.json"));
    // "o.def" and "O" differ only in case and extension, which is not enough to tell them apart.
    // The accepted text above shows that o.png may stand beside o.def.
    EXPECT_NE(Failure(R"({"images": [{"defFile": "o.def"}, {"frame": 1, "defFile": "O"}]})").find("are one picture to the engine"),
              std::string::npos);
}

TEST(AnimationJson, RefusesWhatIsNoAnimation) {
    // In the first case the text is 15 characters long, so it ends where column 16 would begin.
    // Frames and images are counted from 1 in messages about their place in the file, while "frame
    // 0 of group 1" uses the number in the JSON.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"sequences\": [", "Not a JSON file: line 1, column 16: the text ends where a value is expected"},
        {"[1, 2]", "Not an animation file: the JSON text is not an object"},
        {"{\"basepath\": 3, \"sequences\": []}", "Not an animation file: \"basepath\" is not a text"},
        {"{\"sequences\": [{\"group\": -1, \"frames\": [\"a.png\"]}]}",
         "Not an animation file: sequence 1: \"group\" is not a whole number of 0 or more"},
        {"{\"sequences\": [{\"group\": 0, \"frames\": [\"a.png\", 7]}]}",
         "Not an animation file: sequence 1: frame 2 is not a text"},
        {"{\"images\": [{\"group\": 1, \"frame\": 1, \"file\": \"a.png\"}]}",
         "Not an animation file: frame 0 of group 1 is given by no sequence and no image"},
        {"{\"sequences\": [{\"group\": 4, \"frames\": []}]}", "Not an animation file: group 4 has no frames"},
        {"{}", "Not an animation file: it lists no frames"},
        {"{\"images\": [{\"group\": 1}]}", "Not an animation file: image 1: it names no \"file\" and no \"defFile\""},
        {"{\"images\": [{\"defFile\": [\"o.def\"]}]}", "Not an animation file: image 1: \"defFile\" is not a text"},
        {"{\"images\": [{\"defFile\": \"o.def\", \"defGroup\": 1.5}]}",
         "Not an animation file: image 1: \"defGroup\" is not a whole number of 0 to 4294967295"},
    };
    // The brackets are never closed either, but the depth limit is met long before the end of the
    // text, so that is the reason reported.
    EXPECT_EQ(Failure("{\"sequences\": " + std::string(5000, '[')), "Not a JSON file: its values are nested more than 200 deep");
    for (const auto& [text, expected] : cases) {
        const std::string failure = Failure(text);
        // Only the beginning is compared, so a message may go on after it. A text wrongly accepted
        // gives an empty failure, which matches none of the expected texts.
        EXPECT_EQ(failure.substr(0, std::string(expected).size()), expected) << text << "\n" << failure;
    }
}

TEST(AnimationJson, LoadFillsTheWorkspaceWithStartValuesAndIds) {
    testing::TempDir dir;
    dir.Write("anim/k/a.png", testing::IndexedPngBytes(testing::MakeImage(12, 9)));
    dir.Write("anim/k/b.bmp", testing::BmpBytes(testing::MakeImage(12, 9)));
    struct Case {
        std::string groups;
        int monsterType;
        // Ids that rise, as 3, 4, 5, 7 do, need only the first one in the table, and the monster
        // type stays unset. Ids that fall, as 3, 1 do, need the custom type with an id for each
        // group.
        std::vector<std::uint8_t> table;  // the first entries
    } cases[] = {
        {R"({"group": 3, "frames": ["a.png"]}, {"group": 4, "frames": ["b.bmp", "a.png"]}, {"group": 5, "frames": ["a.png"]}, {"group": 7, "frames": ["a.png"]})",
         -1, {3, 0, 0, 0}},
        {R"({"group": 3, "frames": ["a.png"]}, {"group": 1, "frames": ["b.bmp", "a.png"]})", model::MonsterTypeCustom,
         {3, 1}},
    };
    for (const Case& c : cases) {
        dir.WriteText("anim/walk.json", "{\"basepath\": \"k/\", \"sequences\": [" + c.groups + "]}");
        model::Workspace ws;
        ws.Start(dir.path());
        // An entry from earlier work: the load has to replace the list, so it must not be the
        // first entry afterwards.
        ws.frames.Append("old.bmp");
        LoadAnimationJson(ws, dir / "anim/walk.json");
        // The working folder moves to the folder of the JSON file, and the entries are written
        // relative to it with the basepath in front.
        EXPECT_EQ(ws.workingFolder, dir / "anim");
        ASSERT_FALSE(ws.frames.empty());
        EXPECT_EQ(ws.frames.entries().front().text, "k/a.png");
        // Row 0 is the only frame of the first group and row 1 the separator after it, so row 2
        // opens the second group in both cases.
        EXPECT_EQ(ws.frames.at(2).text, "k/b.bmp");
        EXPECT_TRUE(ws.frames.EndsWithSeparator());
        EXPECT_EQ(ws.settings.monsterType.itemIndex, c.monsterType) << c.groups;
        // Only as many ids as the case lists are compared, four in the first and two in the
        // second.
        EXPECT_TRUE(std::equal(c.table.begin(), c.table.end(), ws.groupIds.begin())) << c.groups;
        EXPECT_EQ(ws.settings.defFile.text, "walk.def");
        EXPECT_EQ(ws.settings.fixedWidth.text + "x" + ws.settings.fixedHeight.text, "12x9");
        // A fresh Settings takes over just what the load is expected to set, so comparing the
        // whole catches a change anywhere else. Of monsterType only the index is taken over, so
        // its enabled flag must still have the start value.
        model::Settings start;
        start.defFile = ws.settings.defFile, start.fixedWidth = ws.settings.fixedWidth, start.fixedHeight = ws.settings.fixedHeight;
        start.monsterType.itemIndex = ws.settings.monsterType.itemIndex;
        EXPECT_EQ(ws.settings, start) << "every other setting is the start value";
    }
}

TEST(AnimationJson, TheBasepathIsPutBeforeEachFrameNameAsItIsWritten) {
    // No folder of its own: "k/walk_" and "a.png" name k/walk_a.png, never k/walk_/a.png.
    testing::TempDir dir;
    dir.Write("anim/k/walk_a.png", testing::IndexedPngBytes(testing::MakeImage(12, 9)));
    dir.Write("anim/walk_b.bmp", testing::BmpBytes(testing::MakeImage(12, 9)));
    dir.Write("anim/k/walk_/a.png", testing::IndexedPngBytes(testing::MakeImage(5, 5)));  // the wrong one
    // The basepath is joined as text, not as a folder. In the last case a path join would treat
    // "/walk_a.png" as absolute and drop the "k".
    struct Case {
        std::string basepath, frame, entry;
    } cases[] = {
        {"k/walk_", "a.png", "k/walk_a.png"},
        {"walk_", "b.bmp", "walk_b.bmp"},
        {"k", "/walk_a.png", "k/walk_a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.basepath);
        dir.WriteText("anim/walk.json",
                      "{\"basepath\": \"" + c.basepath + "\", \"sequences\": [{\"group\": 0, \"frames\": [\"" + c.frame + "\"]}]}");
        model::Workspace ws;
        ws.Start(dir.path());
        LoadAnimationJson(ws, dir / "anim/walk.json");
        ASSERT_FALSE(ws.frames.empty());
        EXPECT_EQ(ws.frames.at(0).text, c.entry);
        // The decoy in k/walk_/ is 5x5, so 12x9 shows that the right picture was opened.
        EXPECT_EQ(ws.settings.fixedWidth.text + "x" + ws.settings.fixedHeight.text, "12x9");
        // Written back, the frame is named without the basepath again.
        const Animation animation = AnimationOf(ws.frames, c.basepath, {0});
        ASSERT_EQ(animation.groups.size(), 1u);
        // Taking the basepath off must be the exact reverse of putting it on: "k/walk_a.png"
        // without "k" is "/walk_a.png", slash included.
        EXPECT_EQ(animation.groups[0].frames, (std::vector<std::string>{c.frame}));
    }
}

TEST(AnimationJson, IdsAProjectCannotHoldAreRefused) {
    testing::TempDir dir;
    dir.Write("a.png", testing::IndexedPngBytes(testing::MakeImage(4, 4)));
    std::string many;
    // The ids run from 40 down to 18, each within 0 to 255. Two falling ids load as a custom type
    // in the test above, so it is the number of groups that makes this animation impossible to
    // hold.
    for (int g = 0; g < 23; ++g) many += std::string(g ? "," : "") + "{\"group\": " + std::to_string(40 - g) + ", \"frames\": [\"a.png\"]}";
    const std::pair<std::string, std::string> cases[] = {
        {"{\"group\": 1, \"frames\": [\"a.png\"]}, {\"group\": 300, \"frames\": [\"a.png\"]}", "Not an animation file: sequence 2: the group id 300 is more than a group id may be (0 to 255)"},
        {many, "The animation's group ids do not count up"},
    };
    for (const auto& [groups, expected] : cases) {
        dir.WriteText("x.json", "{\"sequences\": [" + groups + "]}");
        model::Workspace ws;
        ws.Start(dir.path());
        try {
            LoadAnimationJson(ws, dir / "x.json");
            ADD_FAILURE() << "not refused";
        } catch (const ToolError& e) {
            // The end of the message is left open; the start is enough to tell the two reasons
            // apart.
            EXPECT_EQ(e.text().substr(0, expected.size()), expected);
            // Loading reports the full path of the file, where the parser alone repeats the name
            // it was given.
            EXPECT_EQ(e.detail(), (dir / "x.json").string());
        }
    }
}

}  // namespace
}  // namespace spriteloom::projects
