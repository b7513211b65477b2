// Type-1 encoding of a 450 x 400 frame, in MB/s of input pixels, beside a plain copy of the
// same number of bytes; with and without the creature shadow and light border. "Creature" is
// a figure in the middle with the rest index 0; "Noise" is random indices all over; "Shaded" is
// the creature with every other pixel of its right half a low index, as dithered shading is
// drawn (a segment every pixel there). Type1Rows codes the rows alone, with each row coder.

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

const imaging::IndexedImage& Shaded() {
    static const imaging::IndexedImage image = [] {
        imaging::IndexedImage shaded = Creature();
        for (int y = 0; y < kHeight; ++y)
            for (int x = kWidth / 2 + (y & 1); x < kWidth; x += 2)
                if (shaded.at(x, y) >= 8) shaded.at(x, y) = static_cast<std::uint8_t>(2 + (x + y) % 6);
        return shaded;
    }();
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
void Type1Shaded(benchmark::State& state) { Encode(state, Shaded(), false); }
void Type1ShadedShadow(benchmark::State& state) {
    const encoders::FrameOptions options = [] {
        encoders::FrameOptions o = Options(false);
        o.shadow = true;
        return o;
    }();
    imaging::IndexedImage picture;
    PageBuffer record;
    for (auto _ : state) {
        picture = Shaded();
        encoders::ConverFileBMPtoPCX1Into(picture, options, record);
        benchmark::DoNotOptimize(record.data());
    }
    state.SetBytesProcessed(state.iterations() * kPixels);
}
BENCHMARK(Type1Shaded);
BENCHMARK(Type1ShadedShadow);

// Every row of the frame through one row coder: 0 byte by byte, 1 plain masks, 2 SSE2, 3 AVX2;
// the second argument picks the frame (0 creature, 1 shaded, 2 noise).
void Type1Rows(benchmark::State& state) {
    const auto coder = static_cast<encoders::RowCoder>(state.range(0));
    if (!encoders::RowCoderAvailable(coder)) {
        state.SkipWithError("not on this processor");
        return;
    }
    const imaging::IndexedImage& frame = state.range(1) == 0 ? Creature() : state.range(1) == 1 ? Shaded() : Noise();
    std::vector<std::uint8_t> out(encoders::MaxType1RowBytes(kWidth));
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (int y = 0; y < kHeight; ++y) bytes += encoders::CodeType1RowWith(coder, frame.row(y), out.data());
        benchmark::DoNotOptimize(bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPixels);
}
BENCHMARK(Type1Rows)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}});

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
