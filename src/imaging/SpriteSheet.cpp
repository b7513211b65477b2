/*
 * Reads the JSON that describes a sprite sheet and cuts single frames out of the sheet's picture.
 * ParseSpriteSheet parses the text against a fixed shape, checks each value through the Sheet
 * helper and returns plain rectangles, sizes and tags; it never opens the picture. CutSheetFrame
 * later takes that result with the decoded picture, checks that the two fit, and rebuilds a frame
 * upright at its untrimmed size. It leans on the parser's checks of each frame, so a SpriteSheet
 * made some other way must keep the same rules.
 */
#include "imaging/SpriteSheet.h"

#include <algorithm>

#include "imaging/BmpFile.h"
#include "model/Json.h"
#include "model/JsonReader.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {

using model::JsonValue;

// The parts of a sheet's JSON that are read; the rest (the editor's layers, slices, user data,
// anything else) is checked and skipped, so that memory follows what the sheet uses of its text.
const model::JsonShape kRectShape{{{"x", nullptr}, {"y", nullptr}, {"w", nullptr}, {"h", nullptr}}};
// A key that the code below asks for has to be listed in these shapes too; otherwise it is skipped
// while parsing and looks as if the sheet lacked it.
const model::JsonShape kFrameShape{{{"filename", nullptr},
                                    {"frame", &kRectShape},
                                    {"rotated", nullptr},
                                    {"trimmed", nullptr},
                                    {"spriteSourceSize", &kRectShape},
                                    {"sourceSize", &kRectShape}}};
// "frames" as an array of frames, or as an object of them by name.
const model::JsonShape kFramesShape{{}, &kFrameShape, &kFrameShape};
const model::JsonShape kTagShape{{{"name", nullptr}, {"from", nullptr}, {"to", nullptr}, {"direction", nullptr}}};
const model::JsonShape kTagsShape{{}, nullptr, &kTagShape};
const model::JsonShape kMetaShape{{{"image", nullptr}, {"size", &kRectShape}, {"frameTags", &kTagsShape}}};
// "sequences" and "images" are never used as data. They are listed so that IsSpriteSheetText can
// see them and turn down JSON that has them.
const model::JsonShape kSheetShape{
    {{"frames", &kFramesShape}, {"meta", &kMetaShape}, {"sequences", nullptr}, {"images", nullptr}}};

// The sheet's JSON text, a UTF-8 byte order mark before it skipped (sheets written on Windows
// may start with one).
JsonValue ParseSheetJson(std::string_view text, const std::string& path) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return model::ParseJson(text, path, "Sprite sheet: the text is no JSON: ", kSheetShape);
}

// Typed access to the members of the parsed JSON, where each failure is a ToolError that says
// which part of the sheet is wrong. It keeps a reference to the path, so the string must outlive
// it.
class Sheet {
public:
    explicit Sheet(const std::string& path) : path_(path) {}

    [[noreturn]] void Fail(const std::string& why) const { throw ToolError("Sprite sheet: " + why, path_); }

    // A missing member comes back as a null value, so callers treat it just like one written as
    // null. The reference points into `object` or to the shared null, and is good only as long as
    // `object` lives.
    const JsonValue& Member(const JsonValue& object, const char* key, const std::string& where) const {
        static const JsonValue kNull;
        if (!object.IsObject()) Fail(where + " is no object");
        const JsonValue* found = object.Find(key);
        return found ? *found : kNull;
    }

    // MaxFrameHeight is the upper limit for every number read here: widths, places on the sheet
    // and the frame numbers of tags as well as heights. A missing member is not a number and so
    // fails too; callers must test for optional ones first.
    int Int(const JsonValue& object, const char* key, const std::string& where, int low = 0) const {
        const JsonValue& value = Member(object, key, where);
        const std::optional<std::uint64_t> number =
            value.IsNumber() ? model::JsonWholeNumber(value.Text(), MaxFrameHeight) : std::nullopt;
        if (!number || *number < static_cast<std::uint64_t>(low))
            Fail(where + ": \"" + key + "\" is no whole number of " + std::to_string(low) + " to " +
                 std::to_string(MaxFrameHeight));
        return static_cast<int>(*number);
    }

