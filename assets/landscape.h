#pragma once
// The picture that the cards cover and the found pairs uncover: a mountain lake at sunset, with
// stars coming out, streaks of lit clouds, birds, pines on the shore and the whole scene mirrored
// in rippling water.

#include <cstdint>
#include <vector>

#include "platform/host/image.h"

namespace paare::assets {

constexpr int kBackgroundWidth = 800;
constexpr int kBackgroundHeight = 600;
constexpr int kBackgroundJpegQuality = 92;

host::Image BackgroundImage();

// The picture as a JPEG file; empty when the encoder fails.
std::vector<std::uint8_t> BackgroundJpeg();

}  // namespace paare::assets
