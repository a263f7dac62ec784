#include "platform/host/frame_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/host/host.h"

namespace host {
namespace {

// a and b mixed, b weighing w / 256 (w below 256): red and blue are mixed in one multiplication,
// green in another, each channel in a field wide enough that nothing carries into its neighbour.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t red_blue = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t green = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return red_blue | green;
}

// Two rows mixed pixel by pixel, b weighing w / 256: channel by channel (the unused fourth byte
// of both is 0 and stays so), which the compiler turns into wide vector operations.
void MixRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t w, std::uint32_t* out,
             int pixels) {
  const auto* x = reinterpret_cast<const std::uint8_t*>(a);
  const auto* y = reinterpret_cast<const std::uint8_t*>(b);
  auto* z = reinterpret_cast<std::uint8_t*>(out);
  const auto wb = static_cast<std::uint16_t>(w);
  const auto wa = static_cast<std::uint16_t>(256 - w);
  const int bytes = pixels * 4;
  for (int i = 0; i < bytes; ++i)
    z[i] = static_cast<std::uint8_t>((x[i] * wa + y[i] * wb) >> 8);
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.w, b.x + b.w);
  const int bottom = std::min(a.y + a.h, b.y + b.h);
  if (right <= left || bottom <= top) return PixelRect{};
  return PixelRect{left, top, right - left, bottom - top};
}

}  // namespace

PixelRect FitFrame(int window_width, int window_height) {
  if (window_width <= 0 || window_height <= 0) return PixelRect{};
  // Wider than the frame: bars left and right; else bars above and below.
  const std::int64_t across = std::int64_t{window_width} * kFrameHeight;
  const std::int64_t down = std::int64_t{window_height} * kFrameWidth;
  int w = window_width;
  int h = window_height;
  if (across > down) {
    w = static_cast<int>(down / kFrameHeight);
  } else {
    h = static_cast<int>(across / kFrameWidth);
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  return PixelRect{(window_width - w) / 2, (window_height - h) / 2, w, h};
}

FramePoint WindowToFrame(const PixelRect& viewport, double x, double y) {
  if (viewport.Empty()) return FramePoint{-1, -1};
  const double fx = std::floor((x - viewport.x) * kFrameWidth / viewport.w);
  const double fy = std::floor((y - viewport.y) * kFrameHeight / viewport.h);
  // Far outside the frame only its side matters; keep the numbers within an int.
  auto clamp = [](double v) { return static_cast<int>(std::clamp(v, -1e6, 1e6)); };
  return FramePoint{clamp(fx), clamp(fy)};
}

const std::vector<PixelRect>& FrameChanges::Compare(const std::uint32_t* frame) {
  parts_.clear();
  if (!known_) {
    parts_.push_back(PixelRect{0, 0, kFrameWidth, kFrameHeight});
    return parts_;
  }
  constexpr int kColumns = (kFrameWidth + kTile - 1) / kTile;
  // The rectangles that reach down to the tile row being looked at, and those that will reach
  // down to the next one.
  std::vector<std::size_t> open;
  std::vector<std::size_t> still_open;
  for (int top = 0; top < kFrameHeight; top += kTile) {
    const int rows = std::min(kTile, kFrameHeight - top);
    bool changed[kColumns] = {};
    for (int y = top; y < top + rows; ++y) {
      const std::uint32_t* now = frame + static_cast<std::size_t>(y) * kFrameWidth;
      const std::uint32_t* before = last_.data() + static_cast<std::size_t>(y) * kFrameWidth;
      if (std::memcmp(now, before, kFrameWidth * sizeof(std::uint32_t)) == 0) continue;
      for (int column = 0; column < kColumns; ++column) {
        const int left = column * kTile;
        const int width = std::min(kTile, kFrameWidth - left);
        if (!changed[column] &&
            std::memcmp(now + left, before + left, width * sizeof(std::uint32_t)) != 0) {
          changed[column] = true;
        }
      }
    }
    // Each run of changed tiles is one rectangle; a run exactly below one of the row above
    // extends that rectangle downwards.
    still_open.clear();
    for (int column = 0; column < kColumns;) {
      if (!changed[column]) {
        ++column;
        continue;
      }
      int end = column;
      while (end < kColumns && changed[end])
        ++end;
      const int left = column * kTile;
      const int right = std::min(end * kTile, kFrameWidth);
      for (int y = top; y < top + rows; ++y) {
        const std::size_t offset = static_cast<std::size_t>(y) * kFrameWidth + left;
        std::memcpy(last_.data() + offset, frame + offset, (right - left) * sizeof(std::uint32_t));
      }
      const auto above = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
        return parts_[i].x == left && parts_[i].w == right - left;
      });
      if (above != open.end()) {
        parts_[*above].h += rows;
        still_open.push_back(*above);
      } else {
        parts_.push_back(PixelRect{left, top, right - left, rows});
        still_open.push_back(parts_.size() - 1);
      }
      column = end;
    }
    open.swap(still_open);
  }
  return parts_;
}