    bool Bool(const JsonValue& object, const char* key, const std::string& where) const {
        const JsonValue& value = Member(object, key, where);
        if (value.IsNull()) return false;
        if (!value.IsBool()) Fail(where + ": \"" + key + "\" is neither true nor false");
        return value.AsBool();
    }

    // With `place` false, x and y are not read, as "size" and "sourceSize" are needed for their
    // width and height only. Width and height must be at least 1, so no empty rectangle gets
    // through.
    SheetRect Rect(const JsonValue& object, const char* key, const std::string& where, bool place) const {
        const JsonValue& value = Member(object, key, where);
        const std::string inner = where + ", \"" + key + "\"";
        if (!value.IsObject()) Fail(inner + " is no object");
        SheetRect rect;
        if (place) {
            rect.x = Int(value, "x", inner);
            rect.y = Int(value, "y", inner);
        }
        rect.w = Int(value, "w", inner, 1);
        rect.h = Int(value, "h", inner, 1);
        // Multiplied in 64 bits, and compared with the byte limit divided by 4 because a
        // true-colour pixel takes four bytes.
        if (static_cast<std::uint64_t>(rect.w) * static_cast<std::uint64_t>(rect.h) > MaxFramePixelBytes / 4)
            Fail(inner + " is larger than a frame can be");
        return rect;
    }

    SheetFrame Frame(const JsonValue& value, std::string name) const {
        const std::string where = "frame \"" + name + "\"";
        SheetFrame frame;
        frame.name = std::move(name);
        frame.frame = Rect(value, "frame", where, true);
        frame.rotated = Bool(value, "rotated", where);
        // Called for its check alone: a "trimmed" that is not a boolean is refused, but its value
        // changes nothing. Trimming follows from the two sizes read below.
        Bool(value, "trimmed", where);
        // The values of an untrimmed frame, which fills its whole source; the optional members
        // then replace them. If "spriteSourceSize" is given without "sourceSize", the source stays
        // as large as the frame, so only a place of 0, 0 passes the checks below.
        frame.placed = {0, 0, frame.frame.w, frame.frame.h};
        frame.sourceWidth = frame.frame.w;
        frame.sourceHeight = frame.frame.h;
        if (!Member(value, "spriteSourceSize", where).IsNull()) frame.placed = Rect(value, "spriteSourceSize", where, true);
        if (!Member(value, "sourceSize", where).IsNull()) {
            const SheetRect source = Rect(value, "sourceSize", where, false);
            frame.sourceWidth = source.w;
            frame.sourceHeight = source.h;
        }
        // CutSheetFrame copies frame.w x frame.h pixels to the place given by `placed`, so the two
        // sizes must agree. Both are upright sizes, for a rotated frame as well.
        if (frame.placed.w != frame.frame.w || frame.placed.h != frame.frame.h)
            Fail(where + ": \"spriteSourceSize\" is " + std::to_string(frame.placed.w) + " x " +
                 std::to_string(frame.placed.h) + " but \"frame\" " + std::to_string(frame.frame.w) + " x " +
                 std::to_string(frame.frame.h));
        // This keeps the writes of CutSheetFrame inside the new picture. A frame 20 wide placed at
        // x = 5 needs a source at least 25 wide.
        if (frame.placed.x + frame.placed.w > frame.sourceWidth || frame.placed.y + frame.placed.h > frame.sourceHeight)
            Fail(where + ": the trimmed frame does not fit on its \"sourceSize\" of " +
                 std::to_string(frame.sourceWidth) + " x " + std::to_string(frame.sourceHeight));
        return frame;
    }

private:
    const std::string& path_;
};

// Empty text stands for a tag without a direction and counts as forward. Any other unknown word is
// refused, so a sheet is not played in an order it did not ask for.
AsepriteDirection DirectionOf(const std::string& text, const Sheet& sheet, const std::string& where) {
    if (text.empty() || text == "forward") return AsepriteDirection::Forward;
    if (text == "reverse") return AsepriteDirection::Reverse;
    if (text == "pingpong") return AsepriteDirection::PingPong;
    if (text == "pingpong_reverse") return AsepriteDirection::PingPongReverse;
    sheet.Fail(where + ": unknown direction \"" + text + "\"");
}

}  // namespace

