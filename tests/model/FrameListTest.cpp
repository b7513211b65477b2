#include "model/FrameList.h"

#include <gtest/gtest.h>

#include "model/ToolError.h"

namespace spriteloom::model {
namespace {

std::vector<std::string> Texts(const FrameList& list) {
    std::vector<std::string> out;
    for (const auto& e : list.entries()) out.push_back(e.IsSeparator() ? "|" : e.text);
    return out;
}
std::vector<bool> Marks(const FrameList& list) {
    std::vector<bool> out;
    for (const auto& e : list.entries()) out.push_back(e.mark);
    return out;
}

FrameList ListOf(std::initializer_list<std::string> texts) {
    FrameList list;
    for (const auto& t : texts) t == "|" ? list.AddSeparator() : list.Append(t);
    return list;
}

TEST(GroupSeparator, IsExactly94Hyphens) {
    EXPECT_EQ(GroupSeparator.size(), 94u);
    EXPECT_EQ(GroupSeparator.find_first_not_of('-'), std::string::npos);
    EXPECT_FALSE(IsSeparator(std::string(93, '-')));
    EXPECT_FALSE(IsSeparator(std::string(95, '-')));
    EXPECT_FALSE(IsSeparator(GroupSeparator + " "));
}

TEST(FrameList, InsertionWithoutSelectionAppendsInDialogOrder) {
    FrameList list = ListOf({"e0", "e1"});
    for (const char* f : {"A", "B", "C"}) list.InsertAfterSelection(f);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"e0", "e1", "A", "B", "C"}));
}

TEST(FrameList, InsertionAfterSelectionLandsInReverseOrderAndMarksStayInPlace) {
    FrameList list = ListOf({"e0", "e1", "e2", "e3", "e4"});
    list.SetMark(1, true);
    list.SetMark(4, true);
    list.SetSelection(0);
    for (const char* f : {"A", "B", "C"}) list.InsertAfterSelection(f);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"e0", "C", "B", "A", "e1", "e2", "e3", "e4"}));
    // The marks belong to positions 1 and 4, whatever moved there; the last place is unmarked.
    EXPECT_EQ(Marks(list), (std::vector<bool>{false, true, false, false, true, false, false, false}));
    EXPECT_EQ(list.selection(), 0);
}

TEST(FrameList, InsertionAfterTheLastEntryStaysAtTheEnd) {
    FrameList list = ListOf({"e0", "e1"});
    list.SetSelection(1);
    list.InsertAfterSelection("A");
    list.InsertAfterSelection("B");
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"e0", "e1", "B", "A"}));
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
    list.Delete(1);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Marks(list), (std::vector<bool>{false, false}));
    EXPECT_THROW(list.Delete(2), ToolError);
}

TEST(FrameList, FindNearSeparator) {
    FrameList list = ListOf({"a", "b", "|", "c", "|"});
    EXPECT_EQ(list.FindNearSeparator(1), 3);
    EXPECT_EQ(list.FindNearSeparator(3), 5);
    EXPECT_EQ(list.FindNearSeparator(2), 3);
    FrameList open = ListOf({"a", "b", "|", "c"});
    try {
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
    list.SetSelection(0);
    EXPECT_EQ(list.selection(), -1);
}

}  // namespace
}  // namespace spriteloom::model
