// One zlib stream inflated to the size its container gives: the game's archives and the cels of
// .aseprite files both read their streams through it.
#include "imaging/Inflate.h"

#include <gtest/gtest.h>

#include "imaging/LodArchive.h"
#include "model/ToolError.h"
#include "support/LodBuilder.h"
#include "support/TempDir.h"

namespace spriteloom::imaging {
namespace {

using Outcome = Inflated::Outcome;

// Neighbouring bytes differ and the values repeat after 251, so the data packs well while a lost
// or shifted byte still shows in a comparison.
std::vector<std::uint8_t> Pattern(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 % 251);
    return bytes;
}

TEST(Inflate, TellsAWholeStreamOfTheSizeFromEveryOtherStream) {
    const std::vector<std::uint8_t> payload = Pattern(5000);
    // No value means a build without zlib. The streams below are dereferenced unchecked because
    // this one has already shown that packing works.
    const std::optional<std::vector<std::uint8_t>> packed = DeflateBytes(payload);
    if (!packed) GTEST_SKIP() << "this build was made without zlib (its stand-in is tested below)";
    const std::vector<std::uint8_t> empty = *DeflateBytes({});
    // Far more than it claims: the output stays bounded by the claimed size.
    const std::vector<std::uint8_t> bomb = *DeflateBytes(std::vector<std::uint8_t>(8u << 20, 0));
    std::vector<std::uint8_t> check = *packed;
    check.back() ^= 1;  // the Adler-32 check at the end
    std::vector<std::uint8_t> after = *packed;
    after.insert(after.end(), {0, 0, 0});
    std::vector<std::uint8_t> header = *packed;
    // The first two bytes, read as one number with the high byte first, must be a multiple of 31.
    // Flipping this bit moves the number by 2048, which is not, so the header fails whatever the
    // second byte is.
    header[0] ^= 0x08;  // no longer a zlib header (its check bits fail)
    // `got` is set for a stream that ends too early and `after` for one with bytes behind it; with
    // the other outcomes both must stay 0.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> stream;
        std::size_t size;
        Outcome outcome;
        std::size_t got = 0;
        std::size_t after = 0;
    };
    // Sizes lie one to either side of the true 5000: with 4999 the stream has more to give, with
    // 5001 it ends after 5000 bytes and reports that number.
    const Case cases[] = {
        {"whole and exact", *packed, 5000, Outcome::Exact},
        {"an empty stream of 0 bytes", empty, 0, Outcome::Exact},
        {"one byte more than its size", *packed, 4999, Outcome::MoreThanSize},
        {"much more than its size", bomb, 16, Outcome::MoreThanSize},
        {"an empty size for a full stream", *packed, 0, Outcome::MoreThanSize},
        {"less than its size", *packed, 5001, Outcome::LessThanSize, 5000},
        {"bytes after the stream", after, 5000, Outcome::BytesAfter, 0, 3},
        {"a wrong check", check, 5000, Outcome::Damaged},
        {"cut short", std::vector<std::uint8_t>(packed->begin(), packed->end() - 5), 5000, Outcome::Damaged},
        {"no zlib header", header, 5000, Outcome::Damaged},
        {"nothing at all", {}, 5000, Outcome::Damaged},
        {"not zlib at all", std::vector<std::uint8_t>(40, 0xEE), 5000, Outcome::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Inflated got = InflateZlib(c.stream, c.size);
        EXPECT_EQ(got.outcome, c.outcome);
        EXPECT_EQ(got.got, c.got);
        EXPECT_EQ(got.after, c.after);
        // The exact cases have sizes 5000 and 0, so the first c.size bytes of the payload are the
        // right answer for the empty stream too.
        if (c.outcome == Outcome::Exact)
            EXPECT_EQ(got.bytes, std::vector<std::uint8_t>(payload.begin(), payload.begin() + c.size));
        else
            EXPECT_TRUE(got.bytes.empty()) << "only an exact stream gives its bytes";
    }
}

TEST(Inflate, ABuildWithoutZlibRefusesPackedEntriesAndReadsStoredOnes) {
    // The opposite of the condition above: where the other test has its streams, this one is
    // skipped.
    if (DeflateBytes(Pattern(10))) GTEST_SKIP() << "this build has zlib";
    // A whole stream of 0 bytes, written out by hand because this build cannot pack one. Even so
    // the answer has to be NoZlib, not Exact or Damaged.
    EXPECT_EQ(InflateZlib(std::vector<std::uint8_t>{0x78, 0x9C, 3, 0, 0, 0, 0, 1}, 0).outcome, Outcome::NoZlib);
    testing::TempDir dir;
    const std::vector<std::uint8_t> palette = testing::TestGamePalette();
    // The packed bytes are only the beginning of a stream. That is enough here, since the entry is
    // refused for being packed and not for what it holds.
    const auto file = dir.Write("bitmap.lod", testing::LodArchiveBytes({{"STORED.TXT", {'h', 'i'}, {}},
                                                                        {"PLAYERS.PAL", palette, {0x78, 0x9C, 1}}}));
    // Opening must succeed with a packed entry in the directory; the refusal belongs to Read, so
    // that stored entries beside it stay readable.
    LodArchive archive(file);
    EXPECT_EQ(archive.Read(*archive.Find("STORED.TXT")), (std::vector<std::uint8_t>{'h', 'i'}));
    try {
        archive.Read(*archive.Find("PLAYERS.PAL"));
        ADD_FAILURE() << "unpacked";
    } catch (const ToolError& e) {
        EXPECT_NE(e.text().find("entry \"PLAYERS.PAL\" (number 2 of the archive) is packed, which this build of "
                                "Spriteloom cannot read (it was made without zlib)"),
                  std::string::npos)
            << e.text();
        EXPECT_EQ(e.detail(), file.string());
    }
}

}  // namespace
}  // namespace spriteloom::imaging
