#pragma once
// The operating system's file services behind the layer's Windows calls: the current directory,
// the form of a path and the DOS attributes of a file. One half per system (system_posix.cpp,
// system_windows.cpp); the rest of the layer is shared. Plain C++ types only, so that files which
// include winapi.h can use it.

#include <cstdint>
#include <string>
#include <string_view>

namespace win::system {

// The current directory in the system's own form. False when the system cannot tell.
bool CurrentDirectory(std::string* path);

// The path the game wrote (Windows syntax, where every "\" separates folders) in the system's
// own form. reported is the current directory as GetCurrentDirectoryA last reported it.
std::string NativePath(std::string_view path, std::string_view reported);

// The file's attributes with the meaning and values of Windows' GetFileAttributesA: the
// FILE_ATTRIBUTE_* bits, 0x80 (normal) when none is set, 0xFFFFFFFF for a missing file.
std::uint32_t ReadAttributes(const std::string& native_path);
// Sets them as SetFileAttributesA does; 0x80 (normal) clears them. False when it cannot.
bool WriteAttributes(const std::string& native_path, std::uint32_t attributes);

}  // namespace win::system
