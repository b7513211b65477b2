#include "compiler/GroupRows.h"

#include <gtest/gtest.h>

namespace spriteloom::compiler {
namespace {

// "|" stands for a GroupSeparator.
model::Workspace WithList(const std::vector<std::string>& texts) {
    model::Workspace ws;
    ws.Start("/art");
    for (const auto& t : texts) t == "|" ? ws.frames.AddSeparator() : ws.frames.Append(t);
    return ws;
}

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
        std::copy(c.table.begin(), c.table.end(), ws.groupIds.begin());
        EXPECT_EQ(Texts(ws), c.expected) << c.name;
    }
    // The rows know their separators; frames after the last separator make no row.
    const std::vector<GroupRow> rows = GroupRowsOf(WithList(list));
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
    EXPECT_EQ(texts[21], "Group 22: id 0, 1 frame");
    EXPECT_EQ(texts[22], "Group 23: no id, 1 frame");
}

}  // namespace
}  // namespace spriteloom::compiler
