// The game's data files on Windows file systems. Names come as UTF-8 and every call is the
// system's wide-character one, so that a folder of any name works (the ANSI calls would turn a
// character outside the code page into "?" and miss the folder).

#include <windows.h>

#include <aclapi.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/store/names.h"
#include "platform/store/report.h"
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

// A name in the system's wide form. Text that is no UTF-8 gives the empty name, which names no
// file.
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty() || utf8.size() > (1u << 20)) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
  if (wide.find(L'\0') != std::wstring::npos) return std::wstring();
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

// The system's own words for an error, without the line break and full stop at their end.
std::string ErrorText(DWORD error) {
  wchar_t text[256] = {};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, text, 256, nullptr);
  std::string message = Utf8(std::wstring(text, length));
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

// The kind of trouble a system error stands for.
Trouble TroubleOf(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return Trouble::kInUse;
    case ERROR_TOO_MANY_OPEN_FILES:
      return Trouble::kTooManyFiles;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Trouble::kNoRoom;
    case ERROR_FILE_TOO_LARGE:
      return Trouble::kTooLarge;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return Trouble::kDenied;
    default:
      return Trouble::kOther;
  }
}

using store::Fail;

// A failure of the system call that left error: what was being done, and the system's words.
bool Fail(Report* report, const char* what, DWORD error) {
  return Fail(report, Reason(what, error), TroubleOf(error));
}

// Whether another program keeps the file open to no one else (or has locked its contents): that
// passes once it lets go, as a lock does.
bool HeldElsewhere(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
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

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// Opens an existing file through symbolic links. Opening never waits: a pipe whose every
// instance is busy fails at once, and the caller rejects whatever is not a disk file.
HANDLE OpenExisting(const std::wstring& name, DWORD access) {
  if (name.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(name.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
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

// The path that an open file has, through symbolic links: the replacement goes beside the file
// itself and the links stay. name itself when it is no link, or when the system does not tell.
std::wstring FinalTarget(HANDLE file, const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return name;
  }
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = GetFinalPathNameByHandleW(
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

// The folder part of a path with its separator, for putting another name in front of: empty for
// a bare name.
std::wstring FolderPrefix(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

std::wstring LeafOf(const std::wstring& path) {
  return path.substr(FolderPrefix(path).size());
}

// A path as it is shown in messages: without the "\\?\" that the system puts before a path it
// gives whole.
std::string Shown(const std::wstring& path) {
  const std::wstring prefix = L"\\\\?\\";
  if (path.compare(0, prefix.size(), prefix) == 0) return Utf8(path.substr(prefix.size()));
  return Utf8(path);
}

// Overwrites the file's contents where they are: for a folder that takes no new file, a file
// that cannot be renamed over, or a file of several names. The new contents are written over
// the old ones before the file is cut to their length, so that a full disk finds the room the
// old contents took.
bool WriteInPlace(const std::wstring& target, std::string_view bytes, Report* report) {
  const HANDLE file = OpenExisting(target, GENERIC_WRITE);
  if (file == INVALID_HANDLE_VALUE)
    return Fail(report, "cannot open it for writing", GetLastError());
  if (!IsRegularFile(file)) {
    CloseHandle(file);
    return Fail(report, "not a regular file");
  }
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(bytes.size());
  const bool written = WriteAll(file, bytes) && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
                       SetEndOfFile(file) && FlushFileBuffers(file);
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!written) return Fail(report, "cannot write it", error);
  return true;
}

// Copies all of the file's contents into a new file beside it named as keep says, made durable.
// The copy has ordinary attributes: it is there for the player to find.
bool KeepCopy(const std::wstring& target, KeepOld* keep, Report* report) {
  const HANDLE source = OpenExisting(target, GENERIC_READ);
  if (source == INVALID_HANDLE_VALUE)
    return Fail(report, "cannot keep a copy of it", GetLastError());
  const std::wstring folder = FolderPrefix(target);
  const std::string leaf = Utf8(LeafOf(target));
  std::wstring name;
  HANDLE copy = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 1; attempt <= 100 && error == ERROR_FILE_EXISTS; ++attempt) {
    name = folder + Wide(names::Kept(leaf, keep->label, keep->seconds, attempt));
    copy = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    error = copy == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  }
  if (copy == INVALID_HANDLE_VALUE) {
    CloseHandle(source);
    return Fail(report, "cannot keep a copy of it", error);
  }
  bool copied = true;
  auto chunk = std::make_unique<char[]>(65536);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(source, chunk.get(), 65536, &got, nullptr)) {
      copied = false;
      break;
    }
    if (got == 0) break;
    if (!WriteAll(copy, std::string_view(chunk.get(), got))) {
      copied = false;
      break;
    }
  }
  copied = copied && FlushFileBuffers(copy);
  error = GetLastError();
  CloseHandle(copy);
  CloseHandle(source);
  if (!copied) {
    DeleteFileW(name.c_str());
    return Fail(report, "cannot keep a copy of it", error);
  }
  keep->kept = Shown(name);
  return true;
}

// The users a file of this process is owned by: the process's own user, and the owner its new
// files get (an administrator's files belong to the Administrators group).
struct Owners {
  std::unique_ptr<BYTE[]> user;
  std::unique_ptr<BYTE[]> owner;
};

std::unique_ptr<BYTE[]> TokenPart(HANDLE token, TOKEN_INFORMATION_CLASS part) {
  DWORD size = 0;
  GetTokenInformation(token, part, nullptr, 0, &size);
  if (size == 0) return nullptr;
  auto bytes = std::make_unique<BYTE[]>(size);
  if (!GetTokenInformation(token, part, bytes.get(), size, &size)) return nullptr;
  return bytes;
}

Owners ProcessOwners() {
  Owners owners;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return owners;
  owners.user = TokenPart(token, TokenUser);
  owners.owner = TokenPart(token, TokenOwner);
  CloseHandle(token);
  return owners;
}

// Whether the open file belongs to this process's user.
bool OwnFile(HANDLE file, const Owners& owners) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool own = false;
  if (owner != nullptr && owners.user != nullptr) {
    own = EqualSid(owner, reinterpret_cast<TOKEN_USER*>(owners.user.get())->User.Sid) != 0;
  }
  if (!own && owner != nullptr && owners.owner != nullptr) {
    own = EqualSid(owner, reinterpret_cast<TOKEN_OWNER*>(owners.owner.get())->Owner) != 0;
  }
  LocalFree(descriptor);
  return own;
}

}  // namespace

