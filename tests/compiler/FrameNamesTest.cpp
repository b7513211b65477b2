/*
 * Compares whole 13-byte frame names, made from a path and an optional mask, with a table in which
 * the padding counts as much as the text.
 */
#include "compiler/FrameNames.h"

#include <gtest/gtest.h>

namespace spriteloom::compiler {
namespace {

// Built from the iterators, so the zeros at the end are kept; a C string would stop at the first
// one.
std::string Bytes(const FrameName& name) { return std::string(name.begin(), name.end()); }

TEST(FrameNames, NameRuleWithAndWithoutMask) {
    const std::string cd(1, '\xCD');
    struct Case {
        std::string path, mask, name;  // name: all 13 bytes
    };
    // With a mask, "ab" and knight07.bmp give ab07.pcx: 8 characters and 5 zeros. The '\0' is
    // added as a char because a "\0" literal would append nothing.
    const Case cases[] = {
        {"/frames/knight07.bmp", "", std::string("knight07.pcx") + '\0'},
        {"/frames/walk1.bmp", "", cd + cd + cd + "walk1.pcx" + '\0'},  // 9 characters: three 0xCD
        {"/frames/walk10.bmp", "", cd + cd + "walk10.pcx" + '\0'},      // 10: two
        {"/frames/walk100.bmp", "", cd + "walk100.pcx" + '\0'},         // 11: one
        {"/frames/ab.bmp", "", std::string("ab.bmp.pcx") + std::string(3, '\0')},
        {"/frames/attackframe03.bmp", "", std::string("attackfr.pcx") + '\0'},
        {"/frames/knight07.bmp", "ab", std::string("ab07.pcx") + std::string(5, '\0')},
        {"/frames/a.bmp", "", std::string("a.bmp.pcx") + std::string(4, '\0')},
        {"/frames/a.bmp", "X", std::string("Xa..pcx") + std::string(6, '\0')},  // L - 5 below 1
        {"/frames/x", "Mk", std::string("Mkx.pcx") + std::string(6, '\0')},      // fewer than two
        {"/frames/long_mask.bmp", "abcdefghi", cd + "abcdefg.pcx" + '\0'},      // mask + 2 = 11
        {"C:\\art\\win\\knight07.bmp", "", std::string("knight07.pcx") + '\0'},  // Windows path
        {"knight07.bmp", "", std::string("knight07.pcx") + '\0'},
    };
    for (const auto& c : cases) {
        // A row with miscounted padding stops the test here.
        ASSERT_EQ(c.name.size(), FrameNameSize);
        EXPECT_EQ(Bytes(MakeFrameName(c.path, c.mask)), c.name) << c.path << " mask " << c.mask;
    }
}

}  // namespace
}  // namespace spriteloom::compiler
