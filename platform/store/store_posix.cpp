// The game's data files on POSIX file systems (Linux).

#include "platform/store/store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace store {
namespace {

std::string Reason(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

bool Fail(std::string* why, std::string reason) {
  if (why != nullptr) *why = std::move(reason);
  return false;
}

// The folder that holds path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The path that name finally leads to through symbolic links: name itself when it is no link,
// the last link's target when that does not exist. False for a loop or a link that cannot be
// read.
bool FinalTarget(const std::string& name, std::string* target) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *target = path;
      return true;
    }
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) return false;
    link.resize(static_cast<std::size_t>(length));
    if (link[0] == '/' || path.find('/') == std::string::npos) {
      path = link;
    } else {
      path = FolderOf(path) + "/" + link;
    }
  }
  return false;
}

bool WriteAll(int fd, std::string_view bytes, off_t at) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = pwrite(fd, bytes.data() + written, bytes.size() - written,
                             at + static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// The permission bits a new file gets from this process: 0666 less the file mode mask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Makes the rename durable too, so that the new contents survive a power failure.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// Overwrites the file's contents where they are: for a folder that takes no new file, or a file
// that cannot be renamed over. The new contents are written over the old ones before the file is
// cut to their length, so that a full disk finds the room the old contents took.
bool WriteInPlace(const std::string& target, std::string_view bytes, std::string* why) {
  const int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(why, Reason("cannot open it for writing", errno));
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Fail(why, "not a regular file");
  }
  const bool written = WriteAll(fd, bytes, 0) &&
                       ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0;
  const int error = errno;
  const bool closed = close(fd) == 0;
  if (!written) return Fail(why, Reason("cannot write it", error));
  if (!closed) return Fail(why, Reason("cannot write it", errno));
  return true;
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

Lock::Lock(const std::string& name, int wait_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  // A few rounds at most: each one means another instance replaced the file meanwhile.
  for (int round = 0; round < 16; ++round) {
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat locked {};
    if (fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
      close(fd);
      return;
    }
    bool got = false;
    for (;;) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        got = true;
        break;
      }
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!got) {
      close(fd);
      return;
    }
    // The holder before may have replaced the file by a new one: then that one is locked.
    struct stat now {};
    if (stat(name.c_str(), &now) == 0 && now.st_dev == locked.st_dev &&
        now.st_ino == locked.st_ino) {
      handle_ = fd;
      return;
    }
    close(fd);
  }
}

Lock::~Lock() {
  if (handle_ >= 0) close(static_cast<int>(handle_));  // closing releases the lock
}

bool Replace(const std::string& name, std::string_view bytes, std::string* why) {
  std::string target;
  if (!FinalTarget(name, &target)) return Fail(why, "its symbolic links lead nowhere");
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists) {
    if (!S_ISREG(old.st_mode)) return Fail(why, "not a regular file");
    // What this process could not overwrite is not replaced behind its owner's back either.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      return Fail(why, Reason("cannot write it", errno));
    }
    // A file of several names (hard links) keeps them all only when it is written in place.
    if (old.st_nlink > 1) return WriteInPlace(target, bytes, why);
  }

  const std::string folder = FolderOf(target);
  std::string temporary = target + ".XXXXXX";
  // mkostemp creates the file exclusively: never through a link, never a file that exists.
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (!exists) return Fail(why, Reason("cannot create it", error));
    return WriteInPlace(target, bytes, why);
  }
  if (exists) {
    // The owner first: changing it may clear permission bits that are then set again.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
      [[maybe_unused]] const int ignored = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    fchmod(fd, old.st_mode & 0777);
  } else {
    fchmod(fd, NewFileMode());
  }
  const bool written = WriteAll(fd, bytes, 0) && fsync(fd) == 0;
  const int write_error = errno;
  const bool closed = close(fd) == 0;
  if (!written || !closed) {
    const int error = !written ? write_error : errno;
    unlink(temporary.c_str());
    return Fail(why, Reason("cannot write it", error));
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    if (!exists) return Fail(why, Reason("cannot create it", error));
    return WriteInPlace(target, bytes, why);
  }
  SyncFolder(folder);
  return true;
}

}  // namespace store