Reader::Reader(const std::string& name, Links) {
  const HANDLE file = OpenExisting(Wide(name), GENERIC_READ);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    outcome_ = IsMissing(error) ? Outcome::kMissing : Outcome::kUnreadable;
    if (outcome_ == Outcome::kUnreadable) trouble_ = TroubleOf(error);
    return;
  }
  if (!IsRegularFile(file)) {
    CloseHandle(file);
    outcome_ = Outcome::kUnreadable;
    trouble_ = Trouble::kOther;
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
  const std::wstring wide = Wide(name);
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(wait_ms > 0 ? wait_ms : 0);
  // A few rounds at most: each one means another instance replaced the file meanwhile.
  for (int round = 0; round < 16; ++round) {
    HANDLE file = OpenExisting(wide, GENERIC_READ);
    // Another program (a backup, a synchronisation, a virus scanner) may keep the file open to
    // no one else for a while: that is waited for as a lock is.
    while (file == INVALID_HANDLE_VALUE && HeldElsewhere(GetLastError())) {
      if (GetTickCount64() >= deadline) {
        busy_ = true;
        return;
      }
      ::Sleep(10);
      file = OpenExisting(wide, GENERIC_READ);
    }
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
      if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) break;
      if (GetTickCount64() >= deadline) {
        busy_ = true;
        break;
      }
      ::Sleep(10);
    }
    if (!got) {
      CloseHandle(file);
      return;
    }
    // The holder before may have replaced the file by a new one: then that one is locked.
    const HANDLE now = OpenExisting(wide, 0);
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

