#pragma once

#include <filesystem>
#include <string>

namespace spriteloom {

// Paths held as text (a project's lines, the settings' fields, the command line's arguments)
// are the bytes of the user's file names. On Linux those bytes are the path. On Windows, where
// a path is UTF-16, text that is valid UTF-8 is read as UTF-8, and any other text in the ANSI
// code page, as the projects written by Windows tools hold it.
//
// Every path made from text goes through PathFromText: std::filesystem::path's own constructor
// from std::string reads the bytes as Latin-1 on MinGW. The other way, path::string() gives
// UTF-8 there and the bytes here, which is what PathText returns.
std::filesystem::path PathFromText(const std::string& text);
std::string PathText(const std::filesystem::path& path);

}  // namespace spriteloom
