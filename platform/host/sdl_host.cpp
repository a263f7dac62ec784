#include "platform/host/sdl_host.h"

#include "platform/host/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace host {
namespace {

Event Make(EventKind kind) {
  Event event;
  event.kind = kind;
  return event;
}

std::uint32_t ShiftFromSdl(std::uint16_t mod) {
  std::uint32_t shift = 0;
  if (mod & KMOD_SHIFT) shift |= kShift;
  if (mod & KMOD_ALT) shift |= kAlt;
  if (mod & KMOD_CTRL) shift |= kCtrl;
  return shift;
}

}  // namespace

std::uint16_t VirtualKeyFromSdl(std::int32_t key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint16_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<std::uint16_t>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<std::uint16_t>(112 + (key - SDLK_F1));
  switch (key) {
    case SDLK_KP_0:
      return 96;
    case SDLK_KP_1:
      return 97;
    case SDLK_KP_2:
      return 98;
    case SDLK_KP_3:
      return 99;
    case SDLK_KP_4:
      return 100;
    case SDLK_KP_5:
      return 101;
    case SDLK_KP_6:
      return 102;
    case SDLK_KP_7:
      return 103;
    case SDLK_KP_8:
      return 104;
    case SDLK_KP_9:
      return 105;
    case SDLK_KP_MULTIPLY:
      return 106;
    case SDLK_KP_PLUS:
      return 107;
    case SDLK_KP_MINUS:
      return 109;
    case SDLK_KP_PERIOD:
      return 110;
    case SDLK_KP_DIVIDE:
      return 111;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return 17;
    case SDLK_LALT:
    case SDLK_RALT:
      return 18;
    case SDLK_PAUSE:
      return 19;
    case SDLK_CAPSLOCK:
      return 20;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_SPACE:
      return 32;
    case SDLK_PAGEUP:
      return 33;
    case SDLK_PAGEDOWN:
      return 34;
    case SDLK_END:
      return 35;
    case SDLK_HOME:
      return 36;
    case SDLK_LEFT:
      return 37;
    case SDLK_UP:
      return 38;
    case SDLK_RIGHT:
      return 39;
    case SDLK_DOWN:
      return 40;
    case SDLK_INSERT:
      return 45;
    case SDLK_DELETE:
      return 46;
    case SDLK_NUMLOCKCLEAR:
      return 144;
    case SDLK_SCROLLLOCK:
      return 145;
    default:
      return 0;
  }
}

SdlHost::SdlHost() = default;

SdlHost::~SdlHost() {
  if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (started_) SDL_Quit();
}

bool SdlHost::Start(std::string* error) {
  if (started_) return true;
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    if (error != nullptr) *error = SDL_GetError();
    return false;
  }
  started_ = true;
  return true;
}

void SdlHost::CreateWindow() {
  if (window_ != nullptr || !started_) return;
  SDL_Rect bounds{0, 0, kFrameWidth, kFrameHeight};
  SDL_GetDisplayBounds(0, &bounds);
  window_ = SDL_CreateWindow("paare", bounds.x, bounds.y, bounds.w, bounds.h,
                             SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
  if (window_ == nullptr) {
    std::fprintf(stderr, "paare: cannot open a window: %s\n", SDL_GetError());
    return;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  MakeRenderer();
  SDL_RaiseWindow(window_);
  pending_.push_back(Make(EventKind::Paint));
}

void SdlHost::MakeRenderer() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    SDL_RenderSetLogicalSize(renderer_, kFrameWidth, kFrameHeight);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 kFrameWidth, kFrameHeight);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
  }
  if (texture_ == nullptr) std::fprintf(stderr, "paare: cannot draw: %s\n", SDL_GetError());
}

