// Sound through SDL's audio queue: opened when the first sound plays, silent without a device.

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/host/sdl/sdl_host.h"
#include "platform/host/sound_file.h"

namespace host {
namespace {

// A sound is not played that takes more than this once decoded and converted for the device.
constexpr std::size_t kLargestPlayedSound = std::size_t{32} << 20;

// ALSA's library reports every step of a failed search for a sound card on standard error by
// itself: eight lines on a machine without one. Its messages go nowhere instead, and the game
// says in one line of its own that there is no sound. The library is the one SDL uses; it stays
// loaded for SDL to take up.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  void* symbol = dlsym(alsa, "snd_lib_error_set_handler");
  if (symbol == nullptr) return;
  SetHandler set_handler = nullptr;
  static_assert(sizeof set_handler == sizeof symbol);
  std::memcpy(&set_handler, &symbol, sizeof symbol);
  set_handler(&IgnoreAlsaMessage);
}

}  // namespace

bool SdlHost::OpenAudio() {
  if (audio_tried_) return audio_device_ != 0;
  audio_tried_ = true;
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "paare: no sound: %s\n", SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 2048;
  SDL_AudioSpec have{};
  audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio_device_ == 0) {
    std::fprintf(stderr, "paare: no sound: %s\n", SDL_GetError());
    return false;
  }
  audio_freq_ = have.freq;
  audio_format_ = have.format;
  audio_channels_ = have.channels;
  return true;
}

bool SdlHost::PlaySound(const std::string& path) {
  std::vector<std::uint8_t> file;
  if (!ReadSoundFile(path, &file)) return false;
  if (!OpenAudio()) return false;
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  SDL_RWops* source = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (source == nullptr) return false;
  // SDL closes the source itself (freesrc = 1).
  if (SDL_LoadWAV_RW(source, 1, &spec, &buffer, &length) == nullptr) return false;
  file = {};
  SDL_AudioCVT cvt{};
  const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, audio_format_,
                                      audio_channels_, audio_freq_);
  const std::size_t room =
      static_cast<std::size_t>(length) * static_cast<std::size_t>(std::max(1, cvt.len_mult));
  bool played = false;
  if (built >= 0 && room <= kLargestPlayedSound) {
    std::vector<Uint8> data(room);
    std::copy(buffer, buffer + length, data.begin());
    cvt.buf = data.data();
    cvt.len = static_cast<int>(length);
    if (built == 0 || SDL_ConvertAudio(&cvt) == 0) {
      const Uint32 bytes = built == 0 ? length : static_cast<Uint32>(cvt.len_cvt);
      SDL_ClearQueuedAudio(audio_device_);
      played = SDL_QueueAudio(audio_device_, data.data(), bytes) == 0;
      SDL_PauseAudioDevice(audio_device_, 0);
    }
  }
  SDL_FreeWAV(buffer);
  return played;
}

void SdlHost::StopSound() {
  if (audio_device_ != 0) SDL_ClearQueuedAudio(audio_device_);
}

}  // namespace host
