/*
 * Turns a folder of pictures into a filled workspace. One level of subfolders is listed and
 * checked first: the result is either one group made of the folder itself or one group per
 * subfolder that holds frames, with ids on all of them or on none. The loader relies on that
 * result when it picks the ids, checks them, and only then resets the workspace and fills it.
 * Problems are raised as errors that name the path, so a frame that cannot be read stops the load
 * instead of going missing.
 */
#include "projects/FrameFolder.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "imaging/FrameFile.h"
#include "model/ToolError.h"
#include "projects/InputGroupIds.h"
#include "projects/NaturalOrder.h"

namespace spriteloom::projects {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool Hidden(const fs::path& path) { return path.filename().string().starts_with("."); }

// Compares the last path component only, which is enough because the entries sorted together share
// one parent folder.
bool NaturalPathLess(const fs::path& a, const fs::path& b) {
    return NaturalLess(a.filename().string(), b.filename().string());
}

// The entries of a folder in natural order: its frame files and its subfolders.
struct Listing {
    std::vector<fs::path> frames;
    // Holds subfolders with and without frames; ReadFrameFolder drops the empty ones after listing
    // each.
    std::vector<fs::path> folders;
};

// A name with a frame's ending that is no file to read is refused rather than left out, which
// would make a DEF of fewer frames without a word: a link to nothing, a loop of links, a pipe,
// a device or a socket.
void RefuseUnreadableFrame(const fs::path& path, const fs::file_status& status, const std::error_code& error) {
    // The status was taken through links, so a link to a regular file passes here too.
    if (fs::is_regular_file(status)) return;
    if (error == std::errc::too_many_symbolic_link_levels) throw IoErrorFromErrno(ELOOP, path.string());
    if (error && error != std::errc::no_such_file_or_directory) throw IoErrorFromErrno(error.value(), path.string());
    std::error_code linkError;
    if (status.type() == fs::file_type::not_found || error) {
        // symlink_status looks at the name itself instead of its target. That separates a link
        // whose target is missing from a name that is gone by the time it is checked.
        if (fs::is_symlink(fs::symlink_status(path, linkError)))
            throw ToolError(IoErrorText(2) + " (a link to a file that does not exist)", path.string());
        throw IoErrorFromErrno(ENOENT, path.string());
    }
    std::string kind = "not a file";
    switch (status.type()) {
        case fs::file_type::fifo: kind = "a pipe"; break;
        case fs::file_type::character:
        case fs::file_type::block: kind = "a device"; break;
        case fs::file_type::socket: kind = "a socket"; break;
        default: break;
    }
    throw ToolError(IoErrorText(5) + " (" + kind + "; a frame is read from a regular file only)", path.string());
}

// Lists one level only. Files without a frame ending are ignored, while a frame ending on
// something unreadable raises an error.
Listing List(const fs::path& folder) {
    Listing listing;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) throw IoErrorFromErrno(ec.value(), folder.string());
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const fs::path path = it->path();
        if (Hidden(path)) continue;
        std::error_code typeError;
        // Links are followed, as opening the file follows them.
        const fs::file_status status = fs::status(path, typeError);
        // The folder test comes before the ending test, so a directory named "walk.png" is listed
        // as a subfolder and not refused as a frame.
        if (fs::is_directory(status)) {
            listing.folders.push_back(path);
        } else if (HasFrameEnding(path)) {
            RefuseUnreadableFrame(path, status, typeError);
            listing.frames.push_back(path);
        }
    }
    // A failed increment sets the error code and makes the iterator equal to the end, which leaves
    // the loop as if the folder were finished. Without this check a partial listing would be
    // returned as complete.
    if (ec) throw IoErrorFromErrno(ec.value(), folder.string());
    std::sort(listing.frames.begin(), listing.frames.end(), NaturalPathLess);
    std::sort(listing.folders.begin(), listing.folders.end(), NaturalPathLess);
    return listing;
}

// The number a group folder's name starts with, if it does.
std::optional<std::uint32_t> LeadingNumber(const fs::path& folder) {
    // For "05-attack" two digits are counted, the number is "05" and the result is 5. A name
    // without a leading digit gives no id, which differs from "0" or "000", both of which give the
    // id 0.
    const std::string name = folder.filename().string();
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    if (digits == 0) return std::nullopt;
    const std::string number = name.substr(0, digits);
    const std::size_t significant = number.find_first_not_of('0');
    if (significant == std::string::npos) return 0;
    // The length is tested first, leading zeros not counted, so stoul never sees a value too large
    // for it. "1000" is refused for its four digits, "0256" for its value, and "0255" passes.
    if (number.size() - significant > 3 || std::stoul(number) > 255)
        throw ToolError("The group folder's number " + number.substr(significant) +
                            " is more than a group id may be (0 to 255)",
                        folder.string());
    return static_cast<std::uint32_t>(std::stoul(number));
}

}  // namespace

// Only the last ending counts: "walk.png.bak" is no frame.
bool HasFrameEnding(const fs::path& path) {
    const std::string ending = Lower(path.extension().string());
    return ending == ".bmp" || ending == ".png";
}

