#pragma once
// The back of every card: a navy field with a teal diamond lattice, gold studs, a gold frame and a
// gold-rimmed medallion, drawn in 8 bits. Its colour table doubles as the game's display palette.

#include "assets/bmp.h"

namespace paare::assets {

constexpr int kCardWidth = 80;
constexpr int kCardHeight = 100;

// The 256-colour table: black at 0 and white at 255, a 6x6x6 colour cube (without its black and
// white corners) at 1 to 214, sixteen greys at 215 to 230 and the card back's own shades and their
// blends at 231 to 254.
const Palette& CardBackPalette();

// The colour table index nearest to a colour.
std::uint8_t NearestPaletteIndex(const Palette& palette, std::uint32_t xrgb);

IndexedImage CardBackImage();
std::vector<std::uint8_t> CardBackBmp();

}  // namespace paare::assets
