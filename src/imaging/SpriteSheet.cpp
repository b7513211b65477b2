#include "imaging/SpriteSheet.h"

#include <json/json.h>

#include <algorithm>
#include <memory>

#include "imaging/BmpFile.h"
#include "model/ToolError.h"

namespace spriteloom::imaging {

namespace {

std::unique_ptr<Json::Value> ParseJson(std::string_view text, std::string* errors) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["allowTrailingCommas"] = true;
    builder["collectComments"] = false;
    builder["stackLimit"] = 200;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    auto root = std::make_unique<Json::Value>();
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), root.get(), errors)) return nullptr;
    } catch (const Json::Exception&) {
        // The reader gives up on values nested past its stack limit by raising.
        *errors = "its values are nested more than 200 deep";
        return nullptr;
    }
    return root;
}

class Sheet {
public:
    explicit Sheet(const std::string& path) : path_(path) {}

    [[noreturn]] void Fail(const std::string& why) const { throw ToolError("Sprite sheet: " + why, path_); }

    const Json::Value& Member(const Json::Value& object, const char* key, const std::string& where) const {
        static const Json::Value kNull;
        if (!object.isObject()) Fail(where + " is no object");
        const Json::Value* found = object.find(key, key + std::char_traits<char>::length(key));
        return found ? *found : kNull;
    }

    int Int(const Json::Value& object, const char* key, const std::string& where, int low = 0) const {
        const Json::Value& value = Member(object, key, where);
        if (!value.isInt() || value.asInt() < low || value.asInt() > static_cast<int>(MaxFrameHeight))
            Fail(where + ": \"" + key + "\" is no whole number of " + std::to_string(low) + " to " +
                 std::to_string(MaxFrameHeight));
        return value.asInt();
    }

    bool Bool(const Json::Value& object, const char* key, const std::string& where) const {
        const Json::Value& value = Member(object, key, where);
        if (value.isNull()) return false;
        if (!value.isBool()) Fail(where + ": \"" + key + "\" is neither true nor false");
        return value.asBool();
    }

    SheetRect Rect(const Json::Value& object, const char* key, const std::string& where, bool place) const {
        const Json::Value& value = Member(object, key, where);
        const std::string inner = where + ", \"" + key + "\"";
        if (!value.isObject()) Fail(inner + " is no object");
        SheetRect rect;
        if (place) {
            rect.x = Int(value, "x", inner);
            rect.y = Int(value, "y", inner);
        }
        rect.w = Int(value, "w", inner, 1);
        rect.h = Int(value, "h", inner, 1);
        if (static_cast<std::uint64_t>(rect.w) * static_cast<std::uint64_t>(rect.h) > MaxFramePixelBytes / 4)
            Fail(inner + " is larger than a frame can be");
        return rect;
    }

    SheetFrame Frame(const Json::Value& value, std::string name) const {
        const std::string where = "frame \"" + name + "\"";
        SheetFrame frame;
        frame.name = std::move(name);
        frame.frame = Rect(value, "frame", where, true);
        frame.rotated = Bool(value, "rotated", where);
        Bool(value, "trimmed", where);
        frame.placed = {0, 0, frame.frame.w, frame.frame.h};
        frame.sourceWidth = frame.frame.w;
        frame.sourceHeight = frame.frame.h;
        if (!Member(value, "spriteSourceSize", where).isNull()) frame.placed = Rect(value, "spriteSourceSize", where, true);
        if (!Member(value, "sourceSize", where).isNull()) {
            const SheetRect source = Rect(value, "sourceSize", where, false);
            frame.sourceWidth = source.w;
            frame.sourceHeight = source.h;
        }
        if (frame.placed.w != frame.frame.w || frame.placed.h != frame.frame.h)
            Fail(where + ": \"spriteSourceSize\" is " + std::to_string(frame.placed.w) + " x " +
                 std::to_string(frame.placed.h) + " but \"frame\" " + std::to_string(frame.frame.w) + " x " +
                 std::to_string(frame.frame.h));
        if (frame.placed.x + frame.placed.w > frame.sourceWidth || frame.placed.y + frame.placed.h > frame.sourceHeight)
            Fail(where + ": the trimmed frame does not fit on its \"sourceSize\" of " +
                 std::to_string(frame.sourceWidth) + " x " + std::to_string(frame.sourceHeight));
        return frame;
    }

private:
    const std::string& path_;
};