// Parses the whole text, so a sheet with broken JSON gives false, not an error. The path is empty
// because the error that would carry it is swallowed. Only the presence of the keys is tested;
// ParseSpriteSheet may still refuse what passes here.
bool IsSpriteSheetText(std::string_view text) {
    try {
        const JsonValue root = ParseSheetJson(text, {});
        return root.IsObject() && root.Find("frames") && root.Find("meta") && !root.Find("sequences") &&
               !root.Find("images");
    } catch (const ToolError&) {
        return false;
    }
}

SpriteSheet ParseSpriteSheet(std::string_view text, const std::string& path) {
    const JsonValue root = ParseSheetJson(text, path);
    const Sheet sheet(path);
    SpriteSheet result;
    const JsonValue& meta = sheet.Member(root, "meta", "the file");
    if (!meta.IsObject()) sheet.Fail("\"meta\" is no object");
    const JsonValue& image = sheet.Member(meta, "image", "\"meta\"");
    if (!image.IsString() || image.Text().empty()) sheet.Fail("\"meta\" names no \"image\"");
    result.image = image.Text();
    if (result.image.find('\0') != std::string::npos)
        sheet.Fail("\"meta\": \"image\" holds a NUL character (\\u0000), which no file name can hold");
    // The size is optional. Rect accepts nothing below 1, which leaves a width of 0 free to mean
    // "not given" in CutSheetFrame.
    if (!sheet.Member(meta, "size", "\"meta\"").IsNull()) {
        const SheetRect size = sheet.Rect(meta, "size", "\"meta\"", false);
        result.width = size.w;
        result.height = size.h;
    }

    const JsonValue& frames = sheet.Member(root, "frames", "the file");
    if (frames.IsArray()) {
        for (std::size_t i = 0; i < frames.Items().size(); ++i) {
            const JsonValue& frame = frames.Items()[i];
            // Member also refuses an entry that is no object. A frame without a text "filename" is
            // named by its number counted from 1, so the third becomes "3".
            const JsonValue& name = sheet.Member(frame, "filename", "frame " + std::to_string(i + 1));
            result.frames.push_back(sheet.Frame(frame, name.IsString() ? name.Text() : std::to_string(i + 1)));
        }
    } else if (frames.IsObject()) {
        // The frames in the order the file lists them.
        for (const model::JsonMember& member : frames.Members()) result.frames.push_back(sheet.Frame(member.value, member.key));
    } else {
        sheet.Fail("\"frames\" is neither an object nor an array");
    }
    if (result.frames.empty()) sheet.Fail("no frames");

    // Tags are read after the frames because their range is checked against the number of frames.
    const JsonValue& tags = sheet.Member(meta, "frameTags", "\"meta\"");
    if (!tags.IsNull() && !tags.IsArray()) sheet.Fail("\"frameTags\" is no array");
    for (std::size_t i = 0; i < tags.Items().size(); ++i) {
        const JsonValue& entry = tags.Items()[i];
        const std::string where = "tag " + std::to_string(i + 1);
        const JsonValue& name = sheet.Member(entry, "name", where);
        if (!name.IsString()) sheet.Fail(where + " has no \"name\"");
        AsepriteTag tag;
        tag.name = name.Text();
        const std::string named = "tag \"" + tag.name + "\"";
        tag.from = static_cast<std::uint32_t>(sheet.Int(entry, "from", named));
        tag.to = static_cast<std::uint32_t>(sheet.Int(entry, "to", named));
        const JsonValue& direction = sheet.Member(entry, "direction", named);
        if (!direction.IsNull() && !direction.IsString()) sheet.Fail(named + ": \"direction\" is no text");
        tag.direction = DirectionOf(direction.IsString() ? direction.Text() : "", sheet, named);
        // Both ends belong to the tag and count from 0: with 4 frames, 0 to 3 is accepted and 0 to
        // 4 is refused.
        if (tag.from > tag.to || tag.to >= result.frames.size())
            sheet.Fail(named + " spans frames " + std::to_string(tag.from) + " to " + std::to_string(tag.to) +
                       " of the " + std::to_string(result.frames.size()) + " (counted from 0)");
        result.tags.push_back(std::move(tag));
    }
    return result;
}

