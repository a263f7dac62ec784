// The game's data files on POSIX file systems.

#include "platform/store/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace store {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// The folder that holds path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

Reader::Reader(const std::string& name) {
  // Non-blocking, so that opening a pipe never waits for a writer.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    outcome_ = errno == ENOENT ? Outcome::kMissing : Outcome::kUnreadable;
    return;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    outcome_ = Outcome::kUnreadable;
    return;
  }
  handle_ = fd;
  outcome_ = Outcome::kOpened;
}

Reader::~Reader() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

long Reader::Read(void* buffer, std::size_t size) {
  if (handle_ < 0) return -1;
  ssize_t got = 0;
  do {
    got = read(static_cast<int>(handle_), buffer, size);
  } while (got < 0 && errno == EINTR);
  return static_cast<long>(got);
}

bool Replace(const std::string& name, std::string_view bytes) {
  const std::string& path = name;
  const std::string temporary = path + ".tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  // The rename itself is made durable too, so that the new contents survive a power failure.
  const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

}  // namespace store
