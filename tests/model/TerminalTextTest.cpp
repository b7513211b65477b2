// The terminal escaper: no byte of the user's can drive the terminal (C0, DEL and C1 controls,
// as bytes and as UTF-8), and every other character reads as it is.

#include "model/TerminalText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace spriteloom::model {
namespace {

std::string Hex(unsigned byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", byte);
    return text;
}

TEST(TerminalText, EveryControlIsEscapedAsItsBytes) {
    for (unsigned byte = 0; byte < 0x20; ++byte) {
        EXPECT_EQ(TerminalText("a" + std::string(1, static_cast<char>(byte)) + "b"), "a" + Hex(byte) + "b") << byte;
    }
    EXPECT_EQ(TerminalText("a\x7f" "b"), "a\\x7fb");
    // C1, as single bytes (an 8-bit terminal takes 0x9B for ESC [) and as the UTF-8 of U+0080 to
    // U+009F, which a UTF-8 terminal takes the same way.
    for (unsigned byte = 0x80; byte <= 0x9F; ++byte) {
        const std::string raw(1, static_cast<char>(byte));
        EXPECT_EQ(TerminalText("a" + raw + "b"), "a" + Hex(byte) + "b") << byte;
        EXPECT_EQ(TerminalText("a\xc2" + raw + "b"), "a\\xc2" + Hex(byte) + "b") << byte;
    }
    EXPECT_EQ(TerminalText("\x9b" "2J"), "\\x9b2J");
    EXPECT_EQ(TerminalText("x\xc2\x9b" "31m"), "x\\xc2\\x9b31m");
}

TEST(TerminalText, EveryOtherCharacterReadsAsItIs) {
    const std::string kept[] = {
        "walk/frame 01.bmp",
        "caf\xc3\xa9.bmp",              // é
        "\xc5\x9b" "lad.bmp",           // ś: its second byte is 0x9B
        "\xc2\xa0\xc2\xbf",             // U+00A0, U+00BF: past the C1 controls
        "\xe4\xb8\xad\xe6\x96\x87",     // 中文
        "\xf0\x9f\x98\x80",             // an emoji: 0x9F and 0x98 within it
        "\xe9t\xe9.bmp",                // Latin-1 bytes of no UTF-8 character
        "back\\slash",
    };
    for (const std::string& text : kept) EXPECT_EQ(TerminalText(text), text) << text;
}

TEST(TerminalText, ABrokenCharacterLeavesItsControlBytesEscaped) {
    struct Case {
        std::string text, shown;
    };
    const Case cases[] = {
        {"\xe4\x9b", "\xe4\\x9b"},           // a three-byte lead with one byte after it
        {"\xc0\x9b", "\xc0\\x9b"},           // an overlong form of ESC [
        {"\xed\xa0\x80", "\xed\xa0\\x80"},   // a surrogate
        {"\xf4\x90\x80\x80", "\xf4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\x9b\xc2", "\\x9b\xc2"},           // a lead at the very end
    };
    for (const Case& c : cases) EXPECT_EQ(TerminalText(c.text), c.shown) << c.shown;
}

TEST(TerminalText, SingleByteNamesShowPrintableAsciiOnly) {
    EXPECT_EQ(TerminalText("Walk01.pcx", TerminalBytes::SingleByte), "Walk01.pcx");
    EXPECT_EQ(TerminalText("a\\b\x7f\x9b\xcd\xc2\x9b", TerminalBytes::SingleByte), "a\\x5cb\\x7f\\x9b\\xcd\\xc2\\x9b");
    EXPECT_EQ(TerminalText("\x1b]0;t\x07", TerminalBytes::SingleByte), "\\x1b]0;t\\x07");
}

}  // namespace
}  // namespace spriteloom::model
