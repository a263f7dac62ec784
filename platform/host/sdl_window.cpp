// The game's window on the real screen: made the size of the desktop, the frame scaled into it.

#include <SDL.h>

#include <cstdio>

#include "platform/host/sdl_host.h"

namespace host {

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
  pending_.push_back(MakeEvent(EventKind::Paint));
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

}  // namespace host
