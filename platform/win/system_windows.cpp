// The file services behind the layer's Windows calls on Windows: the system's own calls.

#include <windows.h>

#include <string>

#include "platform/win/system.h"

namespace win::system {

bool CurrentDirectory(std::string* path) {
  std::string buffer(MAX_PATH, '\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD length = ::GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return false;
    if (length < buffer.size()) {
      buffer.resize(length);
      *path = std::move(buffer);
      return true;
    }
    buffer.resize(length);  // the size needed, the NUL included
  }
  return false;
}

std::string NativePath(std::string_view path, std::string_view) {
  return std::string(path);  // the game writes Windows paths
}

std::uint32_t ReadAttributes(const std::string& native_path) {
  return ::GetFileAttributesA(native_path.c_str());
}

bool WriteAttributes(const std::string& native_path, std::uint32_t attributes) {
  return ::SetFileAttributesA(native_path.c_str(), attributes) != 0;
}

}  // namespace win::system
