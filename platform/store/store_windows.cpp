// The game's data files on Windows file systems.

#include <windows.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/store/store.h"

namespace store {
namespace {

// The whole file is never locked: Windows locks are mandatory, and a lock over the contents
// would keep this very process from reading and writing the file through its other handles.
// Two games lock the same single byte far beyond the end of any list instead.
constexpr DWORD kLockOffsetHigh = 0x40000000;
constexpr DWORD kLockOffsetLow = 0;

// Every handle lets the others read, write, rename and delete the file, as POSIX files do: a
// game that holds the lock must still be able to replace the file.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attributes a replacement takes over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

HANDLE AsHandle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

std::intptr_t FromHandle(HANDLE handle) {
  return reinterpret_cast<std::intptr_t>(handle);
}

// The system's own words for an error, without the line break and full stop at their end.
std::string ErrorText(DWORD error) {
  char text[256] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, text, sizeof text, nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == '.' || message.back() == ' ')) {
    message.pop_back();
  }
  if (message.empty()) message = "error " + std::to_string(error);
  return message;
}

std::string Reason(const char* what, DWORD error) {
  return std::string(what) + ": " + ErrorText(error);
}

bool Fail(std::string* why, std::string reason) {
  if (why != nullptr) *why = std::move(reason);
  return false;
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

// What the file system tells of an open file that the store needs: whether it is a folder, how
// many names it has, its attributes. Asked for through the handle's standard and basic
// information, which (unlike GetFileInformationByHandle) needs no query of the volume: Wine
// answers that one through its mount manager, many times slower, and pictures are opened often.
struct FileFacts {
  DWORD links = 0;
  DWORD attributes = 0;
};

// Whether the open handle is a plain file on a disk: not a folder, a pipe, a console or another
// device.
bool IsRegularFile(HANDLE file, FileFacts* facts = nullptr) {
  if (GetFileType(file) != FILE_TYPE_DISK) return false;
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) ||
      standard.Directory) {
    return false;
  }
  if (facts != nullptr) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) return false;
    facts->links = standard.NumberOfLinks;
    facts->attributes = basic.FileAttributes;
  }
  return true;
}

// The file's identity (volume and index), to tell whether a name still names the file a handle
// holds.
bool Identity(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  return GetFileInformationByHandle(file, info) != 0;
}

// Opens an existing file through symbolic links. Opening never waits: a pipe whose every
// instance is busy fails at once, and the caller rejects whatever is not a disk file.
HANDLE OpenExisting(const std::string& name, DWORD access) {
  return CreateFileA(name.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const std::size_t left = bytes.size() - written;
    const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD done = 0;
    if (!WriteFile(file, bytes.data() + written, chunk, &done, nullptr)) return false;
    if (done == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    written += done;
  }
  return true;
}

// A name beside target that no one can guess, for the new contents.
std::string UnpredictableNameBeside(const std::string& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device device;
  std::string name = target + ".";
  for (int i = 0; i < 8; ++i)
    name += kLetters[device() % (sizeof kLetters - 1)];
  return name;
}

// The path that name finally leads to through symbolic links, for a file that exists: the
// replacement goes beside the file itself and the links stay. Name itself when the system does
// not tell.
std::string FinalTarget(HANDLE file, const std::string& name) {
  std::string path(MAX_PATH, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = GetFinalPathNameByHandleA(
        file, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return name;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
  return name;
}

// Overwrites the file's contents where they are: for a folder that takes no new file, a file
// that cannot be renamed over, or a file of several names. The new contents are written over
// the old ones before the file is cut to their length, so that a full disk finds the room the
// old contents took.
bool WriteInPlace(const std::string& target, std::string_view bytes, std::string* why) {
  const HANDLE file = OpenExisting(target, GENERIC_WRITE);
  if (file == INVALID_HANDLE_VALUE)
    return Fail(why, Reason("cannot open it for writing", GetLastError()));
  if (!IsRegularFile(file)) {
    CloseHandle(file);
    return Fail(why, "not a regular file");
  }
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(bytes.size());
  const bool written = WriteAll(file, bytes) && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
                       SetEndOfFile(file) && FlushFileBuffers(file);
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!written) return Fail(why, Reason("cannot write it", error));
  return true;
}

}  // namespace

Reader::Reader(const std::string& name) {
  const HANDLE file = OpenExisting(name, GENERIC_READ);
  if (file == INVALID_HANDLE_VALUE) {
    outcome_ = IsMissing(GetLastError()) ? Outcome::kMissing : Outcome::kUnreadable;
    return;
  }
  if (!IsRegularFile(file)) {
    CloseHandle(file);
    outcome_ = Outcome::kUnreadable;
    return;
  }
  handle_ = FromHandle(file);
  outcome_ = Outcome::kOpened;
}

Reader::~Reader() {
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
}

long Reader::Read(void* buffer, std::size_t size) {
  if (handle_ == -1) return -1;
  const DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(AsHandle(handle_), buffer, wanted, &got, nullptr)) return -1;
  return static_cast<long>(got);
}

