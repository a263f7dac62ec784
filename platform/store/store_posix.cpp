// The game's data files on POSIX file systems (Linux, and the browser's emulation of one).
//
// Every name is looked up relative to a folder descriptor (the current folder's, or one opened on
// the way through a link) with the *at calls, so that no path is ever longer than the names in it,
// and a file of the list is only ever opened as itself, never through a link it did not check.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if !defined(__EMSCRIPTEN__)
#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "platform/store/names.h"
#include "platform/store/report.h"
#include "platform/store/store.h"
#if defined(__EMSCRIPTEN__)
#include "platform/store/store_web.h"
#endif

namespace store {
namespace {

std::string Reason(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// The kind of trouble a system error stands for.
Trouble TroubleOf(int error) {
  switch (error) {
    case EWOULDBLOCK:
    case ETXTBSY:
      return Trouble::kInUse;
    case EMFILE:
    case ENFILE:
      return Trouble::kTooManyFiles;
    case ENOSPC:
    case EDQUOT:
      return Trouble::kNoRoom;
    case EFBIG:
      return Trouble::kTooLarge;
    case EACCES:
    case EPERM:
    case EROFS:
      return Trouble::kDenied;
    default:
      return Trouble::kOther;
  }
}

using store::Fail;

// A failure of the system call that set error: what was being done, and the system's words.
bool Fail(Report* report, const char* what, int error) {
  return Fail(report, Reason(what, error), TroubleOf(error));
}

// A write beyond the process's limit of a file's size (ulimit -f) raises SIGXFSZ, which ends the
// process unless it is caught or ignored. Ignored, the write fails with EFBIG, as one on a full
// disk fails with ENOSPC: the save fails, and the old file stays. A handler someone else set is
// left alone.
void IgnoreFileSizeSignal() {
#if defined(SIGXFSZ)
  static const bool ignored = [] {
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) != 0) return false;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return false;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    return sigaction(SIGXFSZ, &ignore, nullptr) == 0;
  }();
  (void)ignored;
#endif
}

// From the process's start: the list is written while the statics are made, and a line on
// standard error that goes to a file meets the limit as well.
struct FileSizeSignalIgnored {
  FileSizeSignalIgnored() { IgnoreFileSizeSignal(); }
};
[[gnu::init_priority(101)]] const FileSizeSignalIgnored kFileSizeSignalIgnored;

// Whether this process may write a file of size bytes: its limit of a file's size (ulimit -f)
// allows it.
bool WithinSizeLimit(std::size_t size) {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  return static_cast<rlim_t>(size) <= limit.rlim_cur;
}

constexpr const char* kUntrustedReason =
    "it is another user's symbolic link, which is not followed";

// A folder that names are looked up in: the current folder, or one opened on the way to a file.
class Folder {
 public:
  Folder() = default;
  explicit Folder(int fd) : fd_(fd) {}
  Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, AT_FDCWD)) {}
  Folder& operator=(Folder&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, AT_FDCWD);
    }
    return *this;
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() { Close(); }

  int fd() const { return fd_; }

 private:
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = AT_FDCWD;
  }

  int fd_ = AT_FDCWD;
};

// A descriptor that stands for a folder to look names up in. On Linux it needs no right to list
// the folder, only to pass through it, as a path would.
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Whether a symbolic link of this owner is followed to a file the game writes: the user's own,
// and root's, which every user has to trust anyway.
bool TrustedOwner(uid_t owner) {
  return owner == geteuid() || owner == 0;
}

// Where a name leads: the folder that holds the file (or would hold it) and the file's own name
// in it.
struct Place {
  Folder folder;
  std::string leaf;
  std::string path;  // the way there, for messages: the name, or the last link's target
  int error = 0;     // why the folder could not be opened
};

enum class Resolved { kFound, kUntrusted, kLoop, kNoFolder };

// Splits a path into its folder part (empty for a bare name) and its last name.
void Split(const std::string& path, std::string* folder, std::string* leaf) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder->clear();
    *leaf = path;
    return;
  }
  *folder = slash == 0 ? "/" : path.substr(0, slash);
  *leaf = path.substr(slash + 1);
}

