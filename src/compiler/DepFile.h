#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace spriteloom::compiler {

// What a DEF is made from, as a make rule in the form C compilers write with -MD -MP: the DEF,
// a colon and the prerequisites, one a line, each line but the last ended by a backslash
// ("out/knight.def: knight/knight.h3l", "  knight/walk1.bmp", ...), then an empty rule for each
// prerequisite but the first ("knight/walk1.bmp:"), each after a blank line.
//
// The first prerequisite is the input; every other one gets a rule of its own without
// prerequisites, so that make does not stop when a frame is renamed or removed (the DEF is
// rebuilt instead). Both make (`-include out/knight.def.d`) and ninja (`depfile = $out.d`) read
// it. A prerequisite named twice is written once. Every path is spelt with '/' between its names,
// on Windows too (where a backslash given in a name is the separator, written '/').
//
// Names are escaped as both read them: a space after a backslash (with the backslashes before
// it doubled), "#" as "\#", ":" as "\:", "$" as "$$". A name that one of them would read as
// another, or not at all, cannot be written: one holding a line break, a tab or another control
// character, or any of ; | % = * ? ' " & < > ^ ` (ninja reads only letters, digits, bytes above
// 127 and " #$:+,/_.~(){}@[]!-"), one that starts with "~" (make's home folder), or a backslash
// before '#' or ':' or at its end: ToolError naming it and saying what it holds.
std::string DepFileText(const std::string& target, const std::vector<std::string>& prerequisites);

// A path as a rule names it: relative to `folder` (the folder make or ninja runs the tool in)
// when it lies below it and its relative name does not start with "~", else absolute. `path`
// and `folder` are absolute.
std::string DepFilePath(const std::filesystem::path& path, const std::filesystem::path& folder);

// The rule's file beside the DEF: "OUT.def.d".
std::filesystem::path DepFileOf(const std::filesystem::path& def);

// Writes DepFileText into DepFileOf(def) atomically.
void WriteDepFile(const std::filesystem::path& def, const std::string& text);

}  // namespace spriteloom::compiler
