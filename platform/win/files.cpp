// File attributes and raw file reads.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/winapi.h"

namespace {

// Where Samba and Wine keep the DOS attributes of a file on Linux file systems.
constexpr const char* kDosAttributes = "user.DOSATTRIB";
// The attributes that have a meaning to store; the others (directory, normal) follow the file.
constexpr DWORD kStoredAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | 0x4 /* system */ | FILE_ATTRIBUTE_ARCHIVE;

}  // namespace

BOOL SetFileAttributesA(LPCSTR file_name, DWORD attributes) {
  if (file_name == nullptr) return kFalse;
  const std::string path = win::NativePath(file_name);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return kFalse;
  const DWORD stored = attributes & kStoredAttributes;
  if (stored == 0) {
    if (removexattr(path.c_str(), kDosAttributes) == 0 || errno == ENODATA) return kTrue;
    return kFalse;
  }
  char text[16];
  const int length = std::snprintf(text, sizeof text, "0x%x", stored);
  return setxattr(path.c_str(), kDosAttributes, text, static_cast<std::size_t>(length), 0) == 0
             ? kTrue
             : kFalse;
}

DWORD GetFileAttributesA(LPCSTR file_name) {
  if (file_name == nullptr) return INVALID_FILE_ATTRIBUTES;
  const std::string path = win::NativePath(file_name);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return INVALID_FILE_ATTRIBUTES;
  DWORD attributes = 0;
  char text[32] = {};
  const ssize_t length = getxattr(path.c_str(), kDosAttributes, text, sizeof text - 1);
  if (length > 0) {
    text[length] = '\0';
    attributes = static_cast<DWORD>(std::strtoul(text, nullptr, 16)) & kStoredAttributes;
  }
  if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

HFILE _lopen(LPCSTR path, int mode) {
  if (path == nullptr || mode != OF_READ) return HFILE_ERROR;
  // Regular files only, and never waiting: a pipe or a device of the picture's name would block
  // the open or the reads for ever.
  const int fd = open(win::NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return HFILE_ERROR;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return HFILE_ERROR;
  }
  return fd;
}

UINT _lread(HFILE file, LPVOID buffer, UINT count) {
  auto* bytes = static_cast<char*>(buffer);
  UINT total = 0;
  while (total < count) {
    const ssize_t got = read(file, bytes + total, count - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      return static_cast<UINT>(HFILE_ERROR);
    }
    if (got == 0) break;
    total += static_cast<UINT>(got);
  }
  return total;
}

HFILE _lclose(HFILE file) {
  return close(file) == 0 ? 0 : HFILE_ERROR;
}