namespace {

bool ReplaceFile(const std::string& name, std::string_view bytes, Report* report, KeepOld* keep) {
  const std::wstring wide = Wide(name);
  if (wide.empty()) return Fail(report, "cannot create it", ERROR_INVALID_NAME);
  std::wstring target = wide;
  bool exists = false;
  DWORD kept = 0;
  FileFacts old;
  const HANDLE existing = OpenExisting(wide, 0);
  if (existing != INVALID_HANDLE_VALUE) {
    exists = true;
    const bool regular = IsRegularFile(existing, &old);
    if (regular) target = FinalTarget(existing, wide);
    CloseHandle(existing);
    if (!regular) return Fail(report, "not a regular file");
    kept = old.attributes & kKeptAttributes;
  } else if (!IsMissing(GetLastError())) {
    return Fail(report, "cannot open it", GetLastError());
  }
  if (exists) {
    // What this process could not overwrite (a read-only file, a file it has no right to) is
    // not replaced behind its owner's back either. The read-only mark is asked for on its own:
    // an administrator's process (or one under Wine as root) might open the file for writing.
    if ((old.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return Fail(report, "cannot write it", ERROR_ACCESS_DENIED);
    }
    const HANDLE probe = OpenExisting(target, GENERIC_WRITE);
    if (probe == INVALID_HANDLE_VALUE) return Fail(report, "cannot write it", GetLastError());
    CloseHandle(probe);
    if (keep != nullptr && !KeepCopy(target, keep, report)) return false;
    // A file of several names (hard links) keeps them all only when it is written in place.
    if (old.links > 1) return WriteInPlace(target, bytes, report);
  }

  // The new file is created exclusively: never through a link, never a file that exists. While it
  // is written it is open to no one else, so that a game starting meanwhile cannot remove it as
  // the leftover of a save that did not finish (nor while it is renamed: a game removes leftovers
  // only when it holds the lock on the list that a save holds).
  const std::wstring folder = FolderPrefix(target);
  const std::string leaf = Utf8(LeafOf(target));
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD create_error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 16 && create_error == ERROR_FILE_EXISTS; ++attempt) {
    temporary = folder + Wide(names::Temporary(leaf));
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, nullptr);
    create_error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  }
  if (file == INVALID_HANDLE_VALUE) {
    if (!exists) return Fail(report, "cannot create it", create_error);
    return WriteInPlace(target, bytes, report);
  }
  const bool written = WriteAll(file, bytes) && FlushFileBuffers(file);
  const DWORD write_error = GetLastError();
  CloseHandle(file);
  if (!written) {
    DeleteFileW(temporary.c_str());
    return Fail(report, "cannot write it", write_error);
  }
  if (!MoveFileExW(temporary.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());
    if (!exists) return Fail(report, "cannot create it", error);
    return WriteInPlace(target, bytes, report);
  }
  return true;
}

}  // namespace

bool Replace(const std::string& name, std::string_view bytes, std::string* why, KeepOld* keep,
             Trouble* trouble) {
  Report report;
  const bool replaced = ReplaceFile(name, bytes, &report, keep);
  if (why != nullptr) *why = replaced ? std::string() : report.why;
  if (trouble != nullptr) *trouble = replaced ? Trouble::kNone : report.trouble;
  return replaced;
}

std::vector<std::string> RemoveLeftovers(const std::string& name) {
  std::vector<std::string> removed;
  const std::wstring wide = Wide(name);
  if (wide.empty()) return removed;
  // Beside the file itself, when a link leads elsewhere.
  std::wstring target = wide;
  const HANDLE existing = OpenExisting(wide, 0);
  if (existing != INVALID_HANDLE_VALUE) {
    target = FinalTarget(existing, wide);
    CloseHandle(existing);
  }
  const std::wstring folder = FolderPrefix(target);
  const std::string leaf = Utf8(LeafOf(target));
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW((target + L".tmp-*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return removed;
  std::vector<std::wstring> candidates;
  do {
    if (names::IsTemporary(Utf8(found.cFileName), leaf) &&
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
      candidates.push_back(folder + found.cFileName);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  if (candidates.empty()) return removed;
  const Owners owners = ProcessOwners();
  for (const std::wstring& candidate : candidates) {
    // Opened to be deleted, which fails while a save still has it open; never through a link.
    const HANDLE file =
        CreateFileW(candidate.c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    FILE_DISPOSITION_INFO dispose{};
    dispose.DeleteFile = TRUE;
    const bool gone =
        IsRegularFile(file) && OwnFile(file, owners) &&
        SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
    CloseHandle(file);
    if (gone) removed.push_back(Shown(candidate));
  }
  return removed;
}

std::uint32_t ReadAttributes(const std::string& name) {
  const std::wstring wide = Wide(name);
  if (wide.empty()) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(wide.c_str());
}

bool WriteAttributes(const std::string& name, std::uint32_t attributes) {
  const std::wstring wide = Wide(name);
  if (wide.empty()) return false;
  return SetFileAttributesW(wide.c_str(), attributes) != 0;
}

}  // namespace store