// The folder part of path with its "/", for putting another name in front of: "" for a bare name.
std::string FolderPrefix(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// What the link leaf in folder (info is its own status) says. Its size is taken as a hint only:
// some systems (the browser's emulation) give a longer text than the size they report.
bool ReadLink(const Folder& folder, const std::string& leaf, const struct stat& info,
              std::string* target) {
  std::size_t size = static_cast<std::size_t>(info.st_size > 255 ? info.st_size : 255) + 1;
  for (; size <= (std::size_t{1} << 16); size *= 2) {
    target->assign(size, '\0');
    const ssize_t length = readlinkat(folder.fd(), leaf.c_str(), target->data(), target->size());
    if (length <= 0) return false;
    if (static_cast<std::size_t>(length) < size) {
      target->resize(static_cast<std::size_t>(length));
      return true;
    }
  }
  return false;
}

// Follows name to the file it finally names: through every symbolic link (kAny), or only through
// those of trusted owners (kTrusted). kFound also when there is no such file: then the place is
// where it would be. A link is read and its target looked up from the link's own folder, one link
// at a time, so that each one is checked before it is followed.
Resolved Resolve(const std::string& name, Links links, Place* place) {
  std::string folder_part;
  std::string leaf;
  Split(name, &folder_part, &leaf);
  Folder folder;
  if (!folder_part.empty()) {
    const int fd = openat(AT_FDCWD, folder_part.c_str(), kFolderFlags);
    if (fd < 0) {
      place->error = errno;
      return Resolved::kNoFolder;
    }
    folder = Folder(fd);
  }
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (fstatat(folder.fd(), leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(info.st_mode)) {
      place->folder = std::move(folder);
      place->leaf = std::move(leaf);
      place->path = std::move(path);
      return Resolved::kFound;
    }
    if (links == Links::kTrusted && !TrustedOwner(info.st_uid)) return Resolved::kUntrusted;
    std::string target;
    if (!ReadLink(folder, leaf, info, &target)) return Resolved::kLoop;
    std::string target_folder;
    Split(target, &target_folder, &leaf);
    if (!target_folder.empty()) {
      const int fd = openat(folder.fd(), target_folder.c_str(), kFolderFlags);
      if (fd < 0) {
        place->error = errno;
        return Resolved::kNoFolder;
      }
      folder = Folder(fd);
    }
    path = target[0] == '/' ? target : FolderPrefix(path) + target;
  }
  return Resolved::kLoop;
}

// Opens the file that name leads to with flags (which must not create it). With kTrusted the file
// is opened as itself, never through a link: a link that appears meanwhile is looked at again.
// Returns -1 with errno set when it cannot; *untrusted tells when another user's link stopped it.
int OpenFile(const std::string& name, Links links, int flags, bool* untrusted) {
  *untrusted = false;
  if (links == Links::kAny) return openat(AT_FDCWD, name.c_str(), flags);
  for (int attempt = 0; attempt < 4; ++attempt) {
    Place place;
    switch (Resolve(name, links, &place)) {
      case Resolved::kFound:
        break;
      case Resolved::kUntrusted:
        *untrusted = true;
        errno = EACCES;
        return -1;
      case Resolved::kLoop:
        errno = ELOOP;
        return -1;
      case Resolved::kNoFolder:
        errno = place.error;
        return -1;
    }
    const int fd = openat(place.folder.fd(), place.leaf.c_str(), flags | O_NOFOLLOW);
    if (fd >= 0 || errno != ELOOP) return fd;
  }
  errno = ELOOP;
  return -1;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether this process may write the file, by its effective rights as an open would check them.
bool MayWrite(const Place& place) {
#if defined(__EMSCRIPTEN__)
  constexpr int kFlags = 0;  // one user only: the real and the effective one are the same
#else
  constexpr int kFlags = AT_EACCESS;
#endif
  return faccessat(place.folder.fd(), place.leaf.c_str(), W_OK, kFlags) == 0;
}

// An exclusive lock on an open file without waiting. True when it is this process's now; false
// when another holds it or the system keeps no locks (errno tells).
bool TryLock(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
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

// The permission bits a new file gets from this process: 0666 less the file mode mask, yet
// always readable and writable by its owner, who must read it back. (The browser's emulation
// reports a mask of 0777.)
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return (0666 & ~mask) | S_IRUSR | S_IWUSR;
}

// Gives a new file the owner, group and permission bits of the one it stands in for, as far as
// the system permits. The owner first: changing it may clear permission bits that are then set
// again.
void TakeOwnerAndMode(int fd, const struct stat& old, mode_t mode) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    [[maybe_unused]] const int ignored = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
  fchmod(fd, mode);
}

// Gives the new file fd everything that decides who may use the file place names (old is its
// status): its owner and group, its permission bits and its access control list, which may let
// further users and groups in (the permission bits' group part is then the list's mask, not the
// group's own rights). False when the new file could not take over all of it: a user may give a
// file of their own to no other user, nor to a group they are not in.
bool TakeOver(int fd, const Place& place, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    [[maybe_unused]] const int ignored = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
#if defined(__EMSCRIPTEN__)
  // One user, no access control lists: the permission bits are all there is.
  (void)place;
  return fchmod(fd, old.st_mode & 0777) == 0;
#else
  struct stat now {};
  if (fstat(fd, &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid) return false;
  // The access control list is read through the file itself, opened for reading, or else for
  // writing (this process may write it, or it would not be replaced).
  int source = openat(place.folder.fd(), place.leaf.c_str(),
                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (source < 0) {
    source = openat(place.folder.fd(), place.leaf.c_str(),
                    O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  }
  if (source < 0) return false;
  struct stat opened {};
  // The list, or the permission bits alone where the file system keeps no lists (then the file
  // has none either); libacl fails only when the file has a list the new file cannot take.
  const bool taken = fstat(source, &opened) == 0 && SameFile(opened, old) &&
                     perm_copy_fd(nullptr, source, nullptr, fd, nullptr) == 0;
  close(source);
  return taken;
#endif
}

// Makes what was written to the open file durable. In the browser the emulation's fsync would
// write the whole folder to IndexedDB and wait for it; the store does that itself once a save is
// complete (web::Changed).
int Sync(int fd) {
#if defined(__EMSCRIPTEN__)
  (void)fd;
  return 0;
#else
  return fsync(fd);
#endif
}

// Makes a rename or a new name in the folder durable too, so that it survives a power failure.
void SyncFolder(const Folder& folder) {
  const int fd = openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    Sync(fd);
    close(fd);
  }
}

// Renames from over to in folder, replacing the file there (exists: there is one). Returns 0, or
// -1 with errno set and both files as they were.
int RenameOver(const Folder& folder, const std::string& from, const std::string& to, bool exists) {
#if defined(__EMSCRIPTEN__)
  // The browser's emulation keeps a file that a rename replaced in its table of names: once its
  // successor is removed, it would come back, old contents and all. So the old file is moved
  // aside and removed by a name of its own. Nothing else runs in the page between these steps,
  // and IndexedDB learns of the save only once it is done.
  if (exists) {
    const std::string aside = names::Temporary(to);
    if (renameat(folder.fd(), to.c_str(), folder.fd(), aside.c_str()) != 0) return -1;
    if (renameat(folder.fd(), from.c_str(), folder.fd(), to.c_str()) != 0) {
      const int error = errno;
      renameat(folder.fd(), aside.c_str(), folder.fd(), to.c_str());
      errno = error;
      return -1;
    }
    unlinkat(folder.fd(), aside.c_str(), 0);
    return 0;
  }
#else
  (void)exists;
#endif
  return renameat(folder.fd(), from.c_str(), folder.fd(), to.c_str());
}

// Overwrites the file's contents where they are: for a folder that takes no new file, or a file
// that cannot be renamed over. The new contents are written over the old ones before the file is
// cut to their length, so that a full disk finds the room the old contents took.
bool WriteInPlace(const Place& place, std::string_view bytes, Report* report) {
  // What the limit of a file's size would cut short is not begun: the old contents stay whole.
  if (!WithinSizeLimit(bytes.size())) return Fail(report, "cannot write it", EFBIG);
  const int fd =
      openat(place.folder.fd(), place.leaf.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(report, "cannot open it for writing", errno);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Fail(report, "not a regular file");
  }
  const bool written = WriteAll(fd, bytes, 0) &&
                       ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && Sync(fd) == 0;
  const int error = errno;
  const bool closed = close(fd) == 0;
  if (!written) return Fail(report, "cannot write it", error);
  if (!closed) return Fail(report, "cannot write it", errno);
  return true;
}

// Copies all of the file's contents (old describes it) into a new file beside it named as keep
// says, made durable.
bool KeepCopy(const Place& place, const struct stat& old, KeepOld* keep, Report* report) {
  const int source =
      openat(place.folder.fd(), place.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (source < 0) return Fail(report, "cannot keep a copy of it", errno);
  std::string name;
  int copy = -1;
  for (int attempt = 1; attempt <= 100 && copy < 0; ++attempt) {
    name = names::Kept(place.leaf, keep->label, keep->seconds, attempt);
    copy = openat(place.folder.fd(), name.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (copy < 0 && errno != EEXIST) break;
  }
  if (copy < 0) {
    const int error = errno;
    close(source);
    return Fail(report, "cannot keep a copy of it", error);
  }
  // The player's to read, like the file itself.
  TakeOwnerAndMode(copy, old, (old.st_mode & 0777) | S_IRUSR | S_IWUSR);
  bool copied = true;
  off_t at = 0;
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(source, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      copied = false;
      break;
    }
    if (got == 0) break;
    if (!WriteAll(copy, std::string_view(chunk, static_cast<std::size_t>(got)), at)) {
      copied = false;
      break;
    }
    at += got;
  }
  copied = copied && Sync(copy) == 0;
  const int error = errno;
  copied = close(copy) == 0 && copied;
  close(source);
  if (!copied) {
    unlinkat(place.folder.fd(), name.c_str(), 0);
    return Fail(report, "cannot keep a copy of it", error);
  }
  SyncFolder(place.folder);
  keep->kept = FolderPrefix(place.path) + name;
  return true;
}

// Removes one leftover of an unfinished save when it is a regular file of this user that no save
// holds locked (a save keeps its new file locked until it has renamed it).
bool RemoveLeftover(const Folder& folder, const std::string& name) {
  struct stat seen {};
  if (fstatat(folder.fd(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(seen.st_mode) || seen.st_uid != geteuid()) {
    return false;
  }
  const int fd = openat(folder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened {};
  struct stat now {};
  const bool stale = fstat(fd, &opened) == 0 && SameFile(opened, seen) && TryLock(fd) &&
                     fstatat(folder.fd(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                     SameFile(now, seen);
  const bool removed = stale && unlinkat(folder.fd(), name.c_str(), 0) == 0;
  close(fd);
  return removed;
}

constexpr std::uint32_t kDirectory = 0x10;
constexpr std::uint32_t kNormal = 0x80;
constexpr std::uint32_t kInvalid = 0xFFFFFFFF;

#if !defined(__EMSCRIPTEN__)
// Where Samba and Wine keep the DOS attributes of a file on Linux file systems.
constexpr const char* kDosAttributes = "user.DOSATTRIB";
// The attributes that have a meaning to store (read-only, hidden, system, archive); the others
// (directory, normal) follow the file.
constexpr std::uint32_t kStoredAttributes = 0x1 | 0x2 | 0x4 | 0x20;
#endif

}  // namespace

Reader::Reader(const std::string& name, Links links) {
  // Non-blocking, so that opening a pipe never waits for a writer.
  bool untrusted = false;
  int fd = OpenFile(name, links, O_RDONLY | O_CLOEXEC | O_NONBLOCK, &untrusted);
#if defined(__EMSCRIPTEN__)
  // In the browser the page brings the default pictures and sound beside the game's folder,
  // which holds only the player's own.
  if (fd < 0 && errno == ENOENT) {
    const std::string standard = web::Standard(name);
    if (!standard.empty()) {
      fd = OpenFile(standard, Links::kAny, O_RDONLY | O_CLOEXEC | O_NONBLOCK, &untrusted);
    }
    if (fd < 0) errno = ENOENT;
  }
#endif
  if (fd < 0) {
    outcome_ = untrusted         ? Outcome::kUntrustedLink
               : errno == ENOENT ? Outcome::kMissing
                                 : Outcome::kUnreadable;
    if (outcome_ == Outcome::kUnreadable) trouble_ = TroubleOf(errno);
    return;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    outcome_ = Outcome::kUnreadable;
    trouble_ = Trouble::kOther;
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
#if defined(__EMSCRIPTEN__)
  // The browser's emulation locks nothing: the folder is held against the game's other tabs.
  folder_held_ = web::Hold(wait_ms);
  if (!folder_held_) {
    busy_ = true;
    return;
  }
#endif
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  // A few rounds at most: each one means another instance replaced the file meanwhile.
  for (int round = 0; round < 16; ++round) {
    Place place;
    if (Resolve(name, Links::kTrusted, &place) != Resolved::kFound) return;
    const int fd = openat(place.folder.fd(), place.leaf.c_str(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return;
    struct stat locked {};
    if (fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
      close(fd);
      return;
    }
    bool got = false;
    for (;;) {
      if (TryLock(fd)) {
        got = true;
        break;
      }
      if (errno != EWOULDBLOCK) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        busy_ = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!got) {
      close(fd);
      return;
    }
    // The holder before may have replaced the file by a new one: then that one is locked.
    struct stat now {};
    if (fstatat(place.folder.fd(), place.leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(now, locked)) {
      handle_ = fd;
      return;
    }
    close(fd);
  }
}

Lock::~Lock() {
  if (handle_ >= 0) close(static_cast<int>(handle_));  // closing releases the lock
#if defined(__EMSCRIPTEN__)
  if (folder_held_) web::Release();
#endif
}

namespace {
bool ReplaceFile(const std::string& name, std::string_view bytes, Report* report, KeepOld* keep);
}  // namespace

bool Replace(const std::string& name, std::string_view bytes, std::string* why, KeepOld* keep,
             Trouble* trouble) {
  IgnoreFileSizeSignal();
  Report report;
  const bool replaced = ReplaceFile(name, bytes, &report, keep);
#if defined(__EMSCRIPTEN__)
  // Whatever it wrote (the new contents, a copy of the old ones) goes to the browser's storage,
  // unless another tab stored the file meanwhile: then the folder holds the other's.
  if (!web::Changed(name) && replaced) {
    if (why != nullptr) *why = "another tab of the game saved it meanwhile";
    return false;
  }
#endif
  if (why != nullptr) *why = replaced ? std::string() : report.why;
  if (trouble != nullptr) *trouble = replaced ? Trouble::kNone : report.trouble;
  return replaced;
}

namespace {

bool ReplaceFile(const std::string& name, std::string_view bytes, Report* report, KeepOld* keep) {
  Place place;
  switch (Resolve(name, Links::kTrusted, &place)) {
    case Resolved::kFound:
      break;
    case Resolved::kUntrusted:
      return Fail(report, kUntrustedReason, Trouble::kDenied);
    case Resolved::kLoop:
      return Fail(report, "its symbolic links lead nowhere");
    case Resolved::kNoFolder:
      return Fail(report, "cannot create it", place.error);
  }
  struct stat old {};
  const bool exists =
      fstatat(place.folder.fd(), place.leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    if (!S_ISREG(old.st_mode)) return Fail(report, "not a regular file");
    // What this process could not overwrite is not replaced behind its owner's back either.
    if (!MayWrite(place)) return Fail(report, "cannot write it", errno);
    if (keep != nullptr && !KeepCopy(place, old, keep, report)) return false;
    // A file of several names (hard links) keeps them all only when it is written in place.
    if (old.st_nlink > 1) return WriteInPlace(place, bytes, report);
  }

  // The new file is created exclusively: never through a link, never a file that exists.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = names::Temporary(place.leaf);
    fd = openat(place.folder.fd(), temporary.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error = errno;
    if (!exists) return Fail(report, "cannot create it", error);
    return WriteInPlace(place, bytes, report);
  }
  // Locked until it has its final name, so that a game starting meanwhile never takes it for the
  // leftover of a save that did not finish.
  TryLock(fd);
  if (exists && !TakeOver(fd, place, old)) {
    // Another user's file, or a group or list of rights that this user cannot give a file of
    // their own: a new file would take the others' rights away. The file is written where it
    // is, as its owner set it up (the caller holds the file's lock while it saves).
    unlinkat(place.folder.fd(), temporary.c_str(), 0);
    close(fd);
    return WriteInPlace(place, bytes, report);
  }
  if (!exists) fchmod(fd, NewFileMode());
  const bool written = WriteAll(fd, bytes, 0) && Sync(fd) == 0;
  if (!written) {
    const int error = errno;
    unlinkat(place.folder.fd(), temporary.c_str(), 0);
    close(fd);
    return Fail(report, "cannot write it", error);
  }
  if (RenameOver(place.folder, temporary, place.leaf, exists) != 0) {
    const int error = errno;
    unlinkat(place.folder.fd(), temporary.c_str(), 0);
    close(fd);
    if (!exists) return Fail(report, "cannot create it", error);
    return WriteInPlace(place, bytes, report);
  }
  close(fd);
  SyncFolder(place.folder);
  return true;
}

}  // namespace

std::vector<std::string> RemoveLeftovers(const std::string& name) {
  std::vector<std::string> removed;
  Place place;
  if (Resolve(name, Links::kTrusted, &place) != Resolved::kFound) return removed;
  const int listing = openat(place.folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return removed;
  DIR* folder = fdopendir(listing);
  if (folder == nullptr) {
    close(listing);
    return removed;
  }
  std::vector<std::string> candidates;
  while (const dirent* entry = readdir(folder)) {
    if (names::IsTemporary(entry->d_name, place.leaf)) candidates.emplace_back(entry->d_name);
  }
  closedir(folder);
  for (const std::string& candidate : candidates) {
    if (RemoveLeftover(place.folder, candidate)) {
      removed.push_back(FolderPrefix(place.path) + candidate);
    }
  }
#if defined(__EMSCRIPTEN__)
  if (!removed.empty()) web::Changed();
#endif
  return removed;
}

std::uint32_t ReadAttributes(const std::string& name) {
  struct stat info {};
  if (fstatat(AT_FDCWD, name.c_str(), &info, 0) != 0) return kInvalid;
  std::uint32_t attributes = 0;
#if !defined(__EMSCRIPTEN__)
  char text[32] = {};
  const ssize_t length = getxattr(name.c_str(), kDosAttributes, text, sizeof text - 1);
  if (length > 0) {
    text[length] = '\0';
    attributes = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 16)) & kStoredAttributes;
  }
#endif
  if (S_ISDIR(info.st_mode)) attributes |= kDirectory;
  return attributes == 0 ? kNormal : attributes;
}

bool WriteAttributes(const std::string& name, std::uint32_t attributes) {
#if defined(__EMSCRIPTEN__)
  // No extended attributes here: a file simply has no marks.
  (void)name;
  (void)attributes;
  return false;
#else
  // Only regular files and folders are opened for their marks: opening a device may do
  // something of its own.
  Place place;
  if (Resolve(name, Links::kTrusted, &place) != Resolved::kFound) return false;
  struct stat info {};
  if (fstatat(place.folder.fd(), place.leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
    return false;
  }
  const int fd =
      openat(place.folder.fd(), place.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened {};
  bool done = fstat(fd, &opened) == 0 && SameFile(opened, info);
  const std::uint32_t stored = attributes & kStoredAttributes;
  if (done && stored == 0) {
    done = fremovexattr(fd, kDosAttributes) == 0 || errno == ENODATA;
  } else if (done) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "0x%x", stored);
    done = fsetxattr(fd, kDosAttributes, text, static_cast<std::size_t>(length), 0) == 0;
  }
  close(fd);
  return done;
#endif
}

}  // namespace store
