// Sound through PlaySound. The file is read here first and played from memory: so a file that is
// missing, no regular file, too large or no WAVE file is refused at once (PlaySound would only
// find out on its own thread, after saying yes), and nothing waits on what only looks like a file.

#include "platform/host/windows/win_windows.h"

#include <algorithm>
#include <cstring>

#include "platform/host/windows/win_host.h"

namespace host {
namespace {

// Whether the bytes begin as a WAVE file does.
bool LooksLikeWave(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

}  // namespace

bool ReadSoundFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  const std::wstring name = WideFromUtf8(path);
  if (name.empty() || name.find(L'\0') != std::wstring::npos) return false;
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool read = false;
  LARGE_INTEGER size{};
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
      static_cast<std::uint64_t>(size.QuadPart) <= kLargestSoundFile) {
    // A file on a disk: no pipe, console or device of the name is waited on.
    bytes->resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    read = true;
    while (done < bytes->size()) {
      DWORD got = 0;
      if (!ReadFile(file, bytes->data() + done, static_cast<DWORD>(bytes->size() - done), &got,
                    nullptr) ||
          got == 0) {
        read = false;  // shorter than it said, or unreadable
        break;
      }
      done += got;
    }
  }
  CloseHandle(file);
  // Only a whole WAVE file counts.
  if (!read || !LooksLikeWave(*bytes)) {
    bytes->clear();
    return false;
  }
  return true;
}

bool WinHost::PlaySound(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!ReadSoundFile(path, &bytes)) return false;
  // No sound device: nothing would be heard.
  if (waveOutGetNumDevs() == 0) return false;
  // The sound before stops first: only then is its memory free.
  StopSound();
  sound_ = std::move(bytes);
  if (!PlaySoundW(reinterpret_cast<LPCWSTR>(sound_.data()), nullptr,
                  SND_MEMORY | SND_ASYNC | SND_NODEFAULT)) {
    sound_.clear();
    return false;
  }
  return true;
}

void WinHost::StopSound() {
  // Nothing of ours plays (and the sound system, slow to start, is left alone).
  if (sound_.empty()) return;
  // Returns once the sound stopped, so its memory can go.
  PlaySoundW(nullptr, nullptr, 0);
  sound_.clear();
  sound_.shrink_to_fit();
}

}  // namespace host
