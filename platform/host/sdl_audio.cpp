// Sound through SDL's audio queue: opened when the first sound plays, silent without a device.

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/host/sdl_host.h"

namespace host {

// Only the first call tries the device; its outcome is kept, so after a failure each later sound
// gives up at once.
bool SdlHost::OpenAudio() {
  if (audio_tried_) return audio_device_ != 0;
  audio_tried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 2048;
  SDL_AudioSpec have{};
  audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio_device_ == 0) return false;
  audio_freq_ = have.freq;
  audio_format_ = have.format;
  audio_channels_ = have.channels;
  return true;
}

bool SdlHost::PlaySound(const std::string& path) {
  if (!OpenAudio()) return false;
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV(path.c_str(), &spec, &buffer, &length) == nullptr) return false;
  SDL_AudioCVT cvt{};
  const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, audio_format_,
                                      audio_channels_, audio_freq_);
  bool played = false;
  if (built >= 0) {
    // The conversion works in place, so the buffer needs room for its largest stage: 1000 bytes of
    // 16-bit mono at 44100 Hz have len_mult 2 and become 2000 bytes of stereo.
    std::vector<Uint8> data(static_cast<std::size_t>(length) *
                            static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::copy(buffer, buffer + length, data.begin());
    cvt.buf = data.data();
    cvt.len = static_cast<int>(length);
    if (built == 0 || SDL_ConvertAudio(&cvt) == 0) {
      const Uint32 bytes = built == 0 ? length : static_cast<Uint32>(cvt.len_cvt);
      // A new sound cuts off the one still queued; one that fails to load or convert never gets
      // here and leaves it playing.
      SDL_ClearQueuedAudio(audio_device_);
      played = SDL_QueueAudio(audio_device_, data.data(), bytes) == 0;
      // SDL opens a device paused; for later sounds this changes nothing.
      SDL_PauseAudioDevice(audio_device_, 0);
    }
  }
  SDL_FreeWAV(buffer);
  return played;
}

// The device stays open and running, ready for the next sound.
void SdlHost::StopSound() {
  if (audio_device_ != 0) SDL_ClearQueuedAudio(audio_device_);
}

}  // namespace host
