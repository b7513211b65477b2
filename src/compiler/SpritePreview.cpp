/*
 * Supplies the frames of a sprite for viewing, either from a workspace planned and encoded in
 * memory or from a DEF file read back. Both constructors fill the same kind of summary (header
 * values, palette, group list) up front, and the group numbers passed to the later calls are
 * checked against it. Pixels are made on request: the compile side encodes a group's frames and
 * decodes the records, while the file side decodes what its reader holds. On the compile side,
 * heads and single frames share a cache of one group's records, whereas asking for a whole group
 * encodes it afresh.
 */
#include "compiler/SpritePreview.h"

#include <array>
#include <utility>

#include "compiler/FrameGroups.h"
#include "compiler/FrameRecords.h"
#include "encoders/FrameDecoder.h"
#include "model/Settings.h"
#include "model/ToolError.h"
#include "wizard/CreatureWizard.h"

namespace spriteloom::compiler {

namespace {

constexpr std::uint32_t kCreatureDefType = 0x42;

// Answers nothing: the plan's gauge goes nowhere.
class SilentPrompter : public Prompter {
public:
    // Messages are dropped and a question counts as declined, so planning a preview can never stop
    // to wait for a user.
    void message(const std::string&, const std::string&, const std::string&) override {}
    bool confirm(const std::string&, const std::string&) override { return false; }
    void progress(int) override {}
};

// Groups count from 0 in the code and from 1 in the message: asking for group 3 of a DEF with 3
// groups reports "There is no group 4: the DEF has 3 groups".
void CheckGroup(const PreviewSprite& sprite, std::size_t group) {
    if (group >= sprite.groups.size()) {
        throw ToolError("There is no group " + std::to_string(group + 1) + ": the DEF has " +
                        std::to_string(sprite.groups.size()) + (sprite.groups.size() == 1 ? " group" : " groups"));
    }
}

// The frame on its canvas, in the DEF's palette.
PreviewFrame Preview(std::string name, encoders::DecodedFrame decoded, const imaging::BmpPalette& palette,
                     std::uint32_t recordSize, std::optional<std::uint32_t> offset) {
    // The palette goes in before the canvas is built, because nothing here sets it on the canvas
    // afterwards, as the GroupFrame methods do.
    decoded.stored.palette = palette;
    PreviewFrame frame;
    frame.name = std::move(name);
    frame.head = decoded.head;
    frame.recordSize = recordSize;
    frame.offset = offset;
    frame.canvas = encoders::CanvasOf(decoded);
    return frame;
}

// An empty group refuses even frame 0, as "There is no frame 1: the group has 0 frames".
void CheckFrame(std::size_t frames, std::size_t frame) {
    if (frame >= frames)
        throw ToolError("There is no frame " + std::to_string(frame + 1) + ": the group has " + std::to_string(frames) +
                        (frames == 1 ? " frame" : " frames"));
}

// The frame with its head alone.
PreviewFrame HeadOnly(std::string name, const encoders::FrameRecordHead& head, std::uint32_t recordSize,
                      std::optional<std::uint32_t> offset) {
    PreviewFrame frame;
    frame.name = std::move(name);
    frame.head = head;
    frame.recordSize = recordSize;
    frame.offset = offset;
    return frame;
}

}  // namespace

// Adds up the counts stored at construction, so no frame is encoded or decoded for it.
std::size_t PreviewSprite::FrameCount() const {
    std::size_t n = 0;
    for (const PreviewGroup& g : groups) n += g.frameCount;
    return n;
}

std::string PrintableFrameName(const std::string& name) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // The byte is taken as unsigned so that values from 0x80 up do not turn negative and c >> 4
    // stays within 0 to 15. Byte 0xE9 becomes \xe9 and a backslash becomes \x5c, so a backslash in
    // the result always starts an escape.
    for (unsigned char c : name) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string GroupName(std::uint32_t defType, std::uint32_t groupId) {
    return defType == kCreatureDefType ? wizard::CreatureAnimationName(groupId) : "";
}

int GroupOfEntry(const model::FrameList& frames, int index) {
    if (index < 0 || index >= frames.size()) return -1;
    int group = 0;
    // Stops before the entry itself, so a separator is not counted for its own position. In the
    // list frame, frame, separator, frame, index 2 gives group 0 and index 3 gives group 1.
    for (int i = 0; i < index; ++i) {
        if (frames.at(i).IsSeparator()) ++group;
    }
    return group;
}

// ---- What the compile makes ------------------------------------------------------------------

CompilePreview::CompilePreview(const model::Workspace& workspace, FrameEncoder encoder, int jobs)
    : encoder_(std::move(encoder)), jobs_(jobs) {
    if (workspace.frames.empty()) throw ToolError("The frame list is empty: there is nothing to compile");
    CheckListShape(workspace.frames);
    // A negative itemIndex means no item is chosen. This is refused here, before the plan is made
    // from the settings.
    if (workspace.settings.defType.itemIndex < 0 || workspace.settings.encoding.itemIndex < 0)
        throw ToolError("Choose a Formats and a Type item: the compile needs both");
    SilentPrompter silent;
    CompileGauge gauge(silent);
    plan_ = PlanCompile(workspace, gauge);

    sprite_.defType = plan_.header.defType;
    sprite_.width = plan_.header.defWidth;
    sprite_.height = plan_.header.defHeight;
    sprite_.palette = BmpPaletteFromDef(plan_.header.palette);
    // Pushed in the plan's order, so a group number that passes CheckGroup is also a valid index
    // into plan_.groups.
    for (const PlannedGroup& group : plan_.groups)
        sprite_.groups.push_back({group.id, group.frames.size(), GroupName(sprite_.defType, group.id)});
}

std::vector<std::vector<std::uint8_t>> CompilePreview::GroupRecords(std::size_t group) const {
    CheckGroup(sprite_, group);
    std::vector<FrameJob> jobs;
    for (const PlannedFrame& frame : plan_.groups[group].frames) {
        // The plan has read the first frame of the list whole; the compile does not read it again.
        const bool first = group == 0 && jobs.empty();
        // For the list's first frame the work size comes from the picture the plan already holds;
        // for the others it comes from the head alone, so no pixels are read just to estimate the
        // work. The jobs point into plan_, which must stay unchanged while they run.
        jobs.push_back({frame.file, frame.options, first ? plan_.firstFrame : nullptr, &plan_.colours, nullptr, nullptr, nullptr,
                        first ? FrameWorkBytes(*plan_.firstFrame, frame.options) : FrameWorkBytes(frame.head, frame.options)});
        jobs.back().source = frame.source;
    }
    return EncodeFrameRecords(jobs, plan_.encodingType, encoder_, WorkerCount(jobs_, jobs.size()), [](std::size_t) {});
}

// Goes past the cache: each call encodes the whole group again and leaves the cached records as
// they were.
std::vector<PreviewFrame> CompilePreview::GroupFrames(std::size_t group) const {
    const std::vector<std::vector<std::uint8_t>> records = GroupRecords(group);
    const std::vector<PlannedFrame>& planned = plan_.groups[group].frames;
    std::vector<PreviewFrame> frames;
    frames.reserve(records.size());
    for (std::size_t f = 0; f < records.size(); ++f) {
        // Record f is paired with planned frame f by position, so the records must come back in
        // job order. There is no offset, as no file has been written.
        frames.push_back(Preview(FrameNameText(planned[f].name), encoders::DecodeFrameRecord(records[f]), sprite_.palette,
                                 static_cast<std::uint32_t>(records[f].size()), std::nullopt));
    }
    return frames;
}

const std::vector<std::vector<std::uint8_t>>& CompilePreview::CachedRecords(std::size_t group) const {
    // An empty cachedGroup_ differs from every group number, so the first call always encodes. The
    // method is const yet changes the cache, and the reference it returns holds the requested
    // group only until another group is asked for.
    if (cachedGroup_ != group) {
        // Emptied before encoding: if GroupRecords throws, the next call tries again instead of
        // taking an empty list for the group's records. Clearing first also avoids holding two
        // groups' records at once.
        cachedGroup_.reset();
        cachedRecords_.clear();
        cachedRecords_ = GroupRecords(group);
        cachedGroup_ = group;
    }
    return cachedRecords_;
}

std::vector<PreviewFrame> CompilePreview::GroupHeads(std::size_t group) const {
    // Must come before plan_.groups is indexed, since the range check on the group happens inside
    // this call.
    const std::vector<std::vector<std::uint8_t>>& records = CachedRecords(group);
    const std::vector<PlannedFrame>& planned = plan_.groups[group].frames;
    std::vector<PreviewFrame> frames;
    frames.reserve(records.size());
    for (std::size_t f = 0; f < records.size(); ++f) {
        frames.push_back(HeadOnly(FrameNameText(planned[f].name), encoders::ReadHead(records[f].data()),
                                  static_cast<std::uint32_t>(records[f].size()), std::nullopt));
    }
    return frames;
}

PreviewFrame CompilePreview::GroupFrame(std::size_t group, std::size_t f) const {
    const std::vector<std::vector<std::uint8_t>>& records = CachedRecords(group);
    CheckFrame(records.size(), f);
    const encoders::FrameRecordHead head = encoders::ReadHead(records[f].data());
    PreviewFrame frame = HeadOnly(FrameNameText(plan_.groups[group].frames[f].name), head,
                                  static_cast<std::uint32_t>(records[f].size()), std::nullopt);
    // Decodes this one record; stepping through the frames of a group therefore encodes the group
    // once and decodes one frame per step.
    frame.canvas = encoders::DecodeOntoCanvas(records[f], head.fullWidth, head.fullHeight);
    frame.canvas.palette = sprite_.palette;
    return frame;
}

// ---- A DEF read back -------------------------------------------------------------------------

DefPreview::DefPreview(const std::filesystem::path& file) : file_(file), reader_(file) {
    // The reader was built in the initialiser list, so a file it refuses raises before any of the
    // summary is filled.
    const DefFile& def = reader_.def();
    sprite_.defType = def.defType;
    sprite_.width = def.width;
    sprite_.height = def.height;
    sprite_.fileSize = def.fileSize;
    sprite_.palette = def.palette;
    for (const DefGroup& group : def.groups)
        sprite_.groups.push_back({group.id, group.frames.size(), GroupName(def.defType, group.id)});
}

std::vector<PreviewFrame> DefPreview::GroupFrames(std::size_t group) const {
    CheckGroup(sprite_, group);
    std::vector<PreviewFrame> frames;
    for (const DefFrame& frame : reader_.def().groups[group].frames)
        frames.push_back(Preview(frame.name, reader_.Decode(frame), sprite_.palette, frame.recordSize, frame.offset));
    return frames;
}

// Copies the heads the reader already holds and decodes nothing.
std::vector<PreviewFrame> DefPreview::GroupHeads(std::size_t group) const {
    CheckGroup(sprite_, group);
    std::vector<PreviewFrame> frames;
    for (const DefFrame& frame : reader_.def().groups[group].frames)
        frames.push_back(HeadOnly(frame.name, frame.head, frame.recordSize, frame.offset));
    return frames;
}

PreviewFrame DefPreview::GroupFrame(std::size_t group, std::size_t f) const {
    CheckGroup(sprite_, group);
    const std::vector<DefFrame>& frames = reader_.def().groups[group].frames;
    CheckFrame(frames.size(), f);
    const DefFrame& stored = frames[f];
    // Name, sizes and offset come from the stored entry; the canvas is then added in the DEF's
    // palette, so the result matches the same frame from GroupFrames without decoding its
    // neighbours.
    PreviewFrame frame = HeadOnly(stored.name, stored.head, stored.recordSize, stored.offset);
    frame.canvas = reader_.Canvas(stored, stored.head.fullWidth, stored.head.fullHeight);
    frame.canvas.palette = sprite_.palette;
    return frame;
}

}  // namespace spriteloom::compiler
