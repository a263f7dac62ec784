// Message boxes: the desktop's own where SDL can show one, else a small modal box of our own.

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/sdl_host.h"
#include "platform/host/text.h"

namespace host {

void SdlHost::MessageBox(const std::string& text, const std::string& caption, ModalLoop*) {
  // Also on the terminal, where a maintainer starting the game by hand looks first.
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  // The desktop's own box where it has one; a machine without (no zenity, no X core fonts) gets
  // a box of our own, drawn with the game's fonts.
  if (SDL_ShowSimpleMessageBox(0, caption.c_str(), text.c_str(), window_) == 0) return;
  ShowOwnMessageBox(text, caption);
  // The screen under the box wants painting again.
  if (window_ != nullptr) pending_.push_back(MakeEvent(EventKind::Paint));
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
          pending_.push_back(MakeEvent(EventKind::Quit));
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

}  // namespace host