Lock::Lock(const std::string& name, int wait_ms) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(wait_ms > 0 ? wait_ms : 0);
  // A few rounds at most: each one means another instance replaced the file meanwhile.
  for (int round = 0; round < 16; ++round) {
    const HANDLE file = OpenExisting(name, GENERIC_READ);
    if (file == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION locked{};
    if (!IsRegularFile(file) || !Identity(file, &locked)) {
      CloseHandle(file);
      return;
    }
    bool got = false;
    for (;;) {
      OVERLAPPED at{};
      at.Offset = kLockOffsetLow;
      at.OffsetHigh = kLockOffsetHigh;
      if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        got = true;
        break;
      }
      const DWORD error = GetLastError();
      if ((error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) ||
          GetTickCount64() >= deadline) {
        break;
      }
      ::Sleep(10);
    }
    if (!got) {
      CloseHandle(file);
      return;
    }
    // The holder before may have replaced the file by a new one: then that one is locked.
    const HANDLE now = OpenExisting(name, 0);
    BY_HANDLE_FILE_INFORMATION current{};
    const bool same =
        now != INVALID_HANDLE_VALUE && Identity(now, &current) && SameFile(current, locked);
    if (now != INVALID_HANDLE_VALUE) CloseHandle(now);
    if (same) {
      handle_ = FromHandle(file);
      return;
    }
    CloseHandle(file);  // closing releases the lock
  }
}

Lock::~Lock() {
  if (handle_ != -1) CloseHandle(AsHandle(handle_));  // closing releases the lock
}

bool Replace(const std::string& name, std::string_view bytes, std::string* why) {
  std::string target = name;
  bool exists = false;
  DWORD kept = 0;
  FileFacts old;
  const HANDLE existing = OpenExisting(name, 0);
  if (existing != INVALID_HANDLE_VALUE) {
    exists = true;
    const bool regular = IsRegularFile(existing, &old);
    if (regular) target = FinalTarget(existing, name);
    CloseHandle(existing);
    if (!regular) return Fail(why, "not a regular file");
    kept = old.attributes & kKeptAttributes;
  } else if (!IsMissing(GetLastError())) {
    return Fail(why, Reason("cannot open it", GetLastError()));
  }
  if (exists) {
    // What this process could not overwrite (a read-only file, a file it has no right to) is
    // not replaced behind its owner's back either. The read-only mark is asked for on its own:
    // an administrator's process (or one under Wine as root) might open the file for writing.
    if ((old.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return Fail(why, Reason("cannot write it", ERROR_ACCESS_DENIED));
    }
    const HANDLE probe = OpenExisting(target, GENERIC_WRITE);
    if (probe == INVALID_HANDLE_VALUE) return Fail(why, Reason("cannot write it", GetLastError()));
    CloseHandle(probe);
    // A file of several names (hard links) keeps them all only when it is written in place.
    if (old.links > 1) return WriteInPlace(target, bytes, why);
  }

  // The new file is created exclusively: never through a link, never a file that exists.
  std::string temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD create_error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 16 && create_error == ERROR_FILE_EXISTS; ++attempt) {
    temporary = UnpredictableNameBeside(target);
    file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, nullptr);
    create_error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  }
  if (file == INVALID_HANDLE_VALUE) {
    if (!exists) return Fail(why, Reason("cannot create it", create_error));
    return WriteInPlace(target, bytes, why);
  }
  const bool written = WriteAll(file, bytes) && FlushFileBuffers(file);
  const DWORD write_error = GetLastError();
  CloseHandle(file);
  if (!written) {
    DeleteFileA(temporary.c_str());
    return Fail(why, Reason("cannot write it", write_error));
  }
  if (!MoveFileExA(temporary.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileA(temporary.c_str());
    if (!exists) return Fail(why, Reason("cannot create it", error));
    return WriteInPlace(target, bytes, why);
  }
  return true;
}

}  // namespace store
