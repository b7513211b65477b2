#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/Prompter.h"
#include "model/Workspace.h"

namespace spriteloom::projects {

// A DefList (.h3l) is a text file of byte lines, each ended by CR LF (LF alone is read too):
//
//   15 header lines (current variant only), in this order: the item indexes of encoding and
//   defType, the text of defFile, shadow, lightBorder and fixedSize as "TRUE"/"FALSE", the texts of fixedWidth, fixedHeight
//   and nameMask, the item index of monsterType, paletteCheck, fixedOffsetX and fixedOffsetY as flags, the texts of offsetX
//   and offsetY. Item indexes are decimal, -1 for no item.
//
//   Then one line per frame, its path ending in "bmp" ("png" for a PNG frame). The last frame of a group carries the
//   group's id on its line: "<path>  <id>+". A separator that follows no frame (the top of the
//   list, or right after another separator) gets a line of its own: "  <id>+". Groups past the
//   22 entries of the GroupIdTable are written without an id: "<path>+" and "+".
//
// The loader also reads the hand-made forms older files hold: "<path>+" (no id; the next id
// goes to the same table entry), "<path><id>+" with the id in the 2, 3 or 4 characters before
// the "+" (blanks before the digits allowed, the low 8 bits kept), and a group line that fits
// none of these, which becomes an entry holding the whole line. Wherever a form looks for the
// "p" of a path ending in "bmp", a path ending in "png" fits as well.

// Line 3, the DEF name, is written and never read back (a load starts over with "Temp.def"):
// it carries the settings an older reader must pass over. A project whose type-1 rows are coded
// with runs of any index (Settings::anyRuns) has kAnyRunsMark after the name; no other project
// has anything there, so every other project's bytes stay as they were.
inline constexpr std::string_view kAnyRunsMark = "|runs any";

// The file a DefList is saved as: the chosen name with its extension changed to ".H3L"
// ("proj.txt" gives "proj.H3L"; a name without an extension gets ".H3L"). A name that already
// ends in ".h3l", in any case, is kept as chosen, so that saving over "proj.h3l" replaces that
// file and does not put a second "proj.H3L" beside it.
std::filesystem::path H3lFileName(const std::filesystem::path& chosen);

// The text of a DefList holding `workspace`: the header, then the frame lines, as above. A text
// of fixedWidth to offsetY or a frame path holding a line break, which the file cannot hold, is refused
// (ToolError, the offending text as the detail). Nothing is written.
std::string DefListText(const model::Workspace& workspace);

// "Save As DefList" after the dialog was confirmed with `chosen` (relative names resolve
// against the working folder): appends the trailing separator when missing (as "AddSeparator"
// does, count refreshed), writes the project atomically, moves the working folder to the
// project's folder and returns the path written (its text is DefListText's). Returns nothing
// and changes nothing for an empty list. Failures raise ToolError and leave an existing file as
// it was; DefListText's refusals come before anything is written.
std::optional<std::filesystem::path> SaveDefList(model::Workspace& workspace, const std::filesystem::path& chosen);

// The most a project may hold: a larger file (or a pipe, which may never end) is refused before
// anything of it is used. A project of 100,000 frames is some 10 MB; a line is at least 2 bytes.
inline constexpr std::size_t kMaxDefListBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxDefListLines = 1'000'000;

// The two file types of the load dialog: 1 the current variant (15 header lines), 2 the old
// variant (frame lines only).
enum class DefListVariant { Current = 1, Old = 2 };

struct DefListChoice {
    std::filesystem::path file;
    DefListVariant variant = DefListVariant::Current;
};

// What a load did, for callers that must not go on with a half-read project.
struct DefListLoadResult {
    bool chosen = false;    // a file was given (the dialog was confirmed)
    bool complete = false;  // the file was read to its end without a failure
    int failedLine = 0;     // the 1-based line at which reading stopped; 0 when it did not, or
                            // when the file could not be read at all
    std::string failure;    // why it stopped ("File not found", "'x' is not a valid integer value
                            // (\"Formats\", the DEF type)", "the file is larger than 64 MiB, ...")
};

// "Load DefList". `choice` is empty when the dialog was cancelled. `chooseBmpFolder` is asked,
// after the header has been read, for the BMP folder (empty: paths as stored; otherwise each
// line's folder part is replaced by it, so it should end in a path separator). Load failures
// are reported through `prompter` ("Error read from H3l file", caption "Error", the project as
// the detail) and keep what was read so far; then, in every case, defFile becomes "Temp.def",
// fixedWidth/fixedHeight show the size of the list's first frame and the separator count is refreshed. A
// confirmed dialog first moves the working folder to the project's folder, so relative frame
// paths resolve there. Reading the first frame's size may raise ToolError (the count is then not
// refreshed).
//
// A file that is no regular file (a pipe, a device: "File access denied (a pipe; ...)"), is
// larger than kMaxDefListBytes or has more than kMaxDefListLines lines is a load failure before
// anything changes. The load records in workspace.source the project and the line of every
// setting and entry it read, so that later messages can name them.
DefListLoadResult LoadDefList(model::Workspace& workspace, Prompter& prompter,
                              const std::optional<DefListChoice>& choice,
                              const std::function<std::string()>& chooseBmpFolder);

// Why a load stopped and where, as the window and the command line show it: "line 9: the file
// ends within its 15 header lines", the reason alone when no line was read, empty when nothing
// failed.
std::string DefListLoadFailureText(const DefListLoadResult& result);

}  // namespace spriteloom::projects
