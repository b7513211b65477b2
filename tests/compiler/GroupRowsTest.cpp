/*
 * Checks how a frame list with separators becomes numbered group rows, and how one group's id is
 * changed. Each test builds a workspace from a short list, picks the DEF and monster type, fills
 * the front of the id table, and compares the resulting rows or their texts. Outside Custom the
 * ids are counted up from the table's first entry; under Custom each group reads its own entry.
 * Setting an id therefore has to switch the workspace to Custom and write down the ids the other
 * groups had.
 */
#include "compiler/GroupRows.h"

#include <gtest/gtest.h>

#include "model/ToolError.h"

namespace spriteloom::compiler {
namespace {

// "|" stands for a GroupSeparator.
model::Workspace WithList(const std::vector<std::string>& texts) {
    model::Workspace ws;
    ws.Start("/art");
    for (const auto& t : texts) t == "|" ? ws.frames.AddSeparator() : ws.frames.Append(t);
    return ws;
}

// Goes through both steps, rows and then wording, so a mismatch can come from either; tests that
// need only the row fields call GroupRowsOf directly.
std::vector<std::string> Texts(const model::Workspace& ws) {
    std::vector<std::string> out;
    for (const GroupRow& row : GroupRowsOf(ws)) out.push_back(GroupRowText(row));
    return out;
}

TEST(GroupRows, EachSeparatorTellsItsGroupAsTheCompileMakesIt) {
    struct Case {
        const char* name;
        int formats;      // the "Formats" item
        int monsterType;  // the "Type of monster" item
        std::vector<std::uint8_t> table;
        std::vector<std::string> expected;
    };
    // A separator closes the group before it: the separators at positions 2, 4, 5 and 9 give
    // groups of 2, 1, 0 and 3 frames, and the trailing "g" belongs to none.
    const std::vector<std::string> list = {"a", "b", "|", "c", "|", "|", "d", "e", "f", "|", "g"};
    const Case cases[] = {
        {"not a creature: ids counted from the table's first entry, no names", 2, -1, {},
         {"Group 1: id 0, 2 frames", "Group 2: id 1, 1 frame", "Group 3: id 2, no frames", "Group 4: id 3, 3 frames"}},
        {"a creature DEF names the animations", model::kFormatsMonsters, 0, {},
         {"Group 1: id 0, Moving, 2 frames", "Group 2: id 1, Mouse over, 1 frame", "Group 3: id 2, Standing, no frames",
          "Group 4: id 3, Getting hit, 3 frames"}},
        {"the monster type's rules: 6 becomes 7", model::kFormatsMonsters, 0, {5},
         {"Group 1: id 5, Dying, 2 frames", "Group 2: id 7, Turn left (front), 1 frame",
          "Group 3: id 8, Turn right (front), no frames", "Group 4: id 9, Turn left (back), 3 frames"}},
        {"Custom takes the table", model::kFormatsMonsters, model::MonsterTypeCustom, {0, 2, 14, 40},
         {"Group 1: id 0, Moving, 2 frames", "Group 2: id 2, Standing, 1 frame", "Group 3: id 14, Shoot up, no frames",
          "Group 4: id 40, 3 frames"}},
    };
    for (const Case& c : cases) {
        model::Workspace ws = WithList(list);
        ws.settings.SetItemIndex(model::Combo::DefType, c.formats);
        ws.settings.SetItemIndex(model::Combo::MonsterType, c.monsterType);
        // Entries past the case's table keep their starting value. With {5} and monster type 0 the
        // count runs 5, then 7 in place of 6, then 8 and 9: it goes on from the replaced id, not
        // from the group's position.
        std::copy(c.table.begin(), c.table.end(), ws.groupIds.begin());
        EXPECT_EQ(Texts(ws), c.expected) << c.name;
    }
    // The rows know their separators; frames after the last separator make no row.
    const std::vector<GroupRow> rows = GroupRowsOf(WithList(list));
    // An assert, not an expect, because the lines below index into the rows.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].separator, 2);
    EXPECT_EQ(rows[3].separator, 9);
    EXPECT_TRUE(GroupRowsOf(WithList({"a", "b"})).empty());
}

TEST(GroupRows, CustomGroupsPastTheTableHaveNoId) {
    std::vector<std::string> list;
    for (int g = 0; g < 23; ++g) {
        list.push_back("f" + std::to_string(g));
        list.push_back("|");
    }
    model::Workspace ws = WithList(list);
    ws.settings.SetItemIndex(model::Combo::MonsterType, model::MonsterTypeCustom);
    const std::vector<std::string> texts = Texts(ws);
    ASSERT_EQ(texts.size(), 23u);
    // Groups 1 to 22 all share id 0 here, and the text names only the first of the others.
    EXPECT_EQ(texts[21], "Group 22: id 0, 1 frame, the same id as group 1") << "an empty table gives every group 0";
    EXPECT_EQ(texts[22], "Group 23: no id, 1 frame");
}

// Setting a group's id keeps every other group's id as it was, whatever the monster type, and
// makes the ids the table's ("Custom").
TEST(GroupRows, SettingAGroupsIdKeepsTheOthers) {
    struct Case {
        const char* name;
        int monsterType;
        std::vector<std::uint8_t> table;
        std::vector<std::string> expected;  // after group 2 gets id 2 ("Standing")
    };
    const Case cases[] = {
        {"counted from the table's first entry, through the rules", 0, {5},
         {"Group 1: id 5, Dying, 1 frame", "Group 2: id 2, Standing, 1 frame", "Group 3: id 8, Turn right (front), 1 frame"}},
        {"Custom keeps its table", model::MonsterTypeCustom, {9, 0, 4},
         {"Group 1: id 9, Turn left (back), 1 frame", "Group 2: id 2, Standing, 1 frame",
          "Group 3: id 4, Defending, 1 frame"}},
        {"no monster type", -1, {},
         {"Group 1: id 0, Moving, 1 frame", "Group 2: id 2, Standing, 1 frame, the same id as group 3",
          "Group 3: id 2, Standing, 1 frame, the same id as group 2"}},
    };
    // With {5} the ids start as 5, 7, 8 and must end as 5, 2, 8. With no monster type 0, 1, 2
    // becomes 0, 2, 2: a duplicate id is accepted and marked on both rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::Workspace ws = WithList({"a", "|", "b", "|", "c", "|"});
        ws.settings.SetItemIndex(model::Combo::DefType, model::kFormatsMonsters);
        ws.settings.SetItemIndex(model::Combo::MonsterType, c.monsterType);
        std::copy(c.table.begin(), c.table.end(), ws.groupIds.begin());
        // The group is counted from 0, so 1 is the row shown as "Group 2"; the second argument is
        // the id.
        SetGroupId(ws, 1, 2);
        EXPECT_EQ(ws.settings.monsterType.itemIndex, model::MonsterTypeCustom);
        EXPECT_EQ(Texts(ws), c.expected);
    }
}

TEST(GroupRows, TwoGroupsOfOneIdAreMarkedBoth) {
    model::Workspace ws = WithList({"a", "|", "b", "|", "c", "|"});
    ws.settings.SetItemIndex(model::Combo::MonsterType, model::MonsterTypeCustom);
    ws.groupIds[0] = 3;
    ws.groupIds[1] = 1;
    ws.groupIds[2] = 3;
    const std::vector<GroupRow> rows = GroupRowsOf(ws);
    ASSERT_EQ(rows.size(), 3u);
    // sameIdAs holds a group number counted from 1, which leaves 0 free to mean that no other
    // group has the id.
    EXPECT_EQ(rows[0].sameIdAs, 3);
    EXPECT_EQ(rows[1].sameIdAs, 0);
    EXPECT_EQ(rows[2].sameIdAs, 1);
    EXPECT_EQ(GroupRowText(rows[0]), "Group 1: id 3, 1 frame, the same id as group 3");
}

TEST(GroupRows, SettingAnIdIsRefusedPastTheTableAndChangesNothing) {
    std::vector<std::string> list;
    for (int g = 0; g < 23; ++g) {
        list.push_back("f" + std::to_string(g));
        list.push_back("|");
    }
    model::Workspace ws = WithList(list);
    const model::WorkspaceState before = ws.State();
    // Group 0 has a table entry, yet it is refused too, as the list's 23rd group has none. Index
    // 22 is that group, and 23 and -1 lie outside the list.
    for (int group : {0, 22, 23, -1}) {
        EXPECT_THROW(SetGroupId(ws, group, 1), ToolError) << group;
        EXPECT_TRUE(ws.Holds(before)) << group;
    }
    // Ids counted past 255 cannot go into the table.
    model::Workspace counted = WithList({"a", "|", "b", "|"});
    // The new id 1 would fit, but group 2 counts to 256, which a table entry cannot hold, so its
    // id could not be kept.
    counted.groupIds[0] = 255;
    const model::WorkspaceState countedBefore = counted.State();
    EXPECT_THROW(SetGroupId(counted, 0, 1), ToolError);
    EXPECT_TRUE(counted.Holds(countedBefore));
}

}  // namespace
}  // namespace spriteloom::compiler
