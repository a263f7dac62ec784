// The reference for the game's start-up: the least an SDL program does to put a picture on the
// screen. It maps the same window as the game (covering the screen, or 800 x 600 with --window),
// fills it with one colour, presents it once and then waits, without using the processor, until
// it is asked to end. With --renderer it presents through SDL's accelerated renderer (OpenGL, or
// Mesa's software rasteriser where there is no GPU) instead of the window's own surface.
// Usage: paare-sdl-reference [--window] [--renderer]

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

// The colour the frame is filled with, as 0xRRGGBB; the start-up benchmark waits for it.
constexpr Uint8 kRed = 0x20;
constexpr Uint8 kGreen = 0x40;
constexpr Uint8 kBlue = 0x80;

}  // namespace

int main(int argc, char** argv) {
  bool window_mode = false;
  bool renderer_mode = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0) window_mode = true;
    if (std::strcmp(argv[i], "--renderer") == 0) renderer_mode = true;
  }
  // The window's own surface, not one that SDL backs with a renderer.
  if (!renderer_mode) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "paare-sdl-reference: %s\n", SDL_GetError());
    return 1;
  }
  const Uint32 flags = window_mode ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow("paare-sdl-reference", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 800, 600, flags);
  if (window == nullptr) {
    std::fprintf(stderr, "paare-sdl-reference: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_Renderer* renderer = nullptr;
  if (renderer_mode) {
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
      std::fprintf(stderr, "paare-sdl-reference: %s\n", SDL_GetError());
      SDL_DestroyWindow(window);
      SDL_Quit();
      return 1;
    }
    SDL_SetRenderDrawColor(renderer, kRed, kGreen, kBlue, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  } else {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface != nullptr) {
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, kRed, kGreen, kBlue));
      SDL_UpdateWindowSurface(window);
    }
  }
  SDL_Event event;
  while (SDL_WaitEvent(&event) != 0) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      if (renderer != nullptr) {
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
      } else {
        SDL_UpdateWindowSurface(window);
      }
    }
  }
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
