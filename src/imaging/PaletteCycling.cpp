/*
 * Tells which palette ranges cycle for a terrain or river, and times the cycling. The lookups all
 * read the one table kSets, by set, by DEF file name or by plain name. CyclePeriod and
 * FramesByTick lay out an animation in cycle ticks ahead of time, while CycleClock counts the same
 * ticks live from its clock.
 */
#include "imaging/PaletteCycling.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace spriteloom::imaging {

namespace {

// The game's ranges (first entry, length) as its engine has them. No other terrain or river
// cycles.
constexpr CycleSetFacts kSets[] = {
    {CycleSet::None, "none", "", {}, 0},
    {CycleSet::Water, "water", "WATRTL", {{{229, 12}, {242, 12}}}, 2},
    {CycleSet::Lava, "lava", "LAVATL", {{{246, 9}}}, 1},
    {CycleSet::ClearRiver, "clear-river", "CLRRVR", {{{183, 12}, {195, 6}}}, 2},
    {CycleSet::MudRiver, "mud-river", "MUDRVR", {{{228, 12}, {183, 6}, {240, 6}}}, 3},
    {CycleSet::LavaRiver, "lava-river", "LAVRVR", {{{240, 9}}}, 1},
};

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool StartsWithAnyCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

}  // namespace

std::span<const CycleSetFacts> CycleSets() { return kSets; }

const CycleSetFacts& FactsOf(CycleSet set) {
    for (const CycleSetFacts& facts : kSets) {
        if (facts.set == set) return facts;
    }
    // A set without a row gets the first one, so the row of None must stay first; RangesOf then
    // gives an empty span.
    return kSets[0];
}

std::span<const CycleRange> RangesOf(CycleSet set) {
    const CycleSetFacts& facts = FactsOf(set);
    return {facts.ranges.data(), static_cast<std::size_t>(facts.rangeCount)};
}

CycleSet CycleSetOfDefName(std::string_view fileName) {
    // The folders go first, so that a dot in a folder's name is not taken for the extension's.
    // "a.b/clrrvr2.def" becomes "clrrvr2", which starts with CLRRVR in any case and gives
    // ClearRiver.
    const std::size_t slash = fileName.find_last_of("/\\");
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    const std::size_t dot = fileName.rfind('.');
    if (dot != std::string_view::npos) fileName = fileName.substr(0, dot);
    for (const CycleSetFacts& facts : kSets) {
        if (facts.set != CycleSet::None && StartsWithAnyCase(fileName, facts.defName)) return facts.set;
    }
    return CycleSet::None;
}

std::optional<CycleSet> CycleSetNamed(std::string_view name) {
    for (const CycleSetFacts& facts : kSets) {
        // Equal length makes the prefix test a test of the whole name. "none" is found too and
        // gives None, unlike an unknown name, which gives nothing.
        if (std::string_view(facts.name).size() == name.size() && StartsWithAnyCase(name, facts.name)) return facts.set;
    }
    return std::nullopt;
}

// The least common multiple of the lengths, after which all ranges stand at their start together:
// 12 and 6 give 12. Ranges of length 0 or 1 do not move and are left out.
long long CyclePeriod(std::span<const CycleRange> ranges) {
    long long period = 1;
    for (const CycleRange& r : ranges) {
        if (r.length > 1) period = std::lcm(period, static_cast<long long>(r.length));
    }
    return period;
}

std::vector<int> FramesByTick(int frames, int fps, bool loop, long long period) {
    if (frames <= 0) return {};
    fps = std::max(fps, 1);
    period = std::max(period, 1LL);
    const long long tickMs = CycleTick.count();
    // Frame k is due at k * 1000 / fps ms; tick t is at t * tickMs.
    const auto frameAt = [&](long long t) { return t * tickMs * fps / 1000; };
    long long ticks = 0;
    if (loop) {
        // Rounded up to whole ticks, then to whole periods, so that the colours also are back at
        // their start when the list repeats. If a tick were 100 ms, 10 frames at 5 fps would take
        // 20 ticks, and a period of 12 would make that 24, the last four showing frames 0 and 1
        // again.
        const long long once = (static_cast<long long>(frames) * 1000 + tickMs * fps - 1) / (tickMs * fps);
        ticks = std::max((once + period - 1) / period, 1LL) * period;
    } else {
        // The first tick at which the last frame is due, plus one to show it. With fast frames
        // that tick may lie beyond the last frame, hence the std::min below.
        ticks = (static_cast<long long>(frames - 1) * 1000 + tickMs * fps - 1) / (tickMs * fps) + 1;
    }
    std::vector<int> shown(static_cast<std::size_t>(ticks));
    for (long long t = 0; t < ticks; ++t) {
        const long long f = frameAt(t);
        shown[static_cast<std::size_t>(t)] = static_cast<int>(loop ? f % frames : std::min<long long>(f, frames - 1));
    }
    return shown;
}

void CycleClock::Run() {
    // Running again must not move runStart_, or the part of a tick already elapsed would be lost.
    if (running_) return;
    running_ = true;
    runStart_ = clock_.Now();
    runTicks_ = ticks_;
}

void CycleClock::Stop() {
    // Must come before running_ is cleared, since Update counts nothing on a stopped clock.
    Update();
    running_ = false;
}

void CycleClock::Step(int ticks) {
    Stop();
    ticks_ += ticks;
}

void CycleClock::Reset() {
    running_ = false;
    ticks_ = 0;
}

long long CycleClock::Update() {
    if (!running_) return ticks_;
    const std::chrono::nanoseconds elapsed = clock_.Now() - runStart_;
    // Counted from the start of the run, not from the last call, so late or uneven calls add no
    // drift. A run begun at 5 ticks stands at 7 after two and a half.
    if (elapsed.count() > 0) ticks_ = runTicks_ + elapsed / CycleTick;
    return ticks_;
}

std::chrono::nanoseconds CycleClock::UntilNextTick() const {
    if (!running_) return std::chrono::nanoseconds(0);
    // Measured from ticks_ as the last Update left it, so call Update first; a tick already
    // overdue gives 0.
    const std::chrono::nanoseconds due = runStart_ + (ticks_ - runTicks_ + 1) * std::chrono::nanoseconds(CycleTick);
    return std::max(due - clock_.Now(), std::chrono::nanoseconds(0));
}

}  // namespace spriteloom::imaging
