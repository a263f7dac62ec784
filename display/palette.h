#pragma once
// The display palette from the colour table of a bitmap: a bitmap resource of the program by
// that name first, else the file; a fixed 256-colour ramp wherever the bitmap gives no colours.

#include "platform/ddraw/ddraw.h"

// Makes a 256-entry palette on the display object from the named bitmap (or from the ramp alone
// when name is null). Returns null when the palette cannot be made; the caller owns it.
IDirectDrawPalette* LoadPaletteFromBitmap(IDirectDraw* direct_draw, LPCSTR name);
