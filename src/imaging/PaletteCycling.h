#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "imaging/Playback.h"

namespace spriteloom::imaging {

// The game animates water, lava and rivers by rotating ranges of palette entries: every tick
// each colour of a range moves one entry up, the last going round to the first, so that after k
// ticks the colour of entry start+i shows at start+(i+k) mod length.
struct CycleRange {
    int start = 0;
    int length = 0;
    bool operator==(const CycleRange&) const = default;
};

inline constexpr std::chrono::milliseconds CycleTick{180};

// The terrains and rivers that cycle, and None.
enum class CycleSet { None, Water, Lava, ClearRiver, MudRiver, LavaRiver };

// One row of the game's table.
struct CycleSetFacts {
    CycleSet set;
    const char* name;     // for the eye and the command line: "water", "clear-river", ...
    const char* defName;  // the game's DEF of it, whose name picks it: "WATRTL", ...
    std::array<CycleRange, 3> ranges;
    int rangeCount;
};

// Every set, None first.
std::span<const CycleSetFacts> CycleSets();
const CycleSetFacts& FactsOf(CycleSet set);
std::span<const CycleRange> RangesOf(CycleSet set);

// The set a DEF's file name picks: its base name (no folder, no extension) is the game's DEF
// name, in any case, or begins with it ("WATRTL.DEF", "watrtl2.def"); None for any other name.
CycleSet CycleSetOfDefName(std::string_view fileName);

// The set of a name as CycleSetFacts::name has it, in any case; nothing for another name.
std::optional<CycleSet> CycleSetNamed(std::string_view name);

// The colours (index -> colour, of any kind) after `steps` ticks of `ranges`; steps may be
// negative (a step back).
template <typename Colour>
void CycleColours(std::array<Colour, 256>& colours, std::span<const CycleRange> ranges, long long steps) {
    for (const CycleRange& r : ranges) {
        if (r.length <= 1 || r.start < 0 || r.start + r.length > 256) continue;
        const long long k = ((steps % r.length) + r.length) % r.length;
        std::array<Colour, 256> was;
        for (int i = 0; i < r.length; ++i) was[static_cast<std::size_t>(i)] = colours[static_cast<std::size_t>(r.start + i)];
        for (int i = 0; i < r.length; ++i)
            colours[static_cast<std::size_t>(r.start + (i + k) % r.length)] = was[static_cast<std::size_t>(i)];
    }
}

// After how many ticks the ranges are all back where they started (1 for none).
long long CyclePeriod(std::span<const CycleRange> ranges);

// A group of `frames` frames played at `fps` with cycling, one tick after the other: the frame
// each tick shows (the one due at that moment, as the viewer plays it; at more than one frame a
// tick some are passed over). Looping, the ticks last a whole number of the cycle's `period`,
// at least as long as the group takes to play once, and start over there; played once, they
// end with the tick that shows the last frame.
std::vector<int> FramesByTick(int frames, int fps, bool loop, long long period);

// The ticks of a cycle from a clock: while running, one tick every CycleTick from the moment it
// started (a late reader catches up); Step moves by hand (and stops it).
class CycleClock {
public:
    explicit CycleClock(const PlaybackClock& clock) : clock_(clock) {}

    void Run();
    void Stop();
    bool running() const { return running_; }
    void Step(int ticks);
    void Reset();  // back to tick 0, stopped

    // Reads the clock; returns the tick count of this moment.
    long long Update();
    long long ticks() const { return ticks_; }
    // How long from now until Update() has a new tick; zero when stopped.
    std::chrono::nanoseconds UntilNextTick() const;

private:
    const PlaybackClock& clock_;
    bool running_ = false;
    long long ticks_ = 0;
    long long runTicks_ = 0;  // ticks_ when the run started
    std::chrono::nanoseconds runStart_{0};
};

}  // namespace spriteloom::imaging
