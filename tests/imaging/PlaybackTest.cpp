/*
 * Puts a Playback on a clock that moves only when a test sets it, so the frame due at an exact
 * instant can be checked without waiting. Each test makes its own Fixture, gives the player a
 * frame count and sometimes a rate, and starts it or steps it. FramesAt then moves the clock and
 * calls Update at each instant, while steps and changes of the count are checked through frame().
 */
#include "imaging/Playback.h"

#include <gtest/gtest.h>

#include <vector>

namespace spriteloom::imaging {
namespace {

using namespace std::chrono_literals;

class FakeClock : public PlaybackClock {
public:
    std::chrono::nanoseconds Now() const override { return now; }
    // One second, not zero, so that absolute time taken for elapsed time would show: at 10 fps it
    // would give frame 10 in a loop of 3, which is 1, where 0 is due.
    std::chrono::nanoseconds now{1'000'000'000};
};

struct Fixture {
    FakeClock clock;
    // Takes the clock in its constructor, so it must stay declared after it.
    Playback playback{clock};

    // The frame shown at each time, in milliseconds from now on.
    std::vector<int> FramesAt(std::initializer_list<int> milliseconds) {
        // Read once: the offsets count from the call, not from one another. The clock stays at the
        // last one, where the next call begins.
        const auto start = clock.now;
        std::vector<int> frames;
        for (int ms : milliseconds) {
            clock.now = start + std::chrono::milliseconds(ms);
            frames.push_back(playback.Update());
        }
        return frames;
    }
};

TEST(Playback, PlaysInOrderAtItsRateAndLoops) {
    Fixture f;
    f.playback.SetFrameCount(3);
    EXPECT_EQ(f.playback.fps(), 10) << "the default rate";
    EXPECT_FALSE(f.playback.playing());
    f.playback.Play();
    EXPECT_EQ(f.FramesAt({0, 99, 100, 199, 200, 299, 300, 450, 500}), (std::vector<int>{0, 0, 1, 1, 2, 2, 0, 1, 2}));
    EXPECT_TRUE(f.playback.playing());
    EXPECT_EQ(f.playback.skipped(), 0);
}

TEST(Playback, PlayedOnceItStopsOnTheLastFrameAndStartsOverWhenPlayedAgain) {
    Fixture f;
    f.playback.SetFrameCount(3);
    f.playback.SetLoop(false);
    f.playback.Play();
    EXPECT_EQ(f.FramesAt({0, 100, 200, 300, 1000}), (std::vector<int>{0, 1, 2, 2, 2}));
    EXPECT_FALSE(f.playback.playing());
    f.playback.Play();
    EXPECT_EQ(f.playback.frame(), 0);
    // The clock stands at 1000 ms here and the second run counts from there, so 150 ms on is frame
    // 1.
    EXPECT_EQ(f.FramesAt({0, 150}), (std::vector<int>{0, 1}));
}

TEST(Playback, ALateCallerCatchesUpAndCountsWhatItPassedOver) {
    Fixture f;
    f.playback.SetFrameCount(10);
    // At 30 fps, 100 ms is frame 3 exactly. With a period rounded up to 33'333'334 ns, three would
    // take 100'000'002 ns and frame 2 would still show.
    f.playback.SetFps(30);
    f.playback.Play();
    // 30 fps: frame k from k * 33.33 ms on.
    EXPECT_EQ(f.FramesAt({33, 34, 100, 101, 200}), (std::vector<int>{0, 1, 3, 3, 6}));
    // From 1 to 3 passes over frame 2; from 3 to 6 passes over 4 and 5.
    EXPECT_EQ(f.playback.skipped(), 1 + 2);
}

TEST(Playback, StepsPauseAndGoRoundOnlyWhenLooping) {
    struct Case {
        bool loop;
        int afterNextFromLast;
        int afterPreviousFromFirst;
    };
    for (const Case c : {Case{true, 0, 3}, Case{false, 3, 0}}) {
        Fixture f;
        f.playback.SetFrameCount(4);
        f.playback.SetLoop(c.loop);
        f.playback.Play();
        f.playback.Last();
        EXPECT_FALSE(f.playback.playing()) << "a step pauses";
        EXPECT_EQ(f.playback.frame(), 3);
        f.playback.Next();
        EXPECT_EQ(f.playback.frame(), c.afterNextFromLast) << (c.loop ? "looping" : "once");
        f.playback.First();
        f.playback.Previous();
        EXPECT_EQ(f.playback.frame(), c.afterPreviousFromFirst) << (c.loop ? "looping" : "once");
        f.playback.Show(1);
        f.playback.Next();
        EXPECT_EQ(f.playback.frame(), 2);
        f.playback.Previous();
        f.playback.Previous();
        EXPECT_EQ(f.playback.frame(), 0);
        // Paused, time does not move the frame.
        EXPECT_EQ(f.FramesAt({500, 5000}), (std::vector<int>{0, 0}));
    }
}

TEST(Playback, PlayGoesOnFromTheFrameShownAndPauseKeepsIt) {
    Fixture f;
    f.playback.SetFrameCount(5);
    f.playback.Show(3);
    f.playback.TogglePlay();
    EXPECT_EQ(f.FramesAt({0, 100, 250}), (std::vector<int>{3, 4, 0}));
    f.playback.TogglePlay();
    EXPECT_FALSE(f.playback.playing());
    EXPECT_EQ(f.FramesAt({1000}), (std::vector<int>{0}));
}

TEST(Playback, ANewRateKeepsTheFrameAndTimesFromNow) {
    Fixture f;
    f.playback.SetFrameCount(8);
    f.playback.Play();
    EXPECT_EQ(f.FramesAt({250}), (std::vector<int>{2}));
    f.playback.SetFps(1);
    // The 50 ms that frame 2 had already been due are dropped: it gets a full second from the
    // change.
    EXPECT_EQ(f.FramesAt({0, 999, 1000}), (std::vector<int>{2, 2, 3}));
    f.playback.SetFps(0);
    EXPECT_EQ(f.playback.fps(), Playback::kMinFps);
    f.playback.SetFps(1000);
    EXPECT_EQ(f.playback.fps(), Playback::kMaxFps);
}

TEST(Playback, TheTimeToTheNextFrame) {
    Fixture f;
    f.playback.SetFrameCount(3);
    EXPECT_EQ(f.playback.UntilNextFrame(), 0ns) << "not playing";
    f.playback.SetFps(30);
    f.playback.Play();
    EXPECT_EQ(f.playback.UntilNextFrame(), 33'333'334ns) << "rounded up: never early";
    f.clock.now += 20ms;
    EXPECT_EQ(f.playback.UntilNextFrame(), 13'333'334ns);
    f.clock.now += 50ms;
    // 70 ms have passed with no Update, yet the answer is zero, not negative.
    EXPECT_EQ(f.playback.UntilNextFrame(), 0ns) << "already due";
}

TEST(Playback, AnotherFrameCount) {
    Fixture f;
    EXPECT_EQ(f.playback.frame(), -1) << "nothing to show";
    f.playback.Play();
    EXPECT_FALSE(f.playback.playing());
    f.playback.SetFrameCount(6);
    f.playback.Show(4);
    f.playback.SetFrameCount(5);
    EXPECT_EQ(f.playback.frame(), 4) << "kept while the animation has it";
    f.playback.SetFrameCount(2);
    // Frame 4 is gone, so it goes to 0 and not to the new last frame, 1.
    EXPECT_EQ(f.playback.frame(), 0);
    f.playback.SetFrameCount(0);
    EXPECT_EQ(f.playback.frame(), -1);
    f.playback.Next();
    EXPECT_EQ(f.playback.frame(), -1);
}

}  // namespace
}  // namespace spriteloom::imaging
