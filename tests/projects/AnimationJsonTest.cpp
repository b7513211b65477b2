#include "projects/AnimationJson.h"

#include <gtest/gtest.h>

#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/PngBuilder.h"
#include "support/TempDir.h"

namespace spriteloom::projects {
namespace {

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
    const Animation animation = ParseAnimationJson(text, "a.json");
    EXPECT_EQ(animation, (Animation{"knight/",
                                    {{2, {"stand0b.png", "stand1.png"}},
                                     {0, {"walk0.png", "walk1.png", "walk2.png"}},
                                     {9, {"dead.png"}}}}));
    EXPECT_EQ(ParseAnimationJson(AnimationJsonText(animation), "again.json"), animation);
}

TEST(AnimationJson, RefusesWhatIsNoAnimation) {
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
    };
    EXPECT_EQ(Failure("{\"sequences\": " + std::string(5000, '[')), "Not a JSON file: its values are nested more than 200 deep");
    for (const auto& [text, expected] : cases) {
        const std::string failure = Failure(text);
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
        ws.frames.Append("old.bmp");
        LoadAnimationJson(ws, dir / "anim/walk.json");
        EXPECT_EQ(ws.workingFolder, dir / "anim");
        EXPECT_EQ(ws.frames.entries().front().text, "k/a.png");
        EXPECT_EQ(ws.frames.at(2).text, "k/b.bmp");
        EXPECT_TRUE(ws.frames.EndsWithSeparator());
        EXPECT_EQ(ws.settings.monsterType.itemIndex, c.monsterType) << c.groups;
        EXPECT_TRUE(std::equal(c.table.begin(), c.table.end(), ws.groupIds.begin())) << c.groups;
        EXPECT_EQ(ws.settings.defFile.text, "walk.def");
        EXPECT_EQ(ws.settings.fixedWidth.text + "x" + ws.settings.fixedHeight.text, "12x9");
        model::Settings start;
        start.defFile = ws.settings.defFile, start.fixedWidth = ws.settings.fixedWidth, start.fixedHeight = ws.settings.fixedHeight;
        start.monsterType.itemIndex = ws.settings.monsterType.itemIndex;
        EXPECT_EQ(ws.settings, start) << "every other setting is the start value";
    }
}

TEST(AnimationJson, IdsAProjectCannotHoldAreRefused) {
    testing::TempDir dir;
    dir.Write("a.png", testing::IndexedPngBytes(testing::MakeImage(4, 4)));
    std::string many;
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
            EXPECT_EQ(e.text().substr(0, expected.size()), expected);
            EXPECT_EQ(e.detail(), (dir / "x.json").string());
        }
    }
}

}  // namespace
}  // namespace spriteloom::projects
