/*
 * Encodes an animation as a GIF through giflib and hands the bytes to a sink in pieces. WriteGif
 * goes over the frames twice: first to learn whether one colour table can serve them all, then to
 * write them with that table or with one table each. giflib's output reaches AppendBytes, which
 * gathers it in an Output; Flush passes it on between giflib calls, where exceptions may be
 * thrown. The Output has to outlive the open GIF, since closing the file still writes to it.
 */
#include "imaging/GifWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {

constexpr int kMinDelay = 2;
constexpr int kMaxColours = 256;

// GifErrorString returns null for a code it does not know, and the message then goes without a
// reason.
[[noreturn]] void Fail(const std::string& what, int code) {
    const char* reason = GifErrorString(code);
    throw ToolError("Cannot write the GIF: " + what + (reason ? std::string(" (") + reason + ")" : std::string()));
}

// What giflib writes is gathered here and handed to the sink in pieces of about kPiece bytes,
// from this file's own code (never from inside giflib, which a C++ exception must not cross).
constexpr std::size_t kPiece = std::size_t{1} << 20;

// The sink is borrowed and has to outlive this object. `failed` carries a memory failure out of
// AppendBytes, which cannot throw through giflib; the next Flush raises it.
struct Output {
    const GifSink* sink = nullptr;
    std::vector<std::uint8_t> pending;
    bool failed = false;  // no memory for the pending bytes

    // With `all` false, less than kPiece stays pending, so the sink gets few large pieces; with
    // `all` true the remainder goes out, however small. A piece can exceed kPiece by what the last
    // giflib call added.
    void Flush(bool all) {
        if (failed) throw std::bad_alloc();
        if (pending.empty() || (!all && pending.size() < kPiece)) return;
        (*sink)(std::span<const std::uint8_t>(pending.data(), pending.size()));
        pending.clear();
    }
};

int AppendBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<Output*>(gif->UserData);
    try {
        out->pending.insert(out->pending.end(), bytes, bytes + count);
    } catch (...) {
        out->failed = true;
        // A count short of the one asked for makes giflib report a write error, which brings
        // control back to code that may throw.
        return 0;
    }
    return count;
}

// The open file, closed (and freed) at the end whatever happens.
struct GifCloser {
    // This runs while an exception may be unwinding, so the result of the close is dropped.
    // WriteGif closes the file itself on the normal path to see that result.
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

// A colour table of `colours` (at most 256), padded with black to the power of two GIF needs.
struct ColourMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, ColourMapDeleter>;

ColourMap MakeColourMap(const std::vector<Argb>& colours) {
    // Five colours go through 2 and 4 to a table of 8, the last three entries black; a single
    // colour still gets a table of 2.
    int size = 2;
    while (size < static_cast<int>(colours.size())) size *= 2;
    ColourMap map(GifMakeMapObject(size, nullptr));
    if (!map) throw ToolError("Cannot write the GIF: out of memory for a colour table");
    for (int i = 0; i < size; ++i) {
        const Argb c = i < static_cast<int>(colours.size()) ? colours[static_cast<std::size_t>(i)] : 0xFF000000u;
        map->Colors[i] = GifColorType{static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                                      static_cast<GifByteType>(c)};
    }
    return map;
}

// The distinct colours of a picture, in ascending order; stops counting past `limit`.
std::vector<Argb> DistinctColours(const ArgbImage& image, std::size_t limit) {
    std::vector<Argb> colours;
    Argb last = 0;
    bool any = false;
    std::unordered_map<Argb, bool> seen;
    for (Argb c : image.pixels) {
        // Alpha is forced to opaque here and in IndicesOf alike; otherwise a colour could be
        // missing from the table when it is looked up.
        c |= 0xFF000000u;
        // Neighbouring pixels are often equal, so a run of one colour costs a single hash lookup.
        if (any && c == last) continue;
        any = true;
        last = c;
        if (seen.emplace(c, true).second) {
            colours.push_back(c);
            // The list then holds limit + 1 colours and is incomplete; its size tells the caller
            // that the picture has too many.
            if (colours.size() > limit) break;
        }
    }
    // WriteGif merges these lists with std::set_union, which needs both inputs sorted.
    std::sort(colours.begin(), colours.end());
    return colours;
}

// Palette indices of a picture whose colours are all in `colours` (sorted).
std::vector<GifByteType> IndicesOf(const ArgbImage& image, const std::vector<Argb>& colours) {
    std::unordered_map<Argb, GifByteType> index;
    for (std::size_t i = 0; i < colours.size(); ++i) index.emplace(colours[i], static_cast<GifByteType>(i));
    std::vector<GifByteType> out(image.pixels.size());
    Argb last = 0;
    GifByteType lastIndex = 0;
    bool any = false;
    for (std::size_t p = 0; p < image.pixels.size(); ++p) {
        const Argb c = image.pixels[p] | 0xFF000000u;
        if (!any || c != last) {
            any = true;
            last = c;
            // at() throws for a colour outside the table. With a shared table the colours come
            // from an earlier call of animation.frame(k), so that function has to give the same
            // picture each time.
            lastIndex = index.at(c);
        }
        out[p] = lastIndex;
    }
    return out;
}

// A picture of more than 256 colours reduced to 256 (median cut); returns its indices and
// fills `colours` with the table.
std::vector<GifByteType> Quantized(const ArgbImage& image, std::vector<Argb>& colours) {
    const std::size_t n = image.pixels.size();
    // GifQuantizeBuffer takes the three channels as separate planes, hence the split.
    std::vector<GifByteType> red(n), green(n), blue(n), out(n);
    for (std::size_t p = 0; p < n; ++p) {
        red[p] = static_cast<GifByteType>(image.pixels[p] >> 16);
        green[p] = static_cast<GifByteType>(image.pixels[p] >> 8);
        blue[p] = static_cast<GifByteType>(image.pixels[p]);
    }
    std::array<GifColorType, kMaxColours> table{};
    // Goes in as the number of colours wanted and comes back as the number used, which may be
    // smaller.
    int size = kMaxColours;
    if (GifQuantizeBuffer(static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), &size, red.data(),
                          green.data(), blue.data(), out.data(), table.data()) != GIF_OK) {
        throw ToolError("Cannot write the GIF: the colours of a frame could not be reduced to 256");
    }
    // The caller passes in the cut-off list from DistinctColours; its 257 entries give way to the
    // reduced table.
    colours.clear();
    for (int i = 0; i < size; ++i) colours.push_back(OpaqueRgb(table[i].Red, table[i].Green, table[i].Blue));
    return out;
}

