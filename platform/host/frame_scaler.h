#pragma once
// How the 800 x 600 frame meets a window of any size: where it lies (the largest undistorted
// rectangle, centred, with black bars on the other sides), which frame pixel lies under a point of
// the window, which parts of a frame changed since the last one shown, and the frame scaled
// smoothly (bilinear) into the window, all of it or only the parts that changed. Nothing here
// knows SDL: the SDL host puts the pixels on the screen.

#include <cstdint>
#include <vector>

namespace host {

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  bool Empty() const { return w <= 0 || h <= 0; }
  bool operator==(const PixelRect&) const = default;
};

// Where the frame lies in a window of the given size: the largest rectangle of the frame's aspect
// that fits, centred. Empty for an empty window.
PixelRect FitFrame(int window_width, int window_height);

struct FramePoint {
  int x = 0;
  int y = 0;
};

// The frame pixel under the window point (x, y) when the frame lies at `viewport`. Points in the
// bars come out beyond the frame: below 0 or from 800 / 600 on.
FramePoint WindowToFrame(const PixelRect& viewport, double x, double y);

// Compares every frame with the one before, tile by tile, and tells which parts changed.
class FrameChanges {
 public:
  static constexpr int kTile = 32;

  // The parts of frame (800 x 600 XRGB pixels) that differ from the frame compared before, as
  // rectangles of whole tiles clipped to the frame; the whole frame the first time and after
  // Forget. Changed parts are remembered for the next comparison at once; a whole frame only by
  // Remember, once it is on the screen (copying it first would keep the screen waiting).
  const std::vector<PixelRect>& Compare(const std::uint32_t* frame);
  // Remembers frame, which Compare reported whole and which the screen now shows; the next
  // comparison is against it. Does nothing after a comparison of parts.
  void Remember(const std::uint32_t* frame);
  // The next comparison reports the whole frame (nothing is known of what the screen shows).
  void Forget() { known_ = false; }

 private:
  std::vector<std::uint32_t> last_;
  std::vector<PixelRect> parts_;
  bool known_ = false;
};

// Scales the frame into its viewport of a window with bilinear filtering. Every window pixel is a
// function of the frame alone, so scaling a part of the window gives exactly the pixels that
// scaling the whole window would: parts can be presented on their own without seams.
class FrameScaler {
 public:
  // Prepares the scaling into viewport (window pixels).
  void SetViewport(const PixelRect& viewport);
  const PixelRect& Viewport() const { return viewport_; }

  // The window pixels whose colour depends on the frame rectangle part; empty when none does.
  PixelRect Affected(const PixelRect& part) const;
  // Writes the window pixels of area (window coordinates, clipped to the viewport) into window, a
  // picture of XRGB pixels whose rows are pitch pixels apart and whose first pixel is the
  // window's top-left one.
  void Scale(const std::uint32_t* frame, const PixelRect& area, std::uint32_t* window,
             int pitch) const;

 private:
  // For every column (row) of the viewport: the two frame columns (rows) it is mixed from and
  // the weight of the second one, in 256ths (with weight 0 both are the same).
  struct Tap {
    int first = 0;
    int second = 0;
    std::uint32_t weight = 0;
  };
  static std::vector<Tap> Taps(int out, int in);

  PixelRect viewport_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  // Two frame rows scaled across, reused from one window row to the next.
  mutable std::vector<std::uint32_t> across_[2];
};

}  // namespace host
