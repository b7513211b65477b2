/*
 * Checks how a FrameList edits its entries: each edit is followed through the order of the
 * entries, the marks that travel with them, the selected rows and the current row. Tests build a
 * list with ListOf, change it, and compare it whole through Texts and Marks, so an entry out of
 * place or parted from its mark shows at once. In both directions "|" stands for a separator. The
 * table tests build a fresh list for each case, so no case depends on the one before.
 */
#include "model/FrameList.h"

#include <gtest/gtest.h>

#include "model/ToolError.h"

namespace spriteloom::model {
namespace {

// Since "|" replaces a separator's own text here, no test may use a frame whose text is "|": the
// two would look alike.
std::vector<std::string> Texts(const FrameList& list) {
    std::vector<std::string> out;
    for (const auto& e : list.entries()) out.push_back(e.IsSeparator() ? "|" : e.text);
    return out;
}
// Separators get a flag too, so row i here is row i of Texts.
std::vector<bool> Marks(const FrameList& list) {
    std::vector<bool> out;
    for (const auto& e : list.entries()) out.push_back(e.mark);
    return out;
}

// Leaves nothing selected, because Append and AddSeparator do not select what they add; tests that
// need an insertion point set the selection themselves.
FrameList ListOf(std::initializer_list<std::string> texts) {
    FrameList list;
    for (const auto& t : texts) t == "|" ? list.AddSeparator() : list.Append(t);
    return list;
}

// The match is on the whole text: one hyphen fewer, one more, or a trailing space makes it an
// ordinary entry.
TEST(GroupSeparator, IsExactly94Hyphens) {
    EXPECT_EQ(GroupSeparator.size(), 94u);
    EXPECT_EQ(GroupSeparator.find_first_not_of('-'), std::string::npos);
    EXPECT_FALSE(IsSeparator(std::string(93, '-')));
    EXPECT_FALSE(IsSeparator(std::string(95, '-')));
    EXPECT_FALSE(IsSeparator(GroupSeparator + " "));
}

// A selection of -1 means no current entry. In a list that already has entries, files added
// without a selection stay unselected, unlike the first files of an empty list.
TEST(FrameList, InsertionWithoutSelectionAppendsInDialogOrder) {
    FrameList list = ListOf({"e0", "e1"});
    list.InsertAfterSelection({"A", "B", "C"});
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"e0", "e1", "A", "B", "C"}));
    EXPECT_EQ(list.selection(), -1);
    EXPECT_TRUE(list.selectedRows().empty());
}

TEST(FrameList, TheFirstFilesOfAnEmptyListAreSelected) {
    FrameList list;
    list.InsertAfterSelection({"A", "B", "C"});
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.selection(), 2) << "the next files come after them";
    list.InsertAfterSelection({"D"});
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"A", "B", "C", "D"}));
}

// A separator belongs to the group above it: row 2 gives {0, 1}. Row 5 closes the empty group
// between two separators and gives no frames, the last group needs no closing separator, and rows
// outside the list (8, -1) give none.
TEST(FrameList, TheFramesOfTheGroupOfAnEntry) {
    const FrameList list = ListOf({"a", "b", "|", "c", "|", "|", "d", "e"});
    const std::pair<int, std::vector<int>> cases[] = {
        {0, {0, 1}}, {1, {0, 1}}, {2, {0, 1}}, {3, {3}}, {4, {3}}, {5, {}}, {6, {6, 7}}, {7, {6, 7}}, {8, {}}, {-1, {}}};
    for (const auto& [index, frames] : cases) EXPECT_EQ(list.FramesOfGroupAt(index), frames) << index;
}

TEST(FrameList, InsertionAfterSelectionKeepsTheDialogOrderAndEveryMarkWithItsEntry) {
    FrameList list = ListOf({"e0", "e1", "e2", "e3", "e4"});
    // The marks sit on e1 and e4. Three entries go in after row 0, so the marks must turn up at
    // rows 4 and 7, and the new entries come unmarked.
    list.SetMark(1, true);
    list.SetMark(4, true);
    list.SetSelection(0);
    list.InsertAfterSelection({"A", "B", "C"});
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"e0", "A", "B", "C", "e1", "e2", "e3", "e4"}));
    EXPECT_EQ(Marks(list), (std::vector<bool>{false, false, false, false, true, false, false, true}));
    // The new entries are selected, so that the next files follow them in order too.
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{1, 2, 3}));
    // The last new entry becomes the current one, so D lands at row 4, right behind C.
    EXPECT_EQ(list.selection(), 3);
    list.InsertAfterSelection({"D"});
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"e0", "A", "B", "C", "D", "e1", "e2", "e3", "e4"}));
}