// Makes frame k and checks its size on both passes. PutFrame steps through the indices by
// animation.width and height, so a smaller picture would be read past its end.
ArgbImage FrameOf(const GifAnimation& animation, int k) {
    ArgbImage image = animation.frame(k);
    if (image.width != animation.width || image.height != animation.height ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        throw ToolError("Cannot write the GIF: frame " + std::to_string(k + 1) + " is " + std::to_string(image.width) +
                        " x " + std::to_string(image.height) + ", not " + std::to_string(animation.width) + " x " +
                        std::to_string(animation.height));
    }
    return image;
}

// Has to come after the screen descriptor and before the first frame. The leader, the two blocks
// and the trailer form one extension and go out in this order.
void PutLoopExtension(GifFileType* gif) {
    static const GifByteType kName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kForever[] = {1, 0, 0};  // sub-block 1: loop count 0
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif, sizeof kName, kName) != GIF_OK ||
        EGifPutExtensionBlock(gif, sizeof kForever, kForever) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK) {
        Fail("the loop extension", gif->Error);
    }
}

void PutFrame(GifFileType* gif, const GifAnimation& animation, int k, const std::vector<GifByteType>& indices,
              const ColorMapObject* localMap, Output& out) {
    GraphicsControlBlock control{};
    // Each frame covers the whole screen with opaque pixels, so the previous one can stay in place
    // beneath it.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = animation.delays[static_cast<std::size_t>(k)];
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
    // A graphics control extension applies to the image that follows it, so it is written before
    // the descriptor.
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, extension) != GIF_OK) Fail("a frame's delay", gif->Error);

    const int zoom = animation.zoom;
    const int width = animation.width * zoom;
    const int height = animation.height * zoom;
    // A null localMap makes the frame use the global table, so it is valid only when WriteGif has
    // written one.
    if (EGifPutImageDesc(gif, 0, 0, width, height, false, localMap) != GIF_OK) Fail("a frame's head", gif->Error);
    std::vector<GifByteType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < animation.height; ++y) {
        const GifByteType* row = indices.data() + static_cast<std::size_t>(y) * animation.width;
        // Each row is widened once and written `zoom` times: at zoom 3 the indices 7, 9 become 7 7
        // 7 9 9 9, sent as three lines.
        for (int x = 0; x < animation.width; ++x) std::fill_n(line.data() + static_cast<std::size_t>(x) * zoom, zoom, row[x]);
        for (int k2 = 0; k2 < zoom; ++k2) {
            if (EGifPutLine(gif, line.data(), width) != GIF_OK) {
                out.Flush(false);  // raises what stopped the writing, if that was it
                Fail("a frame's pixels", gif->Error);
            }
            // Flushing after each line keeps the pending bytes near one piece even for a large
            // frame. What the sink throws leaves from here, outside giflib.
            out.Flush(false);
        }
    }
}

}  // namespace

