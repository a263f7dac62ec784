#pragma once
// The sixteen card faces: each a different symbol in its own colour on a light card with a
// border. The symbols differ in shape as well as in colour, so players who cannot tell the colours
// apart can still match them.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/host/image.h"

namespace paare::assets {

constexpr int kFaceCount = 16;

// The colour of the card face around the symbol.
constexpr std::uint32_t kFaceBackground = 0xFBF6EA;

// "circle", "square", ... for face 0 to 15.
std::string_view FaceSymbolName(int face);

host::Image CardFaceImage(int face);
std::vector<std::uint8_t> CardFaceBmp(int face);

}  // namespace paare::assets