TEST(FrameList, InsertionGoesAfterTheLastSelectedEntry) {
    FrameList list = ListOf({"e0", "e1", "e2", "e3"});
    // The rows come unsorted and the current row is 0, yet the insertion point is the highest
    // selected row, 2.
    list.SetSelection({2, 0}, 0);
    list.InsertAfterSelection({"A", "B"});
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"e0", "e1", "e2", "A", "B", "e3"}));
    list.SetSelection(5);
    list.InsertAfterSelection({"C"});
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"e0", "e1", "e2", "A", "B", "e3", "C"}));
}

TEST(FrameList, SelectionHoldsAnySetOfEntriesAndACurrentOne) {
    FrameList list = ListOf({"a", "b", "c", "d"});
    // The repeated 1 counts once, 9 and -2 lie outside the list and are dropped, and the current
    // row 2 joins the selection although the rows do not name it.
    list.SetSelection({3, 1, 9, 1, -2}, 2);
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.selection(), 2);
    EXPECT_TRUE(list.IsSelected(3));
    EXPECT_FALSE(list.IsSelected(0));
    list.SetSelection({0, 1}, -1);  // no current entry given: the last one selected
    EXPECT_EQ(list.selection(), 1);
    // Selecting everything leaves the current row where it was, at 1.
    list.SelectAll();
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list.selection(), 1);
    // A single row outside the list clears the selection instead of keeping the old one.
    list.SetSelection(7);
    EXPECT_TRUE(list.selectedRows().empty());
    EXPECT_EQ(list.selection(), -1);
}

TEST(FrameList, DeleteSelectedTakesEverySelectedEntryWithItsMark) {
    struct Case {
        const char* name;
        std::vector<int> rows;
        std::vector<std::string> expected;
        std::vector<bool> marks;
        int selectionAfter;
    };
    // In these cases the current row afterwards is the row of the first deleted entry, now held by
    // whatever followed it. Deleting {3, 4} leaves three entries and so no row 3, which gives -1.
    const Case cases[] = {
        {"one entry", {1}, {"a", "c", "|", "d"}, {false, false, false, true}, 1},
        {"scattered entries", {0, 2, 4}, {"b", "|"}, {true, false}, 0},
        {"a run at the end", {3, 4}, {"a", "b", "c"}, {false, true, false}, -1},
        {"everything", {0, 1, 2, 3, 4}, {}, {}, -1},
    };
    for (const Case& c : cases) {
        FrameList list = ListOf({"a", "b", "c", "|", "d"});
        list.SetMark(1, true);
        list.SetMark(4, true);
        list.SetSelection(c.rows, c.rows.front());
        EXPECT_EQ(list.DeleteSelected(), static_cast<int>(c.rows.size())) << c.name;
        EXPECT_EQ(Texts(list), c.expected) << c.name;
        EXPECT_EQ(Marks(list), c.marks) << c.name;
        EXPECT_EQ(list.selection(), c.selectionAfter) << c.name;
    }
    // With nothing selected the call is a no-op that returns 0.
    FrameList none = ListOf({"a"});
    EXPECT_EQ(none.DeleteSelected(), 0);
    EXPECT_EQ(Texts(none), (std::vector<std::string>{"a"}));
}

TEST(FrameList, MovingTheSelectionUpAndDownKeepsItsOrderAndStopsAtTheEnds) {
    struct Case {
        const char* name;
        std::vector<int> rows;
        int delta;
        bool moved;
        std::vector<std::string> expected;
        std::vector<int> selectedAfter;
    };
    // The move is all or nothing: with {0, 2} going up, row 2 has room but stays, since row 0 has
    // none. Otherwise each selected entry passes its neighbour: {1, 3} up puts b before a and d
    // before c.
    const Case cases[] = {
        {"one entry up", {2}, -1, true, {"a", "c", "b", "d", "e"}, {1}},
        {"a run down", {1, 2}, +1, true, {"a", "d", "b", "c", "e"}, {2, 3}},
        {"scattered entries up", {1, 3}, -1, true, {"b", "a", "d", "c", "e"}, {0, 2}},
        {"the top entry cannot go up", {0, 2}, -1, false, {"a", "b", "c", "d", "e"}, {0, 2}},
        {"the last entry cannot go down", {4}, +1, false, {"a", "b", "c", "d", "e"}, {4}},
    };
    for (const Case& c : cases) {
        FrameList list = ListOf({"a", "b", "c", "d", "e"});
        // One mark on the first selected entry is enough to see whether marks move with their
        // entries.
        list.SetMark(c.rows.front(), true);
        list.SetSelection(c.rows, c.rows.back());
        EXPECT_EQ(list.MoveSelection(c.delta), c.moved) << c.name;
        EXPECT_EQ(Texts(list), c.expected) << c.name;
        EXPECT_EQ(list.selectedRows(), c.selectedAfter) << c.name;
        EXPECT_EQ(list.selection(), c.selectedAfter.back()) << c.name;
        EXPECT_TRUE(list.at(c.selectedAfter.front()).mark) << c.name;  // the mark went along
    }
}

