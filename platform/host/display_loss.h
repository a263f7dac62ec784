#pragma once
// Whether the screen can take frames: a window that is minimised or hidden, or a renderer whose
// device was reset, has lost its display surfaces, as a full-screen display loses them when
// another program takes the screen. Until a new set of surfaces is made in a visible window,
// flips report the loss and restoring fails, so that the game waits for its next paint, which
// sets the display up anew.

#include <cstdint>

#include "platform/host/host.h"

namespace host {

// The display layer's "surface lost" result.
constexpr std::int32_t kDisplayLost = static_cast<std::int32_t>(0x887601C2);

class DisplayLoss {
 public:
  // The surfaces are gone; window_visible tells whether the window can show new ones.
  void Lose(bool window_visible) {
    lost_ = true;
    visible_ = window_visible;
  }
  // The window is visible again (its surfaces stay lost until new ones are made).
  void Show() { visible_ = true; }
  bool Lost() const { return lost_; }

  // The outcome of a display operation while the loss lasts; 0 lets it go ahead.
  std::int32_t Result(DisplayOp op) {
    if (!lost_) return 0;
    switch (op) {
      case DisplayOp::Flip:
      case DisplayOp::Restore:
      case DisplayOp::GetDC:
        return kDisplayLost;
      case DisplayOp::CreateSurface:
        if (!visible_) return kDisplayLost;
        lost_ = false;  // a new set of surfaces in a visible window
        return 0;
      default:
        return 0;
    }
  }

 private:
  bool lost_ = false;
  bool visible_ = true;
};

}  // namespace host
