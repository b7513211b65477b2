#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace spriteloom::help {

// The languages of the built-in help.
enum class HelpLanguage { English, Russian };

// The help's language for the system's locale name ("ru_RU", "en_GB", "de"): Russian for a
// Russian system, English for any other.
HelpLanguage HelpLanguageOf(std::string_view localeName);

// The built-in help, UTF-8: 19 items, one per numbered marker of the help picture, in the marker
// order (encoding type, DEF type, separator, adding files, stretch, removing a frame, loading
// and saving a DefList, compiling, the DEF name field and its button, the name mask, the
// wizard, the palette check, the monster type, the absolute offsets, the shadow, the fixed size,
// the light border). The item texts carry no numbers.
const std::vector<std::string>& HelpItems(HelpLanguage language);

// The actions without a marker (keys, the list's menu, dragging), a heading and one "- " line
// each.
std::string HelpKeysText(HelpLanguage language);

// Frame pictures (BMP, PNG, true colour, shadows from alpha, soft edges), the preview's
// playback and the viewer with its GIF export: a heading and one "- " line each.
std::string HelpFramesText(HelpLanguage language);

// Where the guides are (the source's docs folder, the installed package, beside the Windows
// program): a heading and one "- " line.
std::string HelpGuidesText(HelpLanguage language);

// The line under the help picture that says what its numbers are.
std::string PictureNote(HelpLanguage language);

// The help window's text: the items numbered "1. " to "19. ", a blank line between them, then
// the keys, then the frames and the viewer, then where the guides are.
std::string BuiltInHelpText(HelpLanguage language);

// The text of a help.txt file as the help window shows it, in UTF-8 with '\n' line breaks.
// Bytes that are valid UTF-8 are taken as UTF-8 (a leading byte-order mark dropped); anything
// else is read as Windows-1251, the code page the tool's help files were written in. CR LF,
// CR and LF all end a line; a line break at the very end adds no empty line.
std::string DecodeHelpText(std::span<const std::uint8_t> bytes);

// Whether `bytes` are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF).
bool IsValidUtf8(std::span<const std::uint8_t> bytes);

// Reads "help.txt" in `startFolder`: nothing when no such file is there; the decoded text when
// it is. A file that is there but cannot be read raises ToolError with the tool's I/O text.
std::optional<std::string> ReadHelpFile(const std::filesystem::path& startFolder);

}  // namespace spriteloom::help