TEST(FrameList, MovingRowsPutsThemTogetherWhereTheTargetStood) {
    struct Case {
        const char* name;
        std::vector<int> rows;
        int before;
        bool changed;
        std::vector<std::string> expected;
        std::vector<int> selectedAfter;
    };
    // The target is a gap in the numbering before the move: 0 is the top, 5 the end of five
    // entries. Moving {0, 1} before 4 lands at row 2, as two rows above the target are taken out
    // first. Rows keep their list order, not the order given: {0, 4, 2} arrives as a, c, e.
    const Case cases[] = {
        {"one entry to the top", {3}, 0, true, {"d", "a", "b", "c", "e"}, {0}},
        {"one entry to the end", {0}, 5, true, {"b", "c", "d", "e", "a"}, {4}},
        {"two entries down past others", {0, 1}, 4, true, {"c", "d", "a", "b", "e"}, {2, 3}},
        {"scattered entries gather before the target", {0, 4, 2}, 2, true, {"b", "a", "c", "e", "d"}, {1, 2, 3}},
        {"onto its own place", {1, 2}, 2, false, {"a", "b", "c", "d", "e"}, {1, 2}},
        {"just below itself", {1}, 2, false, {"a", "b", "c", "d", "e"}, {1}},
        {"a target past the end", {1}, 99, true, {"a", "c", "d", "e", "b"}, {4}},
    };
    for (const Case& c : cases) {
        // No selection is set beforehand: MoveRows selects the rows it was given, even when the
        // order does not change.
        FrameList list = ListOf({"a", "b", "c", "d", "e"});
        EXPECT_EQ(list.MoveRows(c.rows, c.before), c.changed) << c.name;
        EXPECT_EQ(Texts(list), c.expected) << c.name;
        EXPECT_EQ(list.selectedRows(), c.selectedAfter) << c.name;
    }
    // Rows that are all outside the list leave nothing to move.
    FrameList list = ListOf({"a", "b"});
    EXPECT_FALSE(list.MoveRows({5, -1}, 0));
}

TEST(FrameList, ASeparatorInsertedAfterAnEntryKeepsTheSelectionOnItsEntries) {
    FrameList list = ListOf({"a", "b", "c"});
    list.SetSelection({1, 2}, 2);
    // The new row pushes both selected entries and the current one down by one.
    list.InsertSeparatorAfter(0);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "|", "b", "c"}));
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{2, 3}));
    EXPECT_EQ(list.selection(), 3);
    list.InsertSeparatorAfter(3);
    // -1 puts the separator at the end, not at the top.
    list.InsertSeparatorAfter(-1);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "|", "b", "c", "|", "|"}));
}

TEST(FrameList, AddSeparatorAppendsAtTheEndWhateverTheSelection) {
    FrameList list = ListOf({"a", "b", "c"});
    list.SetSelection(1);
    list.AddSeparator();
    list.AddSeparator();
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c", "|", "|"}));
    EXPECT_EQ(list.SeparatorCount(), 2);
}

TEST(FrameList, DeleteTakesTheMarkAlong) {
    FrameList list = ListOf({"a", "b", "c"});
    list.SetMark(1, true);
    // c moves up to row 1 and must not inherit the mark that stood there. Two entries remain, so
    // deleting row 2 throws.
    list.Delete(1);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Marks(list), (std::vector<bool>{false, false}));
    EXPECT_THROW(list.Delete(2), ToolError);
}

TEST(FrameList, FindNearSeparator) {
    // The answer is the row just after the separator found: from row 1 the separator at row 2
    // gives 3. The search includes the starting row, so starting on that separator also gives 3.
    FrameList list = ListOf({"a", "b", "|", "c", "|"});
    EXPECT_EQ(list.FindNearSeparator(1), 3);
    EXPECT_EQ(list.FindNearSeparator(3), 5);
    EXPECT_EQ(list.FindNearSeparator(2), 3);
    FrameList open = ListOf({"a", "b", "|", "c"});
    try {
        // No separator follows row 3, so the search runs off the end and the message names index
        // 4, the first row past the four entries.
        open.FindNearSeparator(3);
        FAIL() << "no failure";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "List index out of bounds (4)");
    }
}

TEST(FrameList, ClearEmptiesListAndSelection) {
    FrameList list = ListOf({"a", "|"});
    list.SetSelection(1);
    list.Clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.selection(), -1);
    // Row 0 no longer exists after Clear, so selecting it leaves no current entry.
    list.SetSelection(0);
    EXPECT_EQ(list.selection(), -1);
}

}  // namespace
}  // namespace spriteloom::model