// Checks the index, then the picture's size, then the frame's place, and copies only when all
// three hold. The result has the source size, with the stored pixels put back at the place they
// had before trimming.
FramePicture CutSheetFrame(const SpriteSheet& sheet, const FramePicture& picture, std::uint32_t index,
                           const std::string& path) {
    if (index >= sheet.frames.size())
        throw ToolError("The sprite sheet has no frame " + std::to_string(index + 1) + " (it has " +
                            std::to_string(sheet.frames.size()) + ")",
                        path);
    // A picture of another size than the sheet states is refused even if this frame would fit on
    // it, since its frames may lie elsewhere.
    if (sheet.width != 0 && (sheet.width != picture.width() || sheet.height != picture.height()))
        throw ToolError("Sprite sheet: \"meta\" gives the picture's size as " + std::to_string(sheet.width) + " x " +
                            std::to_string(sheet.height) + ", but \"" + sheet.image + "\" is " +
                            std::to_string(picture.width()) + " x " + std::to_string(picture.height()),
                        path);
    const SheetFrame& f = sheet.frames[index];
    // Its place on the sheet, as it lies there.
    const int onSheetW = f.rotated ? f.frame.h : f.frame.w;
    // "frame" gives the upright size, so a turned frame has its sides swapped on the sheet: one of
    // 10 x 20 covers 20 across and 10 down.
    const int onSheetH = f.rotated ? f.frame.w : f.frame.h;
    // Added in 64 bits so that the sum cannot overflow. Only the right and bottom edges are
    // tested, because the parser lets no x or y below 0 through.
    if (static_cast<std::int64_t>(f.frame.x) + onSheetW > picture.width() ||
        static_cast<std::int64_t>(f.frame.y) + onSheetH > picture.height())
        throw ToolError("Sprite sheet: frame \"" + f.name + "\" lies outside the picture \"" + sheet.image + "\" (" +
                            std::to_string(picture.width()) + " x " + std::to_string(picture.height()) + ")",
                        path);
    // Upright pixel (x, y) of the frame: on the sheet at (x, y), or, turned a quarter clockwise,
    // at (h - 1 - y, x).
    auto sheetX = [&](int x, int y) { return f.frame.x + (f.rotated ? f.frame.h - 1 - y : x); };
    // For a turned frame 2 wide and 3 high, upright (0, 0) is read at (2, 0) of its place on the
    // sheet and upright (1, 2) at (0, 1).
    auto sheetY = [&](int x, int y) { return f.frame.y + (f.rotated ? x : y); };
    FramePicture out;
    out.trueColour = picture.trueColour;
    if (picture.trueColour) {
        // Sized by the source and not by the frame, which gives a trimmed frame its border back.
        // Four bytes are copied for each pixel, so alpha comes along unchanged.
        out.colour = TrueColourImage(f.sourceWidth, f.sourceHeight);
        for (int y = 0; y < f.frame.h; ++y)
            for (int x = 0; x < f.frame.w; ++x)
                std::copy_n(picture.colour.at(sheetX(x, y), sheetY(x, y)), 4,
                            out.colour.at(f.placed.x + x, f.placed.y + y));
    } else {
        out.indexed = IndexedImage(f.sourceWidth, f.sourceHeight, 0);
        // The indices are copied as they are, so they keep their meaning only with the sheet's own
        // palette.
        out.indexed.palette = picture.indexed.palette;
        for (int y = 0; y < f.frame.h; ++y)
            for (int x = 0; x < f.frame.w; ++x)
                out.indexed.at(f.placed.x + x, f.placed.y + y) = picture.indexed.at(sheetX(x, y), sheetY(x, y));
    }
    return out;
}

}  // namespace spriteloom::imaging