void SdlHost::Present(const std::uint32_t* xrgb) {
  if (texture_ == nullptr) return;
  SDL_UpdateTexture(texture_, nullptr, xrgb, kFrameWidth * static_cast<int>(sizeof(std::uint32_t)));
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

std::optional<Event> SdlHost::WaitEvent(std::int64_t timeout_ms) {
  if (!pending_.empty()) {
    Event event = pending_.front();
    pending_.pop_front();
    return event;
  }
  if (!started_) {
    if (timeout_ms < 0) return Make(EventKind::Quit);
    SleepMs(timeout_ms);
    return std::nullopt;
  }
  const std::int64_t deadline = timeout_ms < 0 ? -1 : NowMs() + timeout_ms;
  for (;;) {
    SDL_Event sdl;
    int got = 0;
    if (deadline < 0) {
      got = SDL_WaitEvent(&sdl);
    } else {
      const std::int64_t left = std::max<std::int64_t>(0, deadline - NowMs());
      got = SDL_WaitEventTimeout(&sdl, static_cast<int>(std::min<std::int64_t>(left, 1 << 30)));
    }
    if (got == 0) {
      if (deadline >= 0 && NowMs() >= deadline) return std::nullopt;
      if (deadline < 0) return Make(EventKind::Quit);  // the event system failed for good
      continue;
    }
    switch (sdl.type) {
      case SDL_QUIT:
        return Make(EventKind::Quit);
      case SDL_MOUSEBUTTONDOWN: {
        if (sdl.button.which == SDL_TOUCH_MOUSEID) break;
        Event event = Make(EventKind::MouseDown);
        // The renderer has already mapped the position into frame pixels (logical size).
        event.x = sdl.button.x;
        event.y = sdl.button.y;
        event.button = sdl.button.button == SDL_BUTTON_RIGHT    ? MouseButton::Right
                       : sdl.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                                : MouseButton::Left;
        event.shift = ShiftFromSdl(static_cast<std::uint16_t>(SDL_GetModState()));
        return event;
      }
      case SDL_KEYDOWN: {
        const std::uint16_t key = VirtualKeyFromSdl(sdl.key.keysym.sym);
        if (key == 0) break;
        Event event = Make(EventKind::KeyDown);
        event.key = key;
        event.shift = ShiftFromSdl(sdl.key.keysym.mod);
        return event;
      }
      case SDL_WINDOWEVENT:
        switch (sdl.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
            return Make(EventKind::Paint);
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            loss_.Lose(false);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            loss_.Show();
            return Make(EventKind::Paint);
          default:
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
        // The texture's contents are gone: the game draws a new frame on the paint.
        loss_.Lose(true);
        return Make(EventKind::Paint);
      case SDL_RENDER_DEVICE_RESET:
        // The renderer itself is gone: a new one, then the paint sets the display up again.
        MakeRenderer();
        loss_.Lose(true);
        return Make(EventKind::Paint);
      default:
        break;
    }
    if (deadline >= 0 && NowMs() >= deadline) return std::nullopt;
  }
}

std::int64_t SdlHost::NowMs() {
  return static_cast<std::int64_t>(SDL_GetTicks64());
}

void SdlHost::SleepMs(std::int64_t ms) {
  if (ms > 0) SDL_Delay(static_cast<Uint32>(std::min<std::int64_t>(ms, 1 << 30)));
}

std::int64_t SdlHost::WallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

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
    std::vector<Uint8> data(static_cast<std::size_t>(length) *
                            static_cast<std::size_t>(std::max(1, cvt.len_mult)));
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

void SdlHost::MessageBox(const std::string& text, const std::string& caption) {
  // Also on the terminal, where a maintainer starting the game by hand looks first.
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  // The desktop's own box where it has one; a machine without (no zenity, no X core fonts) gets
  // a box of our own, drawn with the game's fonts.
  if (SDL_ShowSimpleMessageBox(0, caption.c_str(), text.c_str(), window_) == 0) return;
  ShowOwnMessageBox(text, caption);
  // The screen under the box wants painting again.
  if (window_ != nullptr) pending_.push_back(Make(EventKind::Paint));
}

void SdlHost::ShowOwnMessageBox(const std::string& text, const std::string& caption) {
  if (TTF_Init() != 0) return;
  TTF_Font* font = nullptr;
  const std::string file = Fonts::FontFile("Ariel", false, false);
  if (!file.empty()) font = TTF_OpenFont(file.c_str(), 16);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  while (lines.size() > 1 && lines.back().empty())
    lines.pop_back();
  const int line_height = font != nullptr ? TTF_FontLineSkip(font) : 18;
  int text_width = 200;
  for (const std::string& line : lines) {
    int w = 0;
    if (font != nullptr && !line.empty()) TTF_SizeUTF8(font, line.c_str(), &w, nullptr);
    text_width = std::max(text_width, w);
  }
  const int width = text_width + 48;
  const int height = static_cast<int>(lines.size()) * line_height + 96;
  const SDL_Rect button{width / 2 - 45, height - 52, 90, 32};

  SDL_Window* box =
      SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                       height, SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer = box != nullptr ? SDL_CreateRenderer(box, -1, 0) : nullptr;
  if (renderer != nullptr) {
    SDL_RaiseWindow(box);
    const Uint32 id = SDL_GetWindowID(box);
    bool open = true;
    while (open) {
      SDL_SetRenderDrawColor(renderer, 236, 236, 236, 255);
      SDL_RenderClear(renderer);
      int y = 24;
      for (const std::string& line : lines) {
        if (font != nullptr && !line.empty()) {
          SDL_Surface* ink = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{0, 0, 0, 255});
          if (ink != nullptr) {
            SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, ink);
            const SDL_Rect where{24, y, ink->w, ink->h};
            SDL_RenderCopy(renderer, texture, nullptr, &where);
            SDL_DestroyTexture(texture);
            SDL_FreeSurface(ink);
          }
        }
        y += line_height;
      }
      SDL_SetRenderDrawColor(renderer, 250, 250, 250, 255);
      SDL_RenderFillRect(renderer, &button);
      SDL_SetRenderDrawColor(renderer, 90, 90, 90, 255);
      SDL_RenderDrawRect(renderer, &button);
      if (font != nullptr) {
        SDL_Surface* ink = TTF_RenderUTF8_Blended(font, "OK", SDL_Color{0, 0, 0, 255});
        if (ink != nullptr) {
          SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, ink);
          const SDL_Rect where{button.x + (button.w - ink->w) / 2,
                               button.y + (button.h - ink->h) / 2, ink->w, ink->h};
          SDL_RenderCopy(renderer, texture, nullptr, &where);
          SDL_DestroyTexture(texture);
          SDL_FreeSurface(ink);
        }
      }
      SDL_RenderPresent(renderer);

      SDL_Event event;
      if (SDL_WaitEvent(&event) == 0) break;
      switch (event.type) {
        case SDL_QUIT:
          // The program is asked to end: the box goes, and the request waits for the loop.
          pending_.push_back(Make(EventKind::Quit));
          open = false;
          break;
        case SDL_KEYDOWN:
          if (event.key.windowID == id &&
              (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER ||
               event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_SPACE)) {
            open = false;
          }
          break;
        case SDL_MOUSEBUTTONDOWN: {
          const SDL_Point at{event.button.x, event.button.y};
          if (event.button.windowID == id && SDL_PointInRect(&at, &button)) open = false;
          break;
        }
        case SDL_WINDOWEVENT:
          if (event.window.windowID == id && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            open = false;
          }
          break;
        default:
          // Input for the game's window waits: the box is modal.
          break;
      }
    }
  }
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (box != nullptr) SDL_DestroyWindow(box);
  if (font != nullptr) TTF_CloseFont(font);
  TTF_Quit();
}

void SdlHost::DebugOutput(const std::string& text) {
  std::fputs(text.c_str(), stderr);
}

std::int32_t SdlHost::DisplayResult(DisplayOp) {
  return 0;
}

}  // namespace host
