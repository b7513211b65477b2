#include "model/UserText.h"

#include <gtest/gtest.h>

#include <string>

#include "model/StrToInt.h"
#include "model/ToolError.h"

namespace spriteloom::model {
namespace {

TEST(QuoteUserText, KeepsShortTextsAndCutsTheMiddleOfLongOnes) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string quoted;
    };
    const Case cases[] = {
        {"", 8, ""},
        {"12345678", 8, "12345678"},
        {"123456789", 8, "1234[... 1 bytes cut ...]6789"},
        {"abcdefghijklmnopqrstuvwxyz", 6, "abc[... 20 bytes cut ...]xyz"},
        {"abcdefg", 5, "ab[... 2 bytes cut ...]efg"},
        // Cuts never split a UTF-8 sequence: the head keeps "a" and drops the whole "é" (C3 A9),
        // the tail starts after the whole "€" (E2 82 AC).
        {"a\xC3\xA9xxxxxxxxxx\xE2\x82\xACz", 4, "a[... 15 bytes cut ...]z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuoteUserText(c.text, c.limit), c.quoted) << c.text;
    }
}

// A 5 MB text in the messages that quote the user: the message stays short, says how much was
// cut and keeps both ends (a path's file name).
TEST(QuoteUserText, MessagesQuotingHugeTextsStayShort) {
    const std::string huge = "/art/" + std::string(5'000'000, 'x') + "/frame.bmp";
    const std::string integer = NotAnIntegerText(huge);
    EXPECT_LT(integer.size(), kQuotedTextLimit + 80);
    EXPECT_TRUE(integer.starts_with("'/art/xxx")) << integer;
    EXPECT_TRUE(integer.ends_with("x/frame.bmp' is not a valid integer value")) << integer;
    EXPECT_NE(integer.find("[... " + std::to_string(huge.size() - kQuotedTextLimit) + " bytes cut ...]"),
              std::string::npos);

    const ToolError error("File not found", huge);
    EXPECT_EQ(error.text(), "File not found");
    EXPECT_LT(error.detail().size(), kQuotedPathLimit + 40);
    EXPECT_TRUE(error.detail().ends_with("/frame.bmp"));
    EXPECT_EQ(std::string(error.what()), "File not found: " + error.detail());

    const std::string path = "/a/real/path/" + std::string(900, 'p') + ".bmp";
    EXPECT_EQ(ToolError("File not found", path).detail(), path) << "a path of a usual length stays whole";
    EXPECT_EQ(NotAnIntegerText("45O"), "'45O' is not a valid integer value");
}

}  // namespace
}  // namespace spriteloom::model
