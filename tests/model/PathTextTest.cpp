#include "model/PathText.h"

#include <gtest/gtest.h>

namespace spriteloom {
namespace {

TEST(PathText, TextAndPathGoBothWays) {
    for (const std::string text : {"plain/name.def", "\xD0\x9A\xD1\x80\xD0\xB0\xD0\xBA\xD0\xB5\xD0\xBD/Kreatur \xC3\xA4.bmp", ""})
        EXPECT_EQ(PathText(PathFromText(text)), text);
#ifdef _WIN32
    // UTF-8 is read as UTF-8 (std::filesystem::path's own constructor would read Latin-1).
    EXPECT_EQ(PathFromText("Kreatur \xC3\xA4").native(), L"Kreatur \u00E4");
    EXPECT_EQ(PathFromText("\xD0\x9A").native(), L"\u041A");
    // Any other bytes are in the ANSI code page, which maps each of them to something.
    EXPECT_EQ(PathFromText("a\xE4").native().size(), 2u);
#else
    EXPECT_EQ(PathFromText("caf\xE9 \xFF").native(), "caf\xE9 \xFF") << "bytes stay bytes";
#endif
}

}  // namespace
}  // namespace spriteloom
