// A group added to a list whose monster type is "Custom" gets an id no other group holds (the
// table held 0 for it, a duplicate the compile refuses), and the groups after it keep theirs; so
// does a group opened by files after the last separator; a group whose separator is deleted
// takes its id with it, and the groups after it keep theirs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/GroupIdTable.h"
#include "model/Workspace.h"

namespace spriteloom::model {
namespace {

// "|" stands for a GroupSeparator, any other text for a frame.
Workspace ListOf(const std::vector<std::string>& texts, int monsterType, const std::vector<std::uint8_t>& ids) {
    Workspace ws;
    ws.Start("/work");
    for (const std::string& t : texts) {
        if (t == "|")
            ws.frames.AddSeparator();
        else
            ws.frames.Append(t);
    }
    ws.settings.SetItemIndex(Combo::MonsterType, monsterType);
    for (std::size_t g = 0; g < ids.size(); ++g) ws.groupIds[g] = ids[g];
    return ws;
}

std::vector<std::uint8_t> Ids(const Workspace& ws, int groups) {
    return {ws.groupIds.begin(), ws.groupIds.begin() + groups};
}

TEST(CustomGroupIds, AnAddedGroupGetsTheNextFreeIdAndTheOthersKeepTheirs) {
    struct Case {
        const char* name;
        std::vector<std::string> list;
        std::vector<std::uint8_t> ids;
        int insertAfter;  // -1: "AddSeparator"; else "Insert separator here" after that entry
        std::vector<std::uint8_t> after;
    };
    const Case cases[] = {
        {"the first group", {"a"}, {}, -1, {0}},
        {"after groups counted up", {"a", "|", "b", "|", "c", "|", "d"}, {0, 1, 2}, -1, {0, 1, 2, 3}},
        {"after named groups: on from the last", {"a", "|", "b", "|", "c", "|", "d"}, {0, 2, 5}, -1, {0, 2, 5, 6}},
        {"an empty group at the end", {"a", "|"}, {4}, -1, {4, 5}},
        // The new separator closes the frames before it: the group it closes is the new one,
        // the one whose separator was there keeps its id.
        {"splitting the first group", {"a", "b", "|", "c", "|"}, {0, 2}, 0, {1, 0, 2}},
        {"splitting a later group", {"a", "|", "b", "c", "|", "d", "|"}, {0, 1, 2}, 2, {0, 3, 1, 2}},
        {"between groups", {"a", "|", "b", "|"}, {0, 1}, 1, {0, 2, 1}},
        // Frames after the last separator are a group of the compile: theirs moves on too.
        {"splitting the frames after the last separator", {"a", "|", "b", "c"}, {3, 7}, 2, {3, 4, 7}},
        {"ids taken on from the one before are passed", {"a", "|", "b", "|", "c", "|", "d"}, {0, 1, 2}, 0, {3, 0, 1, 2}},
        {"past 255 the count goes on at 0", {"a", "|", "b", "|", "c"}, {0, 255}, -1, {0, 255, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws = ListOf(c.list, MonsterTypeCustom, c.ids);
        if (c.insertAfter < 0)
            ws.AddSeparator();
        else
            ws.InsertSeparatorAfter(c.insertAfter);
        EXPECT_EQ(Ids(ws, static_cast<int>(c.after.size())), c.after);
    }
}

// Files added after the last separator open the compile's last group: it gets the next free id
// (the table held 0 or a removed group's id for it), and AddSeparator then closes it with that id.
TEST(CustomGroupIds, FilesAfterTheLastSeparatorOpenAGroupWithTheNextFreeId) {
    const FrameSizeReader read = [](const std::filesystem::path&) { return FrameSize{8, 8}; };
    struct Case {
        const char* name;
        std::vector<std::string> list;
        std::vector<std::uint8_t> ids;  // the table's first entries, the rest 0
        int selected;                   // -1: none, the files are appended
        std::vector<std::uint8_t> after;
    };
    const Case cases[] = {
        {"appended", {"a", "|", "b", "|"}, {0, 2}, -1, {0, 2, 3}},
        {"after the last separator selected", {"a", "|", "b", "|"}, {0, 2}, 3, {0, 2, 3}},
        {"a stale entry at its place", {"a", "|", "b", "|"}, {0, 2, 2}, -1, {0, 2, 3}},
        {"into a group: no group opened", {"a", "|", "b", "|"}, {0, 2, 2}, 0, {0, 2, 2}},
        {"after frames of the open group", {"a", "|", "b"}, {0, 7}, 2, {0, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws = ListOf(c.list, MonsterTypeCustom, c.ids);
        ws.frames.SetSelection(c.selected);
        ws.AddFiles({"new.bmp"}, read);
        EXPECT_EQ(Ids(ws, static_cast<int>(c.after.size())), c.after);
    }

    // AddSeparator and ADD File in turn, as one builds a list: every group an id of its own.
    Workspace ws = ListOf({"a"}, MonsterTypeCustom, {});
    for (int g = 1; g <= 3; ++g) {
        ws.AddSeparator();
        ws.AddFiles({"f" + std::to_string(g) + ".bmp"}, read);
    }
    EXPECT_EQ(Ids(ws, 4), (std::vector<std::uint8_t>{0, 1, 2, 3}));
}

// Frames moved past the last separator (Alt+Down, a drag), or that separator moved up past frames,
// open the last group the same way.
TEST(CustomGroupIds, FramesMovedPastTheLastSeparatorOpenAGroupWithTheNextFreeId) {
    struct Case {
        const char* name;
        std::vector<int> rows;  // moved...
        int before;             // ...before this entry (-1: Alt+Down of the rows instead)
        std::vector<std::uint8_t> after;
    };
    // a | b c | with the ids 0 and 2; the table's third entry 0 (the first group's).
    const Case cases[] = {
        {"the last frame, Alt+Down", {3}, -1, {0, 2, 3}},
        {"the last frame dragged to the end", {3}, 5, {0, 2, 3}},
        {"the last separator dragged up", {4}, 3, {0, 2, 3}},
        {"a frame moved within its group: no group opened", {2}, 4, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws = ListOf({"a", "|", "b", "c", "|"}, MonsterTypeCustom, {0, 2});
        if (c.before < 0) {
            ws.frames.SetSelection(c.rows, c.rows.front());
            ASSERT_TRUE(ws.MoveSelection(1));
        } else {
            ws.MoveRows(c.rows, c.before);
        }
        EXPECT_EQ(Ids(ws, 3), c.after);
    }
}

// A separator deleted: the group it closed is gone, its frames join the group after it, and that
// group and the ones after keep their ids (each took the id of the group before it).
TEST(CustomGroupIds, ADeletedSeparatorsGroupIsGoneAndTheOthersKeepTheirIds) {
    struct Case {
        const char* name;
        std::vector<std::string> list;
        std::vector<std::uint8_t> ids;
        std::vector<int> cut;  // the entries selected for "Cut File"
        std::vector<std::uint8_t> after;
    };
    const Case cases[] = {
        {"the first separator", {"a", "|", "b", "|", "c", "|"}, {0, 2, 5}, {1}, {2, 5}},
        {"a middle separator", {"a", "|", "b", "|", "c", "|"}, {0, 2, 5}, {3}, {0, 5}},
        {"the last separator: the groups before keep theirs", {"a", "|", "b", "|"}, {4, 9}, {3}, {4}},
        {"a whole group, its frames and its separator", {"a", "|", "b", "c", "|", "d", "|"}, {0, 2, 5}, {2, 3, 4}, {0, 5}},
        {"two separators at once", {"a", "|", "b", "|", "c", "|", "d", "|"}, {1, 3, 5, 7}, {1, 5}, {3, 7}},
        {"before the frames after the last separator", {"a", "|", "b"}, {3, 7}, {1}, {7}},
        {"frames only: every group stays", {"a", "b", "|", "c", "|"}, {6, 8}, {0, 3}, {6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws = ListOf(c.list, MonsterTypeCustom, c.ids);
        ws.frames.SetSelection(c.cut, c.cut.front());
        ASSERT_TRUE(ws.RemoveSelected());
        EXPECT_EQ(Ids(ws, static_cast<int>(c.after.size())), c.after);
        EXPECT_EQ(ws.groupIds[GroupIdTableSize - 1], 0) << "no entry past the groups is taken";
    }
}

// A split undone by deleting its separator gives every group its id back.
TEST(CustomGroupIds, DeletingTheSeparatorOfASplitGivesTheIdsBack) {
    Workspace ws = ListOf({"a", "|", "b", "c", "|", "d", "|"}, MonsterTypeCustom, {0, 2, 5});
    ws.InsertSeparatorAfter(2);  // "b" | "c"
    ASSERT_EQ(Ids(ws, 4), (std::vector<std::uint8_t>{0, 1, 2, 5}));
    ws.frames.SetSelection(3);
    ASSERT_TRUE(ws.RemoveSelected());
    EXPECT_EQ(Ids(ws, 3), (std::vector<std::uint8_t>{0, 2, 5}));
}

TEST(CustomGroupIds, OtherMonsterTypesCountTheirIdsAndTheTableStays) {
    for (int monsterType : {-1, 0, 3, 13}) {
        SCOPED_TRACE(monsterType);
        Workspace ws = ListOf({"a", "|", "b", "c", "|"}, monsterType, {4, 9});
        const GroupIdTable before = ws.groupIds;
        ws.AddSeparator();
        ws.AddFiles({"d"}, [](const std::filesystem::path&) { return FrameSize{8, 8}; });
        ws.InsertSeparatorAfter(2);
        ws.frames.SetSelection(1);
        ASSERT_TRUE(ws.RemoveSelected());
        EXPECT_EQ(ws.groupIds, before);
    }
}

TEST(CustomGroupIds, TheTablesLastEntryFallsOffAndAGroupPastItHasNone) {
    std::vector<std::string> list;
    std::vector<std::uint8_t> ids;
    for (int g = 0; g < GroupIdTableSize; ++g) {
        list.insert(list.end(), {"f" + std::to_string(g), "|"});
        ids.push_back(static_cast<std::uint8_t>(10 + g));
    }
    Workspace full = ListOf(list, MonsterTypeCustom, ids);
    full.AddSeparator();  // the 23rd group: no entry of its own
    EXPECT_EQ(Ids(full, GroupIdTableSize), ids);

    Workspace split = ListOf(list, MonsterTypeCustom, ids);
    split.InsertSeparatorAfter(0);  // before group 1's separator
    std::vector<std::uint8_t> expected{0};  // the first group counts from 0
    expected.insert(expected.end(), ids.begin(), ids.end() - 1);
    EXPECT_EQ(Ids(split, GroupIdTableSize), expected);
}

}  // namespace
}  // namespace spriteloom::model
