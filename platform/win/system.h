#pragma once
// The operating system's services behind the layer's current directory: what it is called, and
// how the game's paths, built on that name, lead back to it. One half per system
// (system_posix.cpp, system_windows.cpp); the rest of the layer is shared. Plain C++ types only,
// so that files which include winapi.h can use it. (The files themselves are the store's:
// platform/store/.)

#include <string>
#include <string_view>

namespace win::system {

// The current directory's name for GetCurrentDirectoryA, as 8-bit text: on Linux its path; on
// Windows its path in the system's ANSI code page, where a character that the code page lacks
// becomes "?". A folder the system cannot name (deleted, or with a path too long to be told) gets
// a stand-in name. False only when there is nothing at all to report.
bool CurrentDirectory(std::string* path);

// The path the game wrote (Windows syntax, where every "\" separates folders, in the 8-bit text
// of GetCurrentDirectoryA) as a name for the store (platform/store/store.h). reported is the
// current directory as GetCurrentDirectoryA last reported it: a path that begins with it and "\"
// names a file of the current folder, and becomes the name of that file relative to it, so that
// it leads to the folder itself whatever its name is, was, or how long it is.
std::string NativePath(std::string_view path, std::string_view reported);

// The full path of the file name (a bare name) of the current folder, in Windows-1252 for the
// player's eyes: on Linux the folder's name read as UTF-8, on Windows as the system spells it.
std::string ShownPath(std::string_view name);

}  // namespace win::system
