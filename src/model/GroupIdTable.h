#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace spriteloom::model {

// One group id per frame group in list order, for the monster type "Custom". All 0 at start and
// after "New"; filled by the creature wizard and the DefList loader.
inline constexpr int GroupIdTableSize = 22;
using GroupIdTable = std::array<std::uint8_t, GroupIdTableSize>;

// The id a group newly put in at place `group` (0-based, in list order) of `groups` groups is
// given: counting on from the id of the group before it (from 0 for the first group), the first
// id that no other of the groups with an entry in the table holds (past 255 the count goes on at
// 0). One id is always free: there are more ids than entries.
inline std::uint8_t NextFreeGroupId(const GroupIdTable& table, int group, int groups) {
    const int withIds = std::min(groups, GroupIdTableSize);
    const int start = group > 0 && group <= GroupIdTableSize ? table[static_cast<std::size_t>(group - 1)] + 1 : 0;
    for (int step = 0; step < 256; ++step) {
        const int id = (start + step) % 256;
        bool held = false;
        for (int g = 0; g < withIds && !held; ++g) held = g != group && table[static_cast<std::size_t>(g)] == id;
        if (!held) return static_cast<std::uint8_t>(id);
    }
    return 0;  // not reached
}

// A group put in at place `group` of a list that now has `groups` groups: the groups after it keep
// their ids (their entries move one place on; the table's last entry falls off), and the new group
// gets NextFreeGroupId. A place past the table's entries changes nothing.
inline void InsertGroupId(GroupIdTable& table, int group, int groups) {
    if (group < 0 || group >= GroupIdTableSize) return;
    std::copy_backward(table.begin() + group, table.end() - 1, table.end());
    table[static_cast<std::size_t>(group)] = NextFreeGroupId(table, group, groups);
}

// The group at place `group` is gone: its separator was deleted, and its frames, if any, belong
// to the group after it now. That group and every group after it keep their ids (their entries
// move one place back, the inverse of InsertGroupId); the table's last entry is 0, as at start.
// A place past the table's entries changes nothing.
inline void RemoveGroupId(GroupIdTable& table, int group) {
    if (group < 0 || group >= GroupIdTableSize) return;
    std::copy(table.begin() + group + 1, table.end(), table.begin() + group);
    table.back() = 0;
}

}  // namespace spriteloom::model
