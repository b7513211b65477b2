#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compiler/CompilePlan.h"
#include "compiler/DefReader.h"
#include "compiler/FrameEncoder.h"
#include "encoders/FrameRecordHead.h"
#include "imaging/IndexedImage.h"
#include "model/FrameList.h"
#include "model/Workspace.h"

namespace spriteloom::compiler {

// One frame as the game will draw it: its record's head and the record decoded onto its
// canvas (fullWidth x fullHeight, the stored area at the margins), in the DEF's palette.
struct PreviewFrame {
    std::string name;                     // the frame name's bytes up to the first zero
    encoders::FrameRecordHead head;
    std::uint32_t recordSize = 0;         // 32 + dataSize
    std::optional<std::uint32_t> offset;  // of the record in the file, for a DEF read back
    imaging::IndexedImage canvas;
};

struct PreviewGroup {
    std::uint32_t id = 0;
    std::size_t frameCount = 0;
    std::string name;  // the animation it is for (creature DEFs), or empty
};

// What a DEF holds, or will hold: its header and its groups.
struct PreviewSprite {
    std::uint32_t defType = 0;
    std::uint32_t width = 0;  // defWidth / defHeight of the header
    std::uint32_t height = 0;
    std::uint64_t fileSize = 0;  // 0 for a DEF not yet written
    imaging::BmpPalette palette{};
    std::vector<PreviewGroup> groups;

    std::size_t FrameCount() const;
};

// The frames of a DEF's groups, one group at a time.
class SpriteSource {
public:
    virtual ~SpriteSource() = default;
    virtual const PreviewSprite& sprite() const = 0;
    // Every frame of group `group` (counted from 0). Raises ToolError for a group the sprite
    // does not have and for a frame that cannot be made or read.
    virtual std::vector<PreviewFrame> GroupFrames(std::size_t group) const = 0;
    // The frames of the group with their heads alone, their canvases left empty: what is known
    // of them before a pixel is decoded (their sizes among it). Raises as GroupFrames.
    virtual std::vector<PreviewFrame> GroupHeads(std::size_t group) const = 0;
    // Frame `frame` of the group (both counted from 0) on its canvas, as GroupFrames gives it,
    // decoded alone. Raises as GroupFrames, and for a frame the group does not have.
    virtual PreviewFrame GroupFrame(std::size_t group, std::size_t frame) const = 0;
};

// A frame name for the eye: the name is single-byte text of no known code page, so printable
// ASCII shows as it is and every other byte (and the backslash) as \xhh, as `info` shows it.
std::string PrintableFrameName(const std::string& name);

// The name shown for a group: its creature animation in a creature DEF ($42,
// wizard::CreatureAnimationName), else empty.
std::string GroupName(std::uint32_t defType, std::uint32_t groupId);

// The group (counted from 0) that entry `index` of the list belongs to: the group its
// separator closes, a separator belonging to the group before it. -1 for an index outside the
// list.
int GroupOfEntry(const model::FrameList& frames, int index);

// What "Create Def File" will make of the workspace as it stands: its plan (which only reads the
// workspace, the closing separator included). Each group's frames are
// read, prepared and encoded by the compile's own steps (`encoder`, on `jobs` threads, 0 for
// one per processor) and the records decoded back, so that they are what the DEF will hold.
// True-colour frames go onto the DEF's palette as in the compile, and a colour the palette
// lacks is refused as "Create Def File" refuses it. The palette check is not run: it asks a
// question and changes no frame.
class CompilePreview : public SpriteSource {
public:
    // Raises ToolError when the workspace cannot be compiled as it is: an empty list, a list
    // of the wrong shape, no Formats or Type item, or whatever the compile's plan refuses.
    explicit CompilePreview(const model::Workspace& workspace, FrameEncoder encoder = EncodeFrame, int jobs = 0);

    const PreviewSprite& sprite() const override { return sprite_; }
    std::vector<PreviewFrame> GroupFrames(std::size_t group) const override;
    // Both encode the group's frames once and keep their records (not their pixels) until
    // another group is asked for.
    std::vector<PreviewFrame> GroupHeads(std::size_t group) const override;
    PreviewFrame GroupFrame(std::size_t group, std::size_t frame) const override;

    // The frame records of the group as the compile makes them.
    std::vector<std::vector<std::uint8_t>> GroupRecords(std::size_t group) const;

    const CompilePlan& plan() const { return plan_; }

private:
    CompilePlan plan_;
    PreviewSprite sprite_;
    FrameEncoder encoder_;
    int jobs_ = 0;
    // The records of the group last asked for by GroupHeads or GroupFrame.
    const std::vector<std::vector<std::uint8_t>>& CachedRecords(std::size_t group) const;
    mutable std::optional<std::size_t> cachedGroup_;
    mutable std::vector<std::vector<std::uint8_t>> cachedRecords_;
};

// A DEF file read back.
class DefPreview : public SpriteSource {
public:
    // Reads the file; a damaged one raises ToolError as the DEF reader does.
    explicit DefPreview(const std::filesystem::path& file);

    const PreviewSprite& sprite() const override { return sprite_; }
    std::vector<PreviewFrame> GroupFrames(std::size_t group) const override;
    // The heads as the file holds them; a frame decoded straight onto its canvas.
    std::vector<PreviewFrame> GroupHeads(std::size_t group) const override;
    PreviewFrame GroupFrame(std::size_t group, std::size_t frame) const override;

private:
    std::filesystem::path file_;
    DefReader reader_;  // the heads; each group's frames decoded when asked for
    PreviewSprite sprite_;
};

}  // namespace spriteloom::compiler
