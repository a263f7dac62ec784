#pragma once
// The Windows base services the game calls, with their Windows names, types and results, carried
// out by the host and the system's file services on Linux and on Windows alike: current
// directory, file attributes, sleeping, the clock, sound, message boxes, formatted text, the
// program's own bitmap resources, raw file reads and debugger output. This header stands in for
// <windows.h>: a file that includes it never includes that one.

#include <cstdint>
#include <string>
#include <vector>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;
using HRESULT = std::int32_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

struct HWND__;
using HWND = HWND__*;
struct HDC__;
using HDC = HDC__*;
struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;
using HFILE = int;

namespace host {
class ModalLoop;
}

constexpr BOOL kTrue = 1;
constexpr BOOL kFalse = 0;

// --- current directory ---
// Writes the current directory (NUL-terminated) into buffer and returns its length without the
// NUL. When the buffer is too small, writes nothing and returns the size needed including the NUL.
// Returns 0 on failure. On Windows the name is in the ANSI code page, with "?" for a character it
// lacks; on Linux a folder that has no name any more (deleted) or one too long to be told is
// reported by a stand-in. Either way the game's paths built on it lead back to the folder (see
// win::NativePath).
DWORD GetCurrentDirectoryA(DWORD buffer_length, LPSTR buffer);

// --- file attributes ---
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
// On Windows the system's own attributes. Linux file systems have no hidden attribute: there it
// is kept in the "user.DOSATTRIB" extended attribute as Samba and Wine keep it ("0x2").
// FILE_ATTRIBUTE_NORMAL clears it. Fails (kFalse) for a missing file and where the file system
// has no extended attributes, and on Linux for another user's symbolic link, which is not
// followed (see store::Links).
BOOL SetFileAttributesA(LPCSTR file_name, DWORD attributes);
// FILE_ATTRIBUTE_NORMAL, or the stored attributes (plus FILE_ATTRIBUTE_DIRECTORY for a
// directory); INVALID_FILE_ATTRIBUTES for a missing file.
DWORD GetFileAttributesA(LPCSTR file_name);

// --- time ---
void Sleep(DWORD milliseconds);
// Milliseconds since an arbitrary start, from the host's monotonic clock.
DWORD GetTickCount();
// Seconds since the start of 1970: the host's wall clock (the system's while no host is installed
// yet).
std::int64_t CurrentTimeSeconds();

// --- sound ---
constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_FILENAME = 0x00020000;
// Plays a WAV file asynchronously (SND_FILENAME | SND_ASYNC), stopping the sound before. A null
// name stops the sound. kFalse when the file cannot be played (or there is no sound device).
BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);

// --- message boxes and formatted text ---
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONERROR = 0x10;
constexpr int IDOK = 1;
// A modal box with the text and caption (Windows-1252) and an OK button; returns IDOK. While it
// waits, the application's loop goes on with its ticks and paints (see win::SetModalLoop). Once
// the application is ending, or while another box is open, the text goes to standard error
// instead ("caption: text"), once for each text: a report made already, in a box or there, is
// not repeated. The call then returns at once.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// printf-style formatting as Windows' wsprintf understands it: flags "-", "0", "#", a width, a
// precision, the size prefixes "l" and "h" (both mean 32 bits: long is 32 bits on Windows), and
// the conversions d i u x X c s %. wsprintfA writes at most 1024 characters plus the NUL;
// wnsprintfA at most buffer_size - 1. Both return the number of characters written.
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
int wnsprintfA(LPSTR buffer, int buffer_size, LPCSTR format, ...);

// --- the program's own resources ---
inline LPCSTR MakeIntResourceA(std::uintptr_t id) {
  return reinterpret_cast<LPCSTR>(id);
}
inline const LPCSTR RT_BITMAP = MakeIntResourceA(2);
// Finds a resource of the program's module (module null) by name (case-insensitive) and type.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);

// --- raw file reads ---
constexpr int OF_READ = 0;
constexpr HFILE HFILE_ERROR = -1;
// Opens a regular file for reading, never waiting; HFILE_ERROR when it cannot be opened (also
// for a folder, a pipe or a device).
HFILE _lopen(LPCSTR path, int mode);
// Reads up to count bytes; returns the number read, or (UINT)HFILE_ERROR on an error.
UINT _lread(HFILE file, LPVOID buffer, UINT count);
HFILE _lclose(HFILE file);

// --- debugger ---
void OutputDebugStringA(LPCSTR text);

namespace win {

// The application's message loop, which a message box keeps running while it waits. The
// application installs itself when it is made; until then a box only waits for its OK.
void SetModalLoop(host::ModalLoop* loop);
host::ModalLoop* CurrentModalLoop();
// Forgets the reports made so far, so that each is made again (a new run of the application).
void ForgetReports();

// A Windows path as a name for the files of the system (platform/store/store.h). "\" separates
// folders, on Linux too. A path that begins with the current directory as GetCurrentDirectoryA
// last reported it, followed by "\", names a file of the current folder, and becomes its name
// relative to that folder: so the folder's own name never has to be spelt again, and any folder
// works, one with "\" in its name on Linux, one whose name the ANSI code page cannot spell on
// Windows, one deleted since the game started, or one whose path is too long for the system.
// On Windows the name is UTF-8 (the store uses the system's wide-character calls).
std::string NativePath(LPCSTR path);

// The full path of a file of the current folder (a bare name), as the player knows it, in the
// game's text (Windows-1252), for a message: "C:\Spiele\paare\liste.dat",
// "/home/anna/.local/share/paare/liste.dat". A character that the code page lacks shows as "?".
std::string ShownPath(LPCSTR name);

// The table of resources linked into the program. The game has none; tests add theirs. A
// resource added with lockable false is found and loaded but cannot be locked.
void AddModuleResource(const std::string& name, LPCSTR type, std::vector<std::uint8_t> data,
                       bool lockable = true);
void ClearModuleResources();

}  // namespace win
