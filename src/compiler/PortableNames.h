#pragma once

#include <string>
#include <string_view>

namespace spriteloom::compiler {

// File names that every system can hold. Windows refuses, in any folder, the device names CON,
// PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 with any ending ("con.bmp", "Nul.tar.gz" name
// the device), the characters < > : " / \ | ? * and the control characters 0x01 to 0x1F, and
// takes a name that ends in a dot or a space for one without them. Linux holds them all, so a
// folder written there with such names cannot be copied to Windows, and on Windows a write to
// "CON.bmp" goes to the console.

// Whether Windows holds `name` (one file name, no folder) as it is.
bool IsPortableFileName(std::string_view name);

// `name` made portable: each forbidden character and each trailing dot or space becomes '_',
// and a device name gets '_' after it, before its ending ("CON.bmp" -> "CON_.bmp", "a:b" ->
// "a_b", "dot." -> "dot_"). A portable name comes back as it is; an empty one is "_". Every other
// byte is kept, so UTF-8 names stay as they are.
std::string PortableFileName(std::string_view name);

// The same for each '/'-separated part of a relative path ("2/CON.bmp" -> "2/CON_.bmp").
std::string PortablePath(std::string_view relative);

}  // namespace spriteloom::compiler
