// Sound through PlaySound. The file is read first (sound_file.h) and played from memory: PlaySound
// would only find out on its own thread, after saying yes, that a file is no sound.

#include "platform/host/windows/win_windows.h"

#include <utility>

#include "platform/host/sound_file.h"
#include "platform/host/windows/win_host.h"

namespace host {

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