FrameFolder ReadFrameFolder(const fs::path& folder) {
    FrameFolder result;
    result.folder = folder;
    const Listing top = List(folder);
    for (const fs::path& sub : top.folders) {
        Listing inner = List(sub);
        // Skipped before its number is read, so a subfolder "300-notes" without frames raises no
        // error. Folders inside the subfolder are listed in inner but never opened.
        if (inner.frames.empty()) continue;
        result.groups.push_back({sub, LeadingNumber(sub), std::move(inner.frames)});
    }
    if (result.groups.empty()) {
        if (top.frames.empty()) throw ToolError("The folder holds no BMP or PNG frames", folder.string());
        // The folder's own name is not searched for a number here, so a single group made from
        // "05-attack" itself has no id.
        result.groups.push_back({folder, std::nullopt, top.frames});
        return result;
    }
    if (!top.frames.empty())
        throw ToolError("The folder holds group folders and frames of its own, which would be in no group; put "
                        "them in a group folder",
                        top.frames.front().string());
    // One numbered folder is enough to require a number on every other group.
    const auto numbered = std::find_if(result.groups.begin(), result.groups.end(),
                                       [](const FolderGroup& g) { return g.id.has_value(); });
    if (numbered != result.groups.end()) {
        for (const FolderGroup& g : result.groups) {
            if (!g.id)
                throw ToolError("The group folder's name starts with no number, while " +
                                    numbered->folder.filename().string() +
                                    " gives its group an id; number every group folder or none",
                                g.folder.string());
        }
        // Values are compared, not spellings, so "5-walk" and "05-run" clash. The loop above has
        // made sure that each id is set before it is read here.
        for (std::size_t a = 0; a < result.groups.size(); ++a)
            for (std::size_t b = 0; b < a; ++b)
                if (*result.groups[a].id == *result.groups[b].id)
                    throw ToolError("The group folders " + result.groups[b].folder.filename().string() + " and " +
                                        result.groups[a].folder.filename().string() + " both give the id " +
                                        std::to_string(*result.groups[a].id),
                                    result.groups[a].folder.string());
    }
    return result;
}

FrameFolder LoadFrameFolder(model::Workspace& workspace, const fs::path& given) {
    // "art/knight/" and "art/knight/." are the folder knight.
    fs::path folder = given.lexically_normal();
    // Normalizing "art/knight/." leaves "art/knight/", whose filename is empty. Taking the parent
    // drops the trailing slash, so that the folder's name and its parent come out right further
    // down.
    if (!folder.has_filename()) folder = folder.parent_path();
    FrameFolder listing = ReadFrameFolder(folder);

    std::vector<std::uint32_t> ids;
    // Groups without a number take their position, starting at 0. Of these only the first reaches
    // the id table, since such a list is stored as counted.
    for (std::size_t g = 0; g < listing.groups.size(); ++g)
        ids.push_back(listing.groups[g].id.value_or(static_cast<std::uint32_t>(g)));
    // The first group can speak for all: ReadFrameFolder returns at least one group, and either
    // all have ids or none has.
    const bool numbered = listing.groups.front().id.has_value();
    // Folders numbered 5, 7, 8 match the count from 5, which skips 6, and are stored as counted.
    // Folders 5, 6, 7 do not match and need their ids written out one by one.
    const bool counted = !numbered || CountedIds(ids.size(), ids.front()) == ids;
    // A counted list may be longer than the table because only its first id is stored.
    if (!counted && ids.size() > model::GroupIdTableSize)
        throw ToolError("The group folders' numbers do not count up as the tool counts them, and \"Custom\" holds "
                        "the ids of 22 groups; this folder has " + std::to_string(ids.size()),
                        folder.string());
    CheckInputGroupIds(ids, numbered ? "the folder (numbered group folders)" : "the folder (group folders counted from 0)",
                       folder.string());

    // The listing and id checks are done by now, so a folder they refuse leaves the workspace
    // untouched. Start comes before the assignments below, which replace some of its start values.
    workspace.Start(workspace.startFolder);
    workspace.workingFolder = folder.parent_path();
    workspace.frames.Clear();
    SetInputGroupIds(workspace, ids, counted);
    for (const FolderGroup& group : listing.groups) {
        for (const fs::path& frame : group.frames) workspace.frames.Append(frame.string());
        // The last group is closed as well, so there are as many separators as groups.
        workspace.frames.AddSeparator();
    }
    workspace.settings.defFile.text = folder.filename().string() + ".def";
    // Both front calls need a group with a frame in it, which ReadFrameFolder guarantees by
    // raising an error or skipping the subfolder otherwise.
    const model::FrameSize size = imaging::ReadFrameSize(listing.groups.front().frames.front());
    workspace.settings.fixedWidth.text = std::to_string(size.width);
    workspace.settings.fixedHeight.text = std::to_string(size.height);
    workspace.SeparatorRefresh();
    return listing;
}

}  // namespace spriteloom::projects
