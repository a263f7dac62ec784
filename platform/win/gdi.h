#pragma once
// Device contexts: what a canvas draws into. A device context is bound to one picture (a
// display surface's buffer or a bitmap's pixels) and does not own it.

#include "platform/host/image.h"
#include "platform/win/winapi.h"

struct HDC__ {
  host::Image* target = nullptr;
};

namespace win {

// A device context over target. Free it with DeleteDeviceContext.
HDC CreateDeviceContext(host::Image* target);
void DeleteDeviceContext(HDC dc);

}  // namespace win
