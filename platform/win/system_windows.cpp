// The services behind the layer's current directory on Windows: the system's wide-character
// calls, so that a folder whose name the ANSI code page cannot spell works too.

#include <windows.h>

#include <string>

#include "platform/win/system.h"

namespace win::system {

bool CurrentDirectory(std::string* path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return false;
    if (length < buffer.size()) {
      buffer.resize(length);
      // The game's text is the ANSI code page's: a character it lacks becomes "?" (not a
      // look-alike, so that the name can never be another folder's: no file name holds "?").
      // The name is only ever used to build paths that NativePath leads back to the folder.
      const int size = static_cast<int>(length);
      const int needed = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, buffer.data(), size,
                                             nullptr, 0, nullptr, nullptr);
      if (needed <= 0) return false;
      path->assign(static_cast<std::size_t>(needed), '\0');
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, buffer.data(), size, path->data(), needed,
                          nullptr, nullptr);
      return true;
    }
    buffer.resize(length);  // the size needed, the NUL included
  }
  return false;
}

std::string NativePath(std::string_view path, std::string_view reported) {
  // A path that begins with the reported current directory followed by "\" names a file of the
  // current folder, and becomes that file's name relative to it: the reported name may have lost
  // characters to the code page.
  std::string_view own = path;
  const std::size_t prefix = reported.size();
  if (prefix > 0 && path.size() > prefix && path[prefix] == '\\' &&
      path.substr(0, prefix) == reported) {
    own = path.substr(prefix + 1);
    if (own.empty()) own = ".";
  }
  // The rest is the game's text in the ANSI code page; the store takes UTF-8.
  if (own.empty()) return std::string();
  const int size = static_cast<int>(own.size());
  const int wide_length = MultiByteToWideChar(CP_ACP, 0, own.data(), size, nullptr, 0);
  if (wide_length <= 0) return std::string();
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, own.data(), size, wide.data(), wide_length);
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string ShownPath(std::string_view name) {
  // The folder as the ANSI code page spells it, which is the game's text.
  std::string folder;
  if (!CurrentDirectory(&folder)) folder = ".";
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder + std::string(name);
}

}  // namespace win::system
