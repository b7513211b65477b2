// Type-3 encoding of an adventure-map object, with and without the generated shadow, in MB/s
// of the frame's pixels beside a plain copy of the same bytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "encoders/ConverFileBMPtoPCX3.h"
#include "imaging/IndexedImage.h"

namespace {

using spriteloom::encoders::ConverFileBMPtoPCX3Into;
using spriteloom::encoders::FrameOptions;
using spriteloom::imaging::IndexedImage;

constexpr int kWidth = 96;
constexpr int kHeight = 64;

// A map object as artists draw them: a crown over a trunk standing on the lower part of the
// frame, mostly indices 8 and up with a few low-index pixels, transparent around and above.
IndexedImage MapObject() {
    IndexedImage image(kWidth, kHeight);
    std::mt19937 rng(7);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double dx = (x - 48) / 30.0, dy = (y - 24) / 18.0;
            const bool crown = dx * dx + dy * dy <= 1.0;
            const bool trunk = y >= 38 && y < 58 && x >= 42 && x < 54;
            if (!crown && !trunk) continue;
            auto& p = image.at(x, y);
            p = static_cast<std::uint8_t>(8 + (x / 5 + y / 3 + rng() % 4) % 180);
            if (rng() % 40 == 0) p = static_cast<std::uint8_t>(1 + rng() % 6);
        }
    }
    return image;
}

void EncodeType3(benchmark::State& state, bool shadow) {
    const IndexedImage frame = MapObject();
    FrameOptions options;
    options.shadow = shadow;
    // As the compile runs it: a fresh picture each frame, prepared in place, into one record.
    IndexedImage picture;
    spriteloom::PageBuffer record;
    for (auto _ : state) {
        picture = frame;
        ConverFileBMPtoPCX3Into(picture, options, record);
        benchmark::DoNotOptimize(record.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}

void BM_EncodeType3MapObject(benchmark::State& state) { EncodeType3(state, false); }
void BM_EncodeType3MapObjectWithShadow(benchmark::State& state) { EncodeType3(state, true); }

void BM_CopyMapObjectPixels(benchmark::State& state) {
    const IndexedImage frame = MapObject();
    std::vector<std::uint8_t> copy(frame.pixels.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.pixels.data(), frame.pixels.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}

BENCHMARK(BM_EncodeType3MapObject);
BENCHMARK(BM_EncodeType3MapObjectWithShadow);
BENCHMARK(BM_CopyMapObjectPixels);

}  // namespace
