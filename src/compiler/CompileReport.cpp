/*
 * Turns the outcome of a compile into English sentences: one summary line, a warning about cropped
 * pictures and a note on how fourth bytes were read. Each text is built only from the result
 * passed in, with no state kept between calls and nothing printed here. Small helpers supply
 * plurals and rounded numbers, so the wording stays alike in all the messages.
 */
#include "compiler/CompileReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/FileNamePart.h"

namespace spriteloom::compiler {

namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// snprintf never writes past the 32 bytes and cuts longer text short, which leaves ample room for
// the sizes and seconds given here.
std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Shared by both frame lists below: with 5 frames, three are named and the text ends in "and 2
// others".
constexpr std::size_t kFramesNamed = 3;

}  // namespace

std::string SizeText(std::uint64_t bytes) {
    // Below 1024 the count is exact; from there on it is rounded to one decimal, so 1536 bytes
    // gives "1.5 KB".
    if (bytes < 1024) return Counted(bytes, "byte", "bytes");
    if (bytes < 1024 * 1024) return Fixed(static_cast<double>(bytes) / 1024, 1) + " KB";
    return Fixed(static_cast<double>(bytes) / (1024.0 * 1024.0), 1) + " MB";
}

std::string DurationText(std::chrono::steady_clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // A run of 0.2 ms rounds to 0, which max lifts to "1 ms".
    if (seconds < 1) return std::to_string(std::max<long long>(1, std::llround(seconds * 1000))) + " ms";
    return Fixed(seconds, seconds < 10 ? 2 : 1) + " s";
}

std::string CompileSummaryText(const CompileResult& result) {
    std::size_t frames = 0;
    for (const GroupSummary& group : result.groups) frames += static_cast<std::size_t>(group.frames);
    return "Wrote " + result.path.string() + ": " + SizeText(result.bytes) + ", " +
           Counted(result.groups.size(), "group", "groups") + ", " + Counted(frames, "frame", "frames") + " in " +
           DurationText(result.elapsed);
}

// Has no case for an empty `cropped`, so call it only when at least one frame was cut.
std::string CropWarningText(const CompileResult& result) {
    const std::size_t count = result.cropped.size();
    std::string text = "The fixed size " + std::to_string(result.fixedWidth) + " x " +
                       std::to_string(result.fixedHeight) + " cut away a part of the picture of " +
                       Counted(count, "frame", "frames") + ": ";
    for (std::size_t i = 0; i < count && i < kFramesNamed; ++i) {
        const CroppedFrame& frame = result.cropped[i];
        if (i > 0) text += ", ";
        // The list position is printed as stored, with nothing added.
        text += "frame " + std::to_string(frame.listPosition) + " (" + model::FileNamePart(frame.file.string()) +
                ", " + std::to_string(frame.width) + " x " + std::to_string(frame.height) + ")";
    }
    if (count > kFramesNamed) text += " and " + Counted(count - kFramesNamed, "other", "others");
    return text + ". The DEF was written; untick \"Fixed Size:\" or set a size the pictures fit in.";
}

std::string FourthByteText(const CompileResult& result, imaging::FourthByte rule) {
    // Pointers into `result`, which outlives this call, so no frame is copied.
    std::vector<const FourthByteFrame*> frames;
    for (const FourthByteFrame& f : result.fourthBytes)
        if (f.rule == rule) frames.push_back(&f);
    // After this line any rule but Alpha gets the "unused" wording.
    if (frames.empty() || rule == imaging::FourthByte::None) return {};
    std::string text = rule == imaging::FourthByte::Alpha
                           ? "32-bit BMP without an alpha mask, fourth byte taken as alpha (it is not 0 everywhere): "
                           : "32-bit BMP without an alpha mask, fourth byte taken as unused (it is 0 everywhere; the "
                             "picture is opaque): ";
    text += Counted(frames.size(), "frame", "frames") + ", ";
    for (std::size_t i = 0; i < frames.size() && i < kFramesNamed; ++i) {
        if (i > 0) text += ", ";
        text += "frame " + std::to_string(frames[i]->listPosition) + " (" +
                model::FileNamePart(frames[i]->file.string()) + ")";
    }
    if (frames.size() > kFramesNamed) text += " and " + Counted(frames.size() - kFramesNamed, "other", "others");
    return text;
}

}  // namespace spriteloom::compiler