AsepriteDirection DirectionOf(const std::string& text, const Sheet& sheet, const std::string& where) {
    if (text.empty() || text == "forward") return AsepriteDirection::Forward;
    if (text == "reverse") return AsepriteDirection::Reverse;
    if (text == "pingpong") return AsepriteDirection::PingPong;
    if (text == "pingpong_reverse") return AsepriteDirection::PingPongReverse;
    sheet.Fail(where + ": unknown direction \"" + text + "\"");
}

}  // namespace

bool IsSpriteSheetText(std::string_view text) {
    std::string errors;
    const std::unique_ptr<Json::Value> root = ParseJson(text, &errors);
    return root && root->isObject() && root->isMember("frames") && root->isMember("meta") &&
           !root->isMember("sequences") && !root->isMember("images");
}

SpriteSheet ParseSpriteSheet(std::string_view text, const std::string& path) {
    std::string errors;
    const std::unique_ptr<Json::Value> root = ParseJson(text, &errors);
    if (!root) {
        while (!errors.empty() && (errors.back() == '\n' || errors.back() == ' ')) errors.pop_back();
        throw ToolError("Sprite sheet: the text is no JSON: " + errors, path);
    }
    const Sheet sheet(path);
    SpriteSheet result;
    const Json::Value& meta = sheet.Member(*root, "meta", "the file");
    if (!meta.isObject()) sheet.Fail("\"meta\" is no object");
    const Json::Value& image = sheet.Member(meta, "image", "\"meta\"");
    if (!image.isString() || image.asString().empty()) sheet.Fail("\"meta\" names no \"image\"");
    result.image = image.asString();
    if (result.image.find('\0') != std::string::npos)
        sheet.Fail("\"meta\": \"image\" holds a NUL character (\\u0000), which no file name can hold");
    if (!sheet.Member(meta, "size", "\"meta\"").isNull()) {
        const SheetRect size = sheet.Rect(meta, "size", "\"meta\"", false);
        result.width = size.w;
        result.height = size.h;
    }

    const Json::Value& frames = sheet.Member(*root, "frames", "the file");
    if (frames.isArray()) {
        for (Json::ArrayIndex i = 0; i < frames.size(); ++i) {
            const Json::Value& name = sheet.Member(frames[i], "filename", "frame " + std::to_string(i + 1));
            result.frames.push_back(
                sheet.Frame(frames[i], name.isString() ? name.asString() : std::to_string(i + 1)));
        }
    } else if (frames.isObject()) {
        // The frames in the order the file lists them (an object's members come sorted by name).
        std::vector<std::pair<std::ptrdiff_t, std::string>> order;
        for (auto it = frames.begin(); it != frames.end(); ++it) order.emplace_back(it->getOffsetStart(), it.name());
        std::sort(order.begin(), order.end());
        for (const auto& [offset, name] : order) result.frames.push_back(sheet.Frame(frames[name], name));
    } else {
        sheet.Fail("\"frames\" is neither an object nor an array");
    }
    if (result.frames.empty()) sheet.Fail("no frames");

    const Json::Value& tags = sheet.Member(meta, "frameTags", "\"meta\"");
    if (!tags.isNull() && !tags.isArray()) sheet.Fail("\"frameTags\" is no array");
    for (Json::ArrayIndex i = 0; !tags.isNull() && i < tags.size(); ++i) {
        const std::string where = "tag " + std::to_string(i + 1);
        const Json::Value& name = sheet.Member(tags[i], "name", where);
        if (!name.isString()) sheet.Fail(where + " has no \"name\"");
        AsepriteTag tag;
        tag.name = name.asString();
        const std::string named = "tag \"" + tag.name + "\"";
        tag.from = static_cast<std::uint32_t>(sheet.Int(tags[i], "from", named));
        tag.to = static_cast<std::uint32_t>(sheet.Int(tags[i], "to", named));
        const Json::Value& direction = sheet.Member(tags[i], "direction", named);
        if (!direction.isNull() && !direction.isString()) sheet.Fail(named + ": \"direction\" is no text");
        tag.direction = DirectionOf(direction.isString() ? direction.asString() : "", sheet, named);
        if (tag.from > tag.to || tag.to >= result.frames.size())
            sheet.Fail(named + " spans frames " + std::to_string(tag.from) + " to " + std::to_string(tag.to) +
                       " of the " + std::to_string(result.frames.size()) + " (counted from 0)");
        result.tags.push_back(std::move(tag));
    }
    return result;
}

