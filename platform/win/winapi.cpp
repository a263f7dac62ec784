#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

#include "platform/host/codepage.h"
#include "platform/host/host.h"
#include "platform/win/gdi.h"
#include "platform/win/system.h"
#include "platform/win/winapi.h"

namespace {

// The current directory as GetCurrentDirectoryA last reported it. The game builds its paths as
// that directory, "\" and a file name; the directory is a real name of this system.
std::string reported_directory;

}  // namespace

DWORD GetCurrentDirectoryA(DWORD buffer_length, LPSTR buffer) {
  std::string path;
  if (!win::system::CurrentDirectory(&path)) return 0;
  reported_directory = path;
  const std::size_t length = path.size();
  if (buffer == nullptr || length + 1 > buffer_length) return static_cast<DWORD>(length + 1);
  std::memcpy(buffer, path.c_str(), length + 1);
  return static_cast<DWORD>(length);
}

void Sleep(DWORD milliseconds) {
  host::Current().SleepMs(milliseconds);
}

DWORD GetTickCount() {
  return static_cast<DWORD>(host::Current().NowMs());
}

std::int64_t CurrentTimeSeconds() {
  // Before the machine's host is there (while the statics are made) the system's own clock.
  if (!host::Installed()) return static_cast<std::int64_t>(std::time(nullptr));
  return host::Current().WallSeconds();
}

BOOL PlaySoundA(LPCSTR sound, HMODULE, DWORD flags) {
  if (sound == nullptr || (flags & SND_PURGE) != 0) {
    host::Current().StopSound();
    return kTrue;
  }
  // Only sounds from files are known here: the program has no sound resources or aliases.
  if ((flags & SND_FILENAME) == 0) return kFalse;
  return host::Current().PlaySound(win::NativePath(sound)) ? kTrue : kFalse;
}

namespace {

host::ModalLoop* modal_loop = nullptr;
bool box_open = false;
// Every report made so far, as "caption: text".
std::set<std::string> reports_made;

}  // namespace

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
  const std::string utf8_text = host::Cp1252ToUtf8(text != nullptr ? text : "");
  const std::string utf8_caption = host::Cp1252ToUtf8(caption != nullptr ? caption : "Error");
  // Once the program is ending, a report goes to standard error only: a box would hold up a
  // program that is already stopping, and a picture gone in the middle of a round would ask for
  // one OK for every slot of every refresh. The same holds for a report made while another box
  // waits for its OK (a paint or a tick handled inside it failed as well), so that boxes never
  // pile up on each other.
  // The same failure is met again and again as the program goes on to its end (a card back gone
  // in the middle of a round fails for every slot of every refresh): each report is made once.
  const std::string report = utf8_caption + ": " + utf8_text;
  const bool new_report = reports_made.insert(report).second;
  if (box_open || (modal_loop != nullptr && modal_loop->Ending())) {
    if (new_report) std::fprintf(stderr, "%s\n", report.c_str());
    return IDOK;
  }
  struct OpenBox {
    OpenBox() { box_open = true; }
    ~OpenBox() { box_open = false; }
  } open;
  host::Current().MessageBox(utf8_text, utf8_caption, modal_loop);
  return IDOK;
}

void OutputDebugStringA(LPCSTR text) {
  if (text != nullptr) host::Current().DebugOutput(host::Cp1252ToUtf8(text));
}

namespace win {

void SetModalLoop(host::ModalLoop* loop) {
  modal_loop = loop;
}

host::ModalLoop* CurrentModalLoop() {
  return modal_loop;
}

void ForgetReports() {
  reports_made.clear();
}

std::string NativePath(LPCSTR path) {
  return system::NativePath(path != nullptr ? path : "", reported_directory);
}

std::string ShownPath(LPCSTR name) {
  return system::ShownPath(name != nullptr ? name : "");
}

HDC CreateDeviceContext(host::Image* target) {
  return new HDC__{target};
}

void DeleteDeviceContext(HDC dc) {
  delete dc;
}

}  // namespace win