std::vector<int> GifDelays(int frames, int fps) {
    fps = std::max(fps, 1);
    std::vector<int> delays;
    delays.reserve(static_cast<std::size_t>(std::max(frames, 0)));
    // Centiseconds from the start to the end of frame k, rounded to the nearest.
    long long shown = 0;
    for (int k = 0; k < frames; ++k) {
        // Adding fps, half the divisor, rounds to the nearest. At 30 fps the frames end at 3, 7
        // and 10, which gives delays of 3, 4 and 3; rounding each 3.33 alone would give 9 in
        // total.
        const long long end = ((k + 1) * 200LL + fps) / (2LL * fps);
        const int delay = static_cast<int>(std::max<long long>(end - shown, kMinDelay));
        delays.push_back(delay);
        shown += delay;
    }
    return delays;
}

void CheckGifSize(const GifAnimation& animation) {
    const int zoom = animation.zoom;
    // The products are formed as long long so that a huge zoom cannot overflow before the
    // comparison. Once this has passed, width * zoom and height * zoom fit an int, which WriteGif
    // and PutFrame rely on.
    if (zoom < 1 || animation.width < 1 || animation.height < 1 ||
        static_cast<long long>(animation.width) * zoom > MaxGifSide ||
        static_cast<long long>(animation.height) * zoom > MaxGifSide) {
        throw ToolError("Cannot write the GIF: " + std::to_string(animation.width) + " x " +
                        std::to_string(animation.height) + " pixels at zoom " + std::to_string(zoom) +
                        " is more than a GIF holds (" + std::to_string(MaxGifSide) + " pixels a side)");
    }
}

std::vector<std::uint8_t> EncodeGif(const GifAnimation& animation) {
    std::vector<std::uint8_t> bytes;
    WriteGif(animation, [&](std::span<const std::uint8_t> part) { bytes.insert(bytes.end(), part.begin(), part.end()); });
    return bytes;
}

void WriteGif(const GifAnimation& animation, const GifSink& sink) {
    if (animation.frameCount <= 0 || !animation.frame) throw ToolError("Cannot write the GIF: there are no frames");
    if (animation.delays.size() != static_cast<std::size_t>(animation.frameCount))
        throw ToolError("Cannot write the GIF: every frame needs its delay");
    CheckGifSize(animation);
    const int zoom = animation.zoom;

    // One table for all frames when their colours fit in it together.
    std::vector<Argb> shared;
    bool oneTable = true;
    // Stops at the first frame that takes the union past 256. Frames of 200 and 100 colours with
    // 50 in common make 250 and still share a table.
    for (int k = 0; k < animation.frameCount && oneTable; ++k) {
        const std::vector<Argb> colours = DistinctColours(FrameOf(animation, k), kMaxColours);
        std::vector<Argb> merged;
        std::set_union(shared.begin(), shared.end(), colours.begin(), colours.end(), std::back_inserter(merged));
        shared.swap(merged);
        oneTable = shared.size() <= kMaxColours;
    }

    // Declared before `gif` so that it is destroyed after it: on an exception GifCloser still
    // writes through AppendBytes into this object.
    Output out;
    out.sink = &sink;
    int error = 0;
    GifFile gif(EGifOpen(&out, AppendBytes, &error));
    if (!gif) Fail("cannot start it", error);
    EGifSetGifVersion(gif.get(), true);
    ColourMap global = oneTable ? MakeColourMap(shared) : nullptr;
    if (EGifPutScreenDesc(gif.get(), animation.width * zoom, animation.height * zoom, 8, 0, global.get()) != GIF_OK)
        Fail("the screen", gif->Error);
    if (animation.loop) PutLoopExtension(gif.get());

    for (int k = 0; k < animation.frameCount; ++k) {
        const ArgbImage image = FrameOf(animation, k);
        if (oneTable) {
            PutFrame(gif.get(), animation, k, IndicesOf(image, shared), nullptr, out);
            continue;
        }
        std::vector<Argb> colours = DistinctColours(image, kMaxColours);
        // Quantized refills `colours`, so the indices have to be made before the local table is
        // built from it.
        const std::vector<GifByteType> indices =
            colours.size() <= kMaxColours ? IndicesOf(image, colours) : Quantized(image, colours);
        const ColourMap local = MakeColourMap(colours);
        PutFrame(gif.get(), animation, k, indices, local.get(), out);
    }

    // EGifCloseFile frees the file, so ownership is given up first; otherwise GifCloser would
    // close it a second time.
    GifFileType* open = gif.release();
    if (EGifCloseFile(open, &error) != GIF_OK) {
        out.Flush(false);
        Fail("its end", error);
    }
    // Flush looks at `failed` first, so bytes lost during the close are reported even if the close
    // returned GIF_OK.
    out.Flush(true);
}

}  // namespace spriteloom::imaging
