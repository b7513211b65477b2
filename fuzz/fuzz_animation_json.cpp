// The animation JSON reader on arbitrary text: it either refuses it with a ToolError naming the
// file, or gives groups that all have frames, which survive a write and a second read.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "model/ToolError.h"
#include "projects/AnimationJson.h"

using namespace spriteloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    projects::Animation animation;
    try {
        animation = projects::ParseAnimationJson(text, "fuzz.json");
    } catch (const ToolError& e) {
        FUZZ_CHECK(!e.text().empty());
        FUZZ_CHECK(e.detail() == "fuzz.json");
        return 0;
    }
    FUZZ_CHECK(!animation.groups.empty());
    for (const projects::AnimationGroup& g : animation.groups) FUZZ_CHECK(!g.frames.empty());
    // The notes are said on reading; the text written holds the groups' ids, their frame names
    // and where an image takes its picture from (a flip, another DEF's frame).
    const std::string written = projects::AnimationJsonText(animation);
    const projects::Animation again = projects::ParseAnimationJson(written, "again.json");
    FUZZ_CHECK(again.basepath == animation.basepath && again.groups == animation.groups);
    return 0;
}
