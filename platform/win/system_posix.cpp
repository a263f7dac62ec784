// The file services behind the layer's Windows calls on Linux: POSIX calls, and the DOS
// attributes kept in an extended attribute.

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win/system.h"

namespace win::system {
namespace {

constexpr std::uint32_t kReadOnly = 0x1;
constexpr std::uint32_t kHidden = 0x2;
constexpr std::uint32_t kSystem = 0x4;
constexpr std::uint32_t kDirectory = 0x10;
constexpr std::uint32_t kArchive = 0x20;
constexpr std::uint32_t kNormal = 0x80;
constexpr std::uint32_t kInvalid = 0xFFFFFFFF;

// Where Samba and Wine keep the DOS attributes of a file on Linux file systems.
constexpr const char* kDosAttributes = "user.DOSATTRIB";
// The attributes that have a meaning to store; the others (directory, normal) follow the file.
constexpr std::uint32_t kStoredAttributes = kReadOnly | kHidden | kSystem | kArchive;

}  // namespace

bool CurrentDirectory(std::string* path) {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
    buffer.resize(buffer.size() * 2);
  }
  path->assign(buffer.data(), std::strlen(buffer.data()));
  return true;
}

std::string NativePath(std::string_view path, std::string_view reported) {
  std::string native(path);
  // A path that begins with the reported current directory followed by "\" keeps that
  // directory as it is, backslashes in its name included: only what the game wrote after it is
  // in Windows' syntax, where every "\" separates. Any other path is the game's own writing
  // throughout.
  std::size_t own = 0;
  const std::size_t prefix = reported.size();
  if (prefix > 0 && native.size() > prefix && native[prefix] == '\\' &&
      native.compare(0, prefix, reported) == 0) {
    own = prefix;
  }
  for (std::size_t i = own; i < native.size(); ++i) {
    if (native[i] == '\\') native[i] = '/';
  }
  return native;
}

std::uint32_t ReadAttributes(const std::string& native_path) {
  struct stat info {};
  if (stat(native_path.c_str(), &info) != 0) return kInvalid;
  std::uint32_t attributes = 0;
  char text[32] = {};
  const ssize_t length = getxattr(native_path.c_str(), kDosAttributes, text, sizeof text - 1);
  if (length > 0) {
    text[length] = '\0';
    attributes = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 16)) & kStoredAttributes;
  }
  if (S_ISDIR(info.st_mode)) attributes |= kDirectory;
  return attributes == 0 ? kNormal : attributes;
}

bool WriteAttributes(const std::string& native_path, std::uint32_t attributes) {
  struct stat info {};
  if (stat(native_path.c_str(), &info) != 0) return false;
  const std::uint32_t stored = attributes & kStoredAttributes;
  if (stored == 0) {
    return removexattr(native_path.c_str(), kDosAttributes) == 0 || errno == ENODATA;
  }
  char text[16];
  const int length = std::snprintf(text, sizeof text, "0x%x", stored);
  return setxattr(native_path.c_str(), kDosAttributes, text, static_cast<std::size_t>(length), 0) ==
         0;
}

}  // namespace win::system
