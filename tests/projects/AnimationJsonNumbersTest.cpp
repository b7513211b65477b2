/*
 * Feeds the animation parser group and frame numbers at and beyond its limits and checks the exact
 * refusal. A group passes two checks in turn: it must be a whole number that fits 32 unsigned
 * bits, and then at most 255. Frames have a limit of their own, so a frame of 18446744073709551615
 * still counts as a whole number and is refused for its size.
 */
#include <gtest/gtest.h>

#include "model/ToolError.h"
#include "projects/AnimationJson.h"

namespace spriteloom::projects {
namespace {

// Numbers past what a group id or a frame can be, up to past 64 bits, are refused as such.
TEST(AnimationJsonNumbers, TooLargeOrNegativeGroupsAndFramesAreRefused) {
    struct Case {
        std::string json;
        std::string text;
    };
    // 4294967296 is one past the 32-bit range and is called no whole number. 4294967295 just fits,
    // so it gets as far as the id limit and is named in the message.
    const Case cases[] = {
        {R"({"images": [{"group": 18446744073709551615, "frame": 0, "file": "a.png"}]})",
         "Not an animation file: image 1: \"group\" is not a whole number of 0 or more"},
        {R"({"sequences": [{"group": 4294967296, "frames": ["a.png"]}]})",
         "Not an animation file: sequence 1: \"group\" is not a whole number of 0 or more"},
        {R"({"sequences": [{"group": -1, "frames": ["a.png"]}]})",
         "Not an animation file: sequence 1: \"group\" is not a whole number of 0 or more"},
        {R"({"images": [{"group": 0, "frame": 18446744073709551615, "file": "a.png"}]})",
         "Not an animation file: image 1: frame 18446744073709551615 is past the 1000000 frames an animation may hold"},
        {R"({"sequences": [{"group": 4294967295, "frames": ["a.png"]}]})",
         "Not an animation file: sequence 1: the group id 4294967295 is more than a group id may be (0 to 255)"},
        {R"({"sequences": [{"group": 256, "frames": ["a.png"]}]})",
         "Not an animation file: sequence 1: the group id 256 is more than a group id may be (0 to 255)"},
        {R"({"images": [{"group": 0, "frame": 1e30, "file": "a.png"}]})",
         "Not an animation file: image 1: \"frame\" is not a whole number of 0 or more"},
    };
    for (const Case& c : cases) {
        try {
            ParseAnimationJson(c.json, "anim.json");
            ADD_FAILURE() << c.json << ": not refused";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), c.text) << c.json;
            EXPECT_EQ(e.detail(), "anim.json");
        }
    }
    // 255 is the highest id accepted, right beside the refused 256, which fixes the limit as
    // inclusive.
    EXPECT_EQ(ParseAnimationJson(R"({"sequences": [{"group": 255, "frames": ["a.png"]}]})", "a.json")
                  .groups.front()
                  .id,
              255u);
}

}  // namespace
}  // namespace spriteloom::projects
