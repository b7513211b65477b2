#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/AsepriteFile.h"
#include "imaging/FramePicture.h"
#include "model/FrameSize.h"

namespace spriteloom::imaging {

// A sprite sheet: one picture holding many frames, and a JSON text that says where each lies:
//
//   {"frames": {"walk 0": {"frame": {"x": 0, "y": 0, "w": 30, "h": 40}, "rotated": false,
//                           "trimmed": true, "spriteSourceSize": {"x": 5, "y": 2, "w": 30, "h": 40},
//                           "sourceSize": {"w": 48, "h": 48}}, ...},
//    "meta": {"image": "walk.png", "size": {"w": 256, "h": 128},
//             "frameTags": [{"name": "Moving", "from": 0, "to": 3, "direction": "forward"}]}}
//
// "frames" is an object in file order or an array (each with its "filename"). "frame" is the
// frame's place on the sheet; a rotated frame lies there turned a quarter clockwise (the place
// is then "h" wide and "w" high). "spriteSourceSize" is where the trimmed frame goes on its
// "sourceSize"; without them the frame is its whole picture. Tag directions are "forward",
// "reverse", "pingpong" and "pingpong_reverse".
struct SheetRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct SheetFrame {
    std::string name;
    SheetRect frame;        // on the sheet, w x h as the frame stands upright
    bool rotated = false;
    SheetRect placed;       // spriteSourceSize: where it goes on its source
    int sourceWidth = 0;
    int sourceHeight = 0;
};

struct SpriteSheet {
    std::string image;             // as written, relative to the JSON's folder
    int width = 0, height = 0;     // meta.size; 0 when left out
    std::vector<SheetFrame> frames;
    std::vector<AsepriteTag> tags;
};

// Whether a JSON text is a sprite sheet's ("frames" and "meta" at the top) rather than the game
// engine's animation file ("sequences", "images"): the one rule that tells the two apart. False
// for text that is no JSON object.
bool IsSpriteSheetText(std::string_view text);

// Reads a sheet's JSON. The text is JSON as model::ParseJson reads it (comments and trailing
// commas allowed; valid UTF-8, one value, no key twice in one object, at most 200 deep), a
// UTF-8 byte order mark before it skipped. Raises ToolError naming `path` for text that is no
// JSON (with its line and column), a key of the wrong kind, no frames, sizes that are negative
// or past the frame limits, a trimmed frame that does not fit its source, and a tag past the
// frames or with an unknown direction.
SpriteSheet ParseSpriteSheet(std::string_view text, const std::string& path);

// Frame `index` (0-based) cut from the sheet's picture and put back on its source size:
// trimmed frames at their place, rotated frames turned back, the rest transparent (index 0 of
// an indexed sheet). Raises ToolError naming the frame for a place outside the picture, and
// the picture's size when meta.size says another.
FramePicture CutSheetFrame(const SpriteSheet& sheet, const FramePicture& picture, std::uint32_t index,
                           const std::string& path);

}  // namespace spriteloom::imaging
