// Type-1 encoding of a 450 x 400 frame, in MB/s of input pixels, beside a plain copy of the
// same number of bytes; with and without the creature shadow and light border. "Creature" is
// a figure in the middle with the rest index 0; "Noise" is random indices all over.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "encoders/ConverFileBMPtoPCX1.h"
#include "encoders/FindOpaqueBounds.h"
#include "imaging/CreatureShadow.h"
#include "support/BmpBuilder.h"

namespace {

using namespace spriteloom;

constexpr int kWidth = 450;
constexpr int kHeight = 400;
constexpr std::int64_t kPixels = std::int64_t{kWidth} * kHeight;

const imaging::IndexedImage& Creature() {
    static const imaging::IndexedImage image = testing::CreatureLikeImage(kWidth, kHeight, 1);
    return image;
}

const imaging::IndexedImage& Noise() {
    static const imaging::IndexedImage image = testing::RandomImage(kWidth, kHeight, 1);
    return image;
}

encoders::FrameOptions Options(bool passes) {
    encoders::FrameOptions options;
    options.firstFrameWidth = kWidth;
    options.firstFrameHeight = kHeight;
    options.shadow = passes;
    options.lightBorder = passes;
    options.marked = passes;
    return options;
}

void PlainCopy(benchmark::State& state) {
    const std::vector<std::uint8_t>& from = Creature().pixels;
    std::vector<std::uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPixels);
}
BENCHMARK(PlainCopy);

void Encode(benchmark::State& state, const imaging::IndexedImage& frame, bool passes) {
    const encoders::FrameOptions options = Options(passes);
    std::size_t bytes = 0;
    // As the compile runs it: a fresh picture each frame, prepared in place, into one record.
    imaging::IndexedImage picture;
    PageBuffer record;
    for (auto _ : state) {
        picture = frame;
        encoders::ConverFileBMPtoPCX1Into(picture, options, record);
        bytes = record.size();
        benchmark::DoNotOptimize(record.data());
    }
    state.SetBytesProcessed(state.iterations() * kPixels);
    state.counters["record_bytes"] = static_cast<double>(bytes);
}

void Type1Creature(benchmark::State& state) { Encode(state, Creature(), false); }
void Type1CreatureShadowAndBorder(benchmark::State& state) { Encode(state, Creature(), true); }
void Type1Noise(benchmark::State& state) { Encode(state, Noise(), false); }
void Type1NoiseShadowAndBorder(benchmark::State& state) { Encode(state, Noise(), true); }
BENCHMARK(Type1Creature);
BENCHMARK(Type1CreatureShadowAndBorder);
BENCHMARK(Type1Noise);
BENCHMARK(Type1NoiseShadowAndBorder);

void OpaqueBoundsCreature(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(encoders::FindOpaqueBounds(Creature()));
    state.SetBytesProcessed(state.iterations() * kPixels);
}
BENCHMARK(OpaqueBoundsCreature);

// The two passes alone, each on a fresh copy of the frame (the copy is part of the time).
void ShadowOnlyCreature(benchmark::State& state) {
    for (auto _ : state) {
        imaging::IndexedImage copy = Creature();
        imaging::showdowCreture(copy, true, false);
        benchmark::DoNotOptimize(copy.pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * kPixels);
}
BENCHMARK(ShadowOnlyCreature);
void BorderOnlyCreature(benchmark::State& state) {
    for (auto _ : state) {
        imaging::IndexedImage copy = Creature();
        imaging::showdowCreture(copy, false, true);
        benchmark::DoNotOptimize(copy.pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * kPixels);
}
BENCHMARK(BorderOnlyCreature);

}  // namespace
