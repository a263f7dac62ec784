// Message boxes: the desktop's own where SDL can show one, else a small modal box of our own.

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/sdl/sdl_host.h"
#include "platform/host/text.h"

namespace host {

void SdlHost::MessageBox(const std::string& text, const std::string& caption, ModalLoop* loop) {
  // Also on the terminal, where a maintainer starting the game by hand looks first.
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  FinishShowing();
  // The desktop's own box waits in a loop of its own, in which the game's clock would stand
  // still and a request to end would go unheard: it serves only where nothing has to run.
  if (loop == nullptr && SDL_ShowSimpleMessageBox(0, caption.c_str(), text.c_str(), window_) == 0) {
    return;
  }
  ShowOwnMessageBox(text, caption, loop);
  // The screen under the box wants painting again.
  if (window_ != nullptr) pending_.push_back(MakeEvent(EventKind::Paint));
}

namespace {

// The box's picture: its lines of text and the OK button.
class BoxPainter {
 public:
  BoxPainter(SDL_Renderer* renderer, TTF_Font* font) : renderer_(renderer), font_(font) {}

  void Draw(const std::vector<std::string>& lines, int line_height, const SDL_Rect& button) {
    SDL_SetRenderDrawColor(renderer_, 236, 236, 236, 255);
    SDL_RenderClear(renderer_);
    int y = 24;
    for (const std::string& line : lines) {
      if (!line.empty()) Text(line, 24, y, nullptr);
      y += line_height;
    }
    SDL_SetRenderDrawColor(renderer_, 250, 250, 250, 255);
    SDL_RenderFillRect(renderer_, &button);
    SDL_SetRenderDrawColor(renderer_, 90, 90, 90, 255);
    SDL_RenderDrawRect(renderer_, &button);
    Text("OK", 0, 0, &button);
    SDL_RenderPresent(renderer_);
  }

 private:
  // Draws text with its corner at (x, y), or centred in *centre.
  void Text(const std::string& text, int x, int y, const SDL_Rect* centre) {
    if (font_ == nullptr) return;
    SDL_Surface* ink = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{0, 0, 0, 255});
    if (ink == nullptr) return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, ink);
    SDL_Rect where{x, y, ink->w, ink->h};
    if (centre != nullptr) {
      where.x = centre->x + (centre->w - ink->w) / 2;
      where.y = centre->y + (centre->h - ink->h) / 2;
    }
    SDL_RenderCopy(renderer_, texture, nullptr, &where);
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(ink);
  }

  SDL_Renderer* renderer_;
  TTF_Font* font_;
};

// The id of the window an event is for; 0 for events of no window.
Uint32 WindowOf(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return event.key.windowID;
    case SDL_TEXTINPUT:
      return event.text.windowID;
    case SDL_MOUSEMOTION:
      return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return event.button.windowID;
    case SDL_MOUSEWHEEL:
      return event.wheel.windowID;
    default:
      return 0;
  }
}

bool PressesTheButton(SDL_Keycode key) {
  return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE || key == SDLK_SPACE;
}

}  // namespace

void SdlHost::ShowOwnMessageBox(const std::string& text, const std::string& caption,
                                ModalLoop* loop) {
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
  // SDL's software renderer: a box needs no more, and the GPU drivers' libraries, which the
  // game's own window does without, would cost tens of megabytes for one box.
  SDL_Renderer* renderer =
      box != nullptr ? SDL_CreateRenderer(box, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (renderer != nullptr) {
    // The window manager keeps the box over the game's window, even over a full-screen one.
    if (window_ != nullptr) SDL_SetWindowModalFor(box, window_);
    SDL_RaiseWindow(box);
    const Uint32 box_id = SDL_GetWindowID(box);
    const Uint32 main_id = window_ != nullptr ? SDL_GetWindowID(window_) : 0;
    BoxPainter painter(renderer, font);
    painter.Draw(lines, line_height, button);
    bool open = true;
    // The program is asked to end: the box goes, and the application hears of it (or, without
    // one, the request waits in the queue for the message loop).
    const auto quit = [&] {
      if (loop != nullptr) {
        loop->QuitRequested();
      } else {
        pending_.push_back(MakeEvent(EventKind::Quit));
      }
      open = false;
    };
    while (open) {
      if (loop != nullptr && loop->Ending()) break;
      // Events waiting for the main window from before the box (its first paint) go on first.
      if (!pending_.empty()) {
        const std::optional<Event> event = NextEvent(0, false);
        if (event && event->kind == EventKind::Paint && loop != nullptr) loop->PaintMainWindow();
        if (event && event->kind == EventKind::Quit) quit();
        continue;
      }
      // The application's timers that are due tick first; then wait for the next event or tick.
      const std::int64_t due = loop != nullptr ? loop->NextTimerDueMs() : -1;
      if (due >= 0 && NowMs() >= due) {
        loop->RunDueTimers();
        continue;
      }
      int waited = 0;
      if (due < 0) {
        waited = SDL_WaitEvent(nullptr);
      } else {
        const std::int64_t left = std::clamp<std::int64_t>(due - NowMs(), 0, 1 << 30);
        waited = SDL_WaitEventTimeout(nullptr, static_cast<int>(left));
      }
      SDL_Event event;
      if (waited != 0 &&
          SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        const Uint32 window = WindowOf(event);
        if (event.type == SDL_QUIT) {
          SDL_PollEvent(&event);
          quit();
        } else if (event.type == SDL_KEYDOWN) {
          // Keys belong to the box whichever window has the keyboard: on a bare X server the
          // focus may stay with the game's window, which takes no input while the box is open.
          SDL_PollEvent(&event);
          if (PressesTheButton(event.key.keysym.sym)) open = false;
        } else if (window == box_id && window != 0) {
          SDL_PollEvent(&event);
          if (event.type == SDL_MOUSEBUTTONDOWN) {
            const SDL_Point at{event.button.x, event.button.y};
            if (SDL_PointInRect(&at, &button)) open = false;
          } else if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
              open = false;
            } else {
              painter.Draw(lines, line_height, button);
            }
          }
        } else if (event.type == SDL_WINDOWEVENT && window == main_id && main_id != 0 &&
                   event.window.event == SDL_WINDOWEVENT_CLOSE) {
          // The window manager closes the game's window: with the box open this is no SDL_QUIT.
          SDL_PollEvent(&event);
          quit();
        } else {
          // Everything else of the game's window as the message loop would see it: its paints
          // go to the application; presses and keys go nowhere, the box is modal.
          const std::optional<Event> translated = NextEvent(0, false);
          if (translated && translated->kind == EventKind::Paint && loop != nullptr) {
            loop->PaintMainWindow();
          }
          if (translated && translated->kind == EventKind::Quit) quit();
        }
        continue;
      }
      if (waited == 0 && due < 0) break;  // the event system failed for good
    }
  }
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (box != nullptr) SDL_DestroyWindow(box);
  if (font != nullptr) TTF_CloseFont(font);
  TTF_Quit();
}

}  // namespace host