FramePicture CutSheetFrame(const SpriteSheet& sheet, const FramePicture& picture, std::uint32_t index,
                           const std::string& path) {
    if (index >= sheet.frames.size())
        throw ToolError("The sprite sheet has no frame " + std::to_string(index + 1) + " (it has " +
                            std::to_string(sheet.frames.size()) + ")",
                        path);
    if (sheet.width != 0 && (sheet.width != picture.width() || sheet.height != picture.height()))
        throw ToolError("Sprite sheet: \"meta\" gives the picture's size as " + std::to_string(sheet.width) + " x " +
                            std::to_string(sheet.height) + ", but \"" + sheet.image + "\" is " +
                            std::to_string(picture.width()) + " x " + std::to_string(picture.height()),
                        path);
    const SheetFrame& f = sheet.frames[index];
    // Its place on the sheet, as it lies there.
    const int onSheetW = f.rotated ? f.frame.h : f.frame.w;
    const int onSheetH = f.rotated ? f.frame.w : f.frame.h;
    if (static_cast<std::int64_t>(f.frame.x) + onSheetW > picture.width() ||
        static_cast<std::int64_t>(f.frame.y) + onSheetH > picture.height())
        throw ToolError("Sprite sheet: frame \"" + f.name + "\" lies outside the picture \"" + sheet.image + "\" (" +
                            std::to_string(picture.width()) + " x " + std::to_string(picture.height()) + ")",
                        path);
    // Upright pixel (x, y) of the frame: on the sheet at (x, y), or, turned a quarter clockwise,
    // at (h - 1 - y, x).
    auto sheetX = [&](int x, int y) { return f.frame.x + (f.rotated ? f.frame.h - 1 - y : x); };
    auto sheetY = [&](int x, int y) { return f.frame.y + (f.rotated ? x : y); };
    FramePicture out;
    out.trueColour = picture.trueColour;
    if (picture.trueColour) {
        out.colour = TrueColourImage(f.sourceWidth, f.sourceHeight);
        for (int y = 0; y < f.frame.h; ++y)
            for (int x = 0; x < f.frame.w; ++x)
                std::copy_n(picture.colour.at(sheetX(x, y), sheetY(x, y)), 4,
                            out.colour.at(f.placed.x + x, f.placed.y + y));
    } else {
        out.indexed = IndexedImage(f.sourceWidth, f.sourceHeight, 0);
        out.indexed.palette = picture.indexed.palette;
        for (int y = 0; y < f.frame.h; ++y)
            for (int x = 0; x < f.frame.w; ++x)
                out.indexed.at(f.placed.x + x, f.placed.y + y) = picture.indexed.at(sheetX(x, y), sheetY(x, y));
    }
    return out;
}

}  // namespace spriteloom::imaging
