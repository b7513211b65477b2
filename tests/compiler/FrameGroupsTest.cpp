/*
 * Checks which arrangements of frames and separators are accepted, and how a list is split into
 * groups. Patterns become lists through ListOf, and Refusal turns the outcome of CheckListShape
 * into text, so one table holds accepted and refused lists alike.
 */
#include "compiler/FrameGroups.h"

#include <gtest/gtest.h>

#include "model/ToolError.h"

namespace spriteloom::compiler {
namespace {

// A list from a pattern: 'f' a frame, '-' a separator.
model::FrameList ListOf(const std::string& pattern) {
    model::FrameList list;
    int n = 0;
    for (char c : pattern) {
        if (c == '-') list.AddSeparator();
        else list.Append("/f/" + std::to_string(++n) + ".bmp");
    }
    return list;
}

std::string Refusal(const std::string& pattern) {
    try {
        CheckListShape(ListOf(pattern));
    } catch (const ToolError& e) {
        return e.text();
    }
    return "";
}

TEST(FrameGroups, ListsWithEmptyGroupsAreRefusedNamingTheEntries) {
    struct Case {
        std::string pattern;
        std::string part;  // a piece of the refusal, "" for none
    };
    // A run at the end is reported as a whole: "f---" gives entries 2 to 4, not a pair in a row. A
    // lone "-" counts as a beginning.
    const Case cases[] = {
        {"f", ""},
        {"fff", ""},
        {"ff-f-", ""},
        {"ff-f", ""},
        {"-ff-", "begins with a separator (entry 1)"},
        {"-", "begins with a separator (entry 1)"},
        {"ff--f-", "Two separators in a row (entries 3 and 4)"},
        {"f-f---ff-", "Two separators in a row (entries 4 and 5)"},
        {"ff-f--", "ends with 2 separators (entries 5 to 6)"},
        {"f---", "ends with 3 separators (entries 2 to 4)"},
    };
    for (const auto& c : cases) {
        std::string text = Refusal(c.pattern);
        if (c.part.empty()) {
            EXPECT_EQ(text, "") << c.pattern;
        } else {
            EXPECT_NE(text.find(c.part), std::string::npos) << c.pattern << ": " << text;
        }
    }
}

TEST(FrameGroups, SplitGivesTheFramesOfEachGroup) {
    // The indexes are 0-based list positions and separators take one too: in "fff-ff-" the first
    // separator is 3, so the second group starts at 4.
    EXPECT_EQ(SplitIntoGroups(ListOf("fff-ff-")), (std::vector<std::vector<int>>{{0, 1, 2}, {4, 5}}));
    EXPECT_EQ(SplitIntoGroups(ListOf("f-")), (std::vector<std::vector<int>>{{0}}));
}

}  // namespace
}  // namespace spriteloom::compiler
