#pragma once
// Device contexts: what a canvas draws into. A device context is bound to one picture (a
// display surface's buffer or a bitmap's pixels) and does not own it.

#include "platform/host/image.h"
#include "platform/win/winapi.h"

struct HDC__ {
  host::Image* target = nullptr;
  // Called with owner before the picture is drawn into or read through the device context: a
  // bitmap whose pixels it shares with other bitmaps makes them its own first (copy on write).
  void (*prepare)(void* owner) = nullptr;
  void* owner = nullptr;
};

namespace win {

// A device context over target. Free it with DeleteDeviceContext.
HDC CreateDeviceContext(host::Image* target);
void DeleteDeviceContext(HDC dc);

}  // namespace win