void FrameChanges::Remember(const std::uint32_t* frame) {
  if (known_) return;
  last_.assign(frame, frame + std::size_t{kFrameWidth} * kFrameHeight);
  known_ = true;
}

std::vector<FrameScaler::Tap> FrameScaler::Taps(int out, int in) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(out, 0)));
  for (int i = 0; i < out; ++i) {
    // The centre of output pixel i, in 256ths of an input pixel, measured from the centre of the
    // first input pixel.
    const std::int64_t position =
        (std::int64_t{2 * i + 1} * in * 256) / (std::int64_t{2} * out) - 128;
    Tap& tap = taps[static_cast<std::size_t>(i)];
    if (position > 0) {
      tap.first = static_cast<int>(position >> 8);
      tap.weight = static_cast<std::uint32_t>(position & 255);
    }
    if (tap.first >= in - 1) {
      tap.first = in - 1;
      tap.weight = 0;
    }
    tap.second = tap.weight != 0 ? tap.first + 1 : tap.first;
  }
  return taps;
}

void FrameScaler::SetViewport(const PixelRect& viewport) {
  viewport_ = viewport;
  columns_ = Taps(viewport.w, kFrameWidth);
  rows_ = Taps(viewport.h, kFrameHeight);
}

PixelRect FrameScaler::Affected(const PixelRect& part) const {
  const PixelRect inside = Intersect(part, PixelRect{0, 0, kFrameWidth, kFrameHeight});
  if (inside.Empty() || viewport_.Empty()) return PixelRect{};
  // The output pixels that mix in any input pixel from `from` to `to`: the taps only move
  // forwards, so they form one run.
  auto run = [](const std::vector<Tap>& taps, int from, int to, int* begin, int* end) {
    const auto first = std::partition_point(taps.begin(), taps.end(),
                                            [&](const Tap& tap) { return tap.second < from; });
    const auto last =
        std::partition_point(first, taps.end(), [&](const Tap& tap) { return tap.first <= to; });
    *begin = static_cast<int>(first - taps.begin());
    *end = static_cast<int>(last - taps.begin());
  };
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  run(columns_, inside.x, inside.x + inside.w - 1, &left, &right);
  run(rows_, inside.y, inside.y + inside.h - 1, &top, &bottom);
  if (right <= left || bottom <= top) return PixelRect{};
  return PixelRect{viewport_.x + left, viewport_.y + top, right - left, bottom - top};
}

void FrameScaler::Scale(const std::uint32_t* frame, const PixelRect& area, std::uint32_t* window,
                        int pitch) const {
  const PixelRect inside = Intersect(area, viewport_);
  if (inside.Empty()) return;
  const int left = inside.x - viewport_.x;
  const int width = inside.w;
  if (viewport_.w == kFrameWidth && viewport_.h == kFrameHeight) {
    // The frame's own size: a plain copy.
    for (int y = inside.y; y < inside.y + inside.h; ++y) {
      const std::uint32_t* from =
          frame + static_cast<std::size_t>(y - viewport_.y) * kFrameWidth + left;
      std::memcpy(window + static_cast<std::ptrdiff_t>(y) * pitch + inside.x, from,
                  width * sizeof(std::uint32_t));
    }
    return;
  }
  for (auto& row : across_)
    row.resize(static_cast<std::size_t>(width));
  int held[2] = {-1, -1};  // the frame rows in across_[0] and across_[1]
  auto scale_across = [&](int frame_row, std::vector<std::uint32_t>& out) {
    const std::uint32_t* in = frame + static_cast<std::size_t>(frame_row) * kFrameWidth;
    const Tap* tap = columns_.data() + left;
    std::uint32_t* to = out.data();
    for (int x = 0; x < width; ++x) {
      // A weight of 0 mixes a pixel with itself, which leaves it as it is.
      const std::uint32_t a = in[tap[x].first];
      const std::uint32_t b = in[tap[x].second];
      to[x] = Mix(a, b, tap[x].weight);
    }
  };
  for (int y = inside.y; y < inside.y + inside.h; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y - viewport_.y)];
    if (held[0] != tap.first) {
      if (held[1] == tap.first) {
        std::swap(across_[0], across_[1]);
        std::swap(held[0], held[1]);
      } else {
        scale_across(tap.first, across_[0]);
        held[0] = tap.first;
      }
    }
    std::uint32_t* out = window + static_cast<std::ptrdiff_t>(y) * pitch + inside.x;
    if (tap.weight == 0) {
      std::memcpy(out, across_[0].data(), width * sizeof(std::uint32_t));
      continue;
    }
    if (held[1] != tap.second) {
      scale_across(tap.second, across_[1]);
      held[1] = tap.second;
    }
    MixRows(across_[0].data(), across_[1].data(), tap.weight, out, width);
  }
}

}  // namespace host
