/*
 * Pins the ids given to a list of groups: rising numbers from table entry 0 on, with some ids
 * skipped according to the monster type, or the table's own entries for "Custom". Seq writes out
 * the expected numbers with their gaps. The refusal comes last, where "Custom" is asked for more
 * groups than the table has entries.
 */
#include "compiler/GroupIds.h"

#include <gtest/gtest.h>

#include "model/Settings.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {
namespace {

// Both ends are included: {0, 5} and {7, 24} give 6 + 18 = 24 ids, with 6 left out.
std::vector<std::uint32_t> Seq(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> ranges) {
    std::vector<std::uint32_t> out;
    for (auto [from, to] : ranges)
        for (std::uint32_t v = from; v <= to; ++v) out.push_back(v);
    return out;
}

TEST(GroupIds, SequencesForEachClassOfMonsterType) {
    const model::GroupIdTable zero{};
    struct Case {
        std::vector<int> types;
        std::vector<std::uint32_t> ids;  // of 24 groups
    };
    // Id 6 is missing in every row. The second gap depends on the type: none in the first row,
    // then 17 to 19, 14 to 19 and 14 to 16.
    const Case cases[] = {
        {{-1, 0, 1, 6, 11}, Seq({{0, 5}, {7, 24}})},
        {{2, 3, 4, 5}, Seq({{0, 5}, {7, 16}, {20, 27}})},
        {{7, 8, 9, 10}, Seq({{0, 5}, {7, 13}, {20, 30}})},
        {{12, 13}, Seq({{0, 5}, {7, 13}, {17, 27}})},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.ids.size(), 24u);
        for (int t : c.types) EXPECT_EQ(GroupIds(24, t, zero), c.ids) << "monster type " << t;
    }
    // Seven groups, no monster type: the rules hold for every DEF type.
    EXPECT_EQ(GroupIds(7, -1, zero), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 7}));
    // Eighteen groups with "Titan".
    EXPECT_EQ(GroupIds(18, 3, zero), Seq({{0, 5}, {7, 16}, {20, 21}}));
}

TEST(GroupIds, TableEntryZeroShiftsTheStartAndTheRulesStillApply) {
    model::GroupIdTable table{};
    table[0] = 12;
    table[1] = 99;  // only "Custom" reads the other entries
    // Type 12 skips 14 to 16 from this start too, so the third group gets 17.
    EXPECT_EQ(GroupIds(4, 12, table), (std::vector<std::uint32_t>{12, 13, 17, 18}));
    table[0] = 6;
    // The start itself is subject to the rules: 6 is skipped and 7 comes first.
    EXPECT_EQ(GroupIds(2, -1, table), (std::vector<std::uint32_t>{7, 8}));
    table[0] = 255;
    EXPECT_EQ(GroupIds(2, 0, table), (std::vector<std::uint32_t>{255, 256})) << "ids are 32-bit words";
}

TEST(GroupIds, CustomTakesTheTableAsItStands) {
    model::GroupIdTable table{};
    table[0] = 5;
    table[1] = 9;
    EXPECT_EQ(GroupIds(2, model::MonsterTypeCustom, table), (std::vector<std::uint32_t>{5, 9}));
    table[2] = 6;  // no rules for "Custom"
    table[21] = 200;
    auto all = GroupIds(22, model::MonsterTypeCustom, table);
    EXPECT_EQ(all[2], 6u);
    EXPECT_EQ(all[21], 200u);
}

TEST(GroupIds, CustomWithMoreGroupsThanTheTableIsRefused) {
    try {
        GroupIds(23, model::MonsterTypeCustom, model::GroupIdTable{});
        // FAIL returns from the test, so the check after the catch runs only once the refusal has
        // been seen.
        FAIL() << "no refusal";
    } catch (const ToolError& e) {
        EXPECT_NE(e.text().find("23 groups"), std::string::npos) << e.text();
        EXPECT_NE(e.text().find("22"), std::string::npos) << e.text();
    }
    EXPECT_EQ(GroupIds(23, 0, model::GroupIdTable{}).size(), 23u) << "other types have no such limit";
}

}  // namespace
}  // namespace spriteloom::compiler
