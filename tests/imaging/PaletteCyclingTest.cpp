/*
 * Checks the moving palette colours in three steps: which ranges a DEF file name selects, how a
 * table of 256 colours is turned inside those ranges, and how elapsed time becomes the tick count
 * that drives the turning. The colour tests fill their tables so that a value tells which entry it
 * came from, which makes a wrong direction or a wrong wrap visible. The clock tests move a clock
 * by hand, so nothing waits and the results are exact.
 */
#include "imaging/PaletteCycling.h"

#include <gtest/gtest.h>

#include "imaging/GameDrawing.h"
#include "imaging/PlayerColours.h"

namespace spriteloom::imaging {
namespace {

// Stands still until a test adds to `now`. CycleClock must see changes made after it was built, so
// the object has to outlive it.
class MovedClock : public PlaybackClock {
public:
    std::chrono::nanoseconds Now() const override { return now; }
    // Not zero on purpose: one second already holds five ticks of 180 ms, so a count taken from
    // the absolute time would fail the first expectation of 0.
    std::chrono::nanoseconds now{1'000'000'000};
};

TEST(PaletteCycling, TheGamesRangesByDefName) {
    struct Case {
        const char* file;
        CycleSet set;
        std::vector<CycleRange> ranges;
    };
    const Case cases[] = {
        {"WATRTL.DEF", CycleSet::Water, {{229, 12}, {242, 12}}},
        {"mods/sea/watrtl2.def", CycleSet::Water, {{229, 12}, {242, 12}}},
        {"C:\\Data\\LavaTl.Def", CycleSet::Lava, {{246, 9}}},
        {"CLRRVR.DEF", CycleSet::ClearRiver, {{183, 12}, {195, 6}}},
        {"MUDRVR.def", CycleSet::MudRiver, {{228, 12}, {183, 6}, {240, 6}}},
        {"LAVRVR.DEF", CycleSet::LavaRiver, {{240, 9}}},
        {"GRASTL.DEF", CycleSet::None, {}},   // other terrains do not cycle
        {"ICYRVR.DEF", CycleSet::None, {}},   // nor other rivers
        {"my_watrtl.def", CycleSet::None, {}},
        {"", CycleSet::None, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(CycleSetOfDefName(c.file), c.set);
        const auto ranges = RangesOf(c.set);
        EXPECT_EQ(std::vector<CycleRange>(ranges.begin(), ranges.end()), c.ranges);
    }
    // The table and the two lookups must agree: a set is found by its own name and by its DEF name
    // with the extension added. None is skipped in the second check, as it is the answer for file
    // names that match no set.
    for (const CycleSetFacts& facts : CycleSets()) {
        EXPECT_EQ(CycleSetNamed(facts.name), facts.set);
        if (facts.set != CycleSet::None) {
            EXPECT_EQ(CycleSetOfDefName(std::string(facts.defName) + ".DEF"), facts.set);
        }
    }
    // Names are matched without regard to case, and an unknown one gives nullopt, which differs
    // from the valid set None.
    EXPECT_EQ(CycleSetNamed("MUD-RIVER"), CycleSet::MudRiver);
    EXPECT_EQ(CycleSetNamed("sea"), std::nullopt);
}

TEST(PaletteCycling, AfterKTicksEachEntryMovedKPlacesInItsRange) {
    std::array<int, 256> start{};
    for (int i = 0; i < 256; ++i) start[static_cast<std::size_t>(i)] = i;
    for (const CycleSet set : {CycleSet::Water, CycleSet::MudRiver, CycleSet::Lava}) {
        const auto ranges = RangesOf(set);
        // For a range of 12 these are the counts just before, at and just after a full turn, a
        // very large count, and negative ones that turn backwards.
        for (long long k : {0LL, 1LL, 5LL, 11LL, 12LL, 13LL, 1000003LL, -1LL, -25LL}) {
            SCOPED_TRACE(std::string(FactsOf(set).name) + " after " + std::to_string(k));
            std::array<int, 256> colours = start;
            CycleColours(colours, ranges, k);
            std::array<bool, 256> cycled{};
            for (const CycleRange& r : ranges) {
                // The % operator keeps the sign of k, so -25 % 12 is -1; adding the length and
                // reducing again gives 11, a step back by one.
                const long long moved = ((k % r.length) + r.length) % r.length;
                for (int i = 0; i < r.length; ++i) {
                    cycled[static_cast<std::size_t>(r.start + i)] = true;
                    // With Water and k = 5, the colour of entry 229 lands in 234, and that of 240
                    // wraps round to 233.
                    EXPECT_EQ(colours[static_cast<std::size_t>(r.start + (i + moved) % r.length)], r.start + i);
                }
            }
            // Entries outside the ranges must keep their colour, which also catches a turn that
            // runs over the end of a range.
            for (int i = 0; i < 256; ++i) {
                if (!cycled[static_cast<std::size_t>(i)]) EXPECT_EQ(colours[static_cast<std::size_t>(i)], i) << i;
            }
        }
    }
    // The period is the number of ticks after which all ranges are back at their start: lengths
    // 12, 6 and 6 give 12. Without ranges it is 1, not 0.
    EXPECT_EQ(CyclePeriod(RangesOf(CycleSet::MudRiver)), 12);
    EXPECT_EQ(CyclePeriod(RangesOf(CycleSet::Lava)), 9);
    EXPECT_EQ(CyclePeriod(RangesOf(CycleSet::None)), 1);
}

TEST(PaletteCycling, DrawnAfterThePlayersColours) {
    // Water's ranges lie among the players' entries: the cycle moves the colours put in.
    IndexedImage frame(256, 1);
    for (int i = 0; i < 256; ++i) {
        frame.at(i, 0) = static_cast<std::uint8_t>(i);
        frame.palette[4 * i + 2] = static_cast<std::uint8_t>(i);
    }
    GameDrawOptions options;
    PlayerColours player{};
    for (int i = 0; i < 32; ++i) player[static_cast<std::size_t>(i)] = OpaqueRgb(0, static_cast<std::uint8_t>(i), 200);
    options.playerColours = player;
    const auto ranges = RangesOf(CycleSet::Water);
    options.cycleRanges.assign(ranges.begin(), ranges.end());
    options.cycleTicks = 3;
    // The order matters: the players' colours go in first and the cycle then moves them. The other
    // way round, entry 232 would hold player[8] instead of player[5].
    std::array<Argb, 256> expected{};
    for (int i = 0; i < 256; ++i)
        expected[static_cast<std::size_t>(i)] =
            i >= 224 ? player[static_cast<std::size_t>(i - 224)] : PaletteColour(frame.palette, static_cast<std::uint8_t>(i));
    CycleColours(expected, ranges, 3);
    EXPECT_EQ(DrawnColours(frame.palette, options), expected);
    const ArgbImage drawn = DrawnAsGame(frame, options, ArgbImage(256, 1));
    for (int i = 8; i < 256; ++i) EXPECT_EQ(drawn.at(i, 0), expected[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(drawn.at(229 + 3, 0), player[229 - 224]);
}

TEST(CycleClock, OneTickEvery180MsWhileRunning) {
    MovedClock clock;
    CycleClock cycle(clock);
    using std::chrono::milliseconds;
    EXPECT_EQ(cycle.Update(), 0);
    clock.now += milliseconds(500);
    EXPECT_EQ(cycle.Update(), 0);  // stopped
    cycle.Run();
    EXPECT_EQ(cycle.UntilNextTick(), milliseconds(180));
    clock.now += milliseconds(179);
    EXPECT_EQ(cycle.Update(), 0);
    clock.now += milliseconds(1);
    EXPECT_EQ(cycle.Update(), 1);
    // 770 ms after the first tick make four more ticks and leave 50 ms over, hence 130 ms until
    // the next one.
    clock.now += milliseconds(180 * 4 + 50);  // a late reader catches up
    EXPECT_EQ(cycle.Update(), 5);
    EXPECT_EQ(cycle.UntilNextTick(), milliseconds(130));
    cycle.Step(1);  // by hand: stops
    EXPECT_FALSE(cycle.running());
    EXPECT_EQ(cycle.ticks(), 6);
    cycle.Step(-2);
    clock.now += milliseconds(1000);
    EXPECT_EQ(cycle.Update(), 4);
    // Running resumes from the count reached by hand, and the second spent stopped adds nothing: 4
    // and two ticks make 6.
    cycle.Run();
    clock.now += milliseconds(360);
    EXPECT_EQ(cycle.Update(), 6);
    cycle.Reset();
    EXPECT_EQ(cycle.Update(), 0);
    EXPECT_FALSE(cycle.running());
}

// Tick t falls at 180 * t ms and shows the frame due then. At 10 frames a second ticks 0 to 4 fall
// on frames 0, 1, 3, 5 and 7, which in a loop of 4 are 0, 1, 3, 1, 3. A looping list covers both
// the whole animation and the whole palette period; one that plays once ignores the period.
TEST(CycleClock, FramesByTick) {
    struct Case {
        int frames, fps;
        bool loop;
        long long period;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {1, 10, true, 12, std::vector<int>(12, 0)},    // a tile: one whole turn of the water
        {4, 10, true, 5, {0, 1, 3, 1, 3}},             // ticks at 0, 180, 360 ... ms; the frames at 100 ms
        {3, 5, true, 1, {0, 0, 1, 2}},                 // frames at 200 ms: 3 frames need 4 ticks
        {4, 10, false, 12, {0, 1, 3}},                 // once: up to the tick that shows the last frame
        {1, 10, false, 12, {0}},
        {2, 60, true, 2, {0, 0}},                      // faster than the ticks: frames are passed over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.fps));
        EXPECT_EQ(FramesByTick(c.frames, c.fps, c.loop, c.period), c.shown);
    }
    EXPECT_TRUE(FramesByTick(0, 10, true, 12).empty());
}

}  // namespace
}  // namespace spriteloom::imaging
