#pragma once
// The game's strings are Windows-1252 bytes (so a highscore file written on Windows reads the same
// here). Text leaves the platform layer as UTF-8: fonts, message boxes, the debugger output.

#include <string>
#include <string_view>

namespace host {

// Converts Windows-1252 bytes to UTF-8. The five bytes that code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+FFFD. A NUL byte ends nothing: it is kept.
std::string Cp1252ToUtf8(std::string_view text);

// Converts UTF-8 to Windows-1252. A character that code page lacks, and a byte that is no part of
// UTF-8, become "?".
std::string Utf8ToCp1252(std::string_view text);

}  // namespace host
