// What the browser's game's start is measured against, beside the bare canvas page: a bare
// WebAssembly program, built by the same emcc, that fills one 800 x 600 frame in its memory and
// puts it on the page's canvas, as the game puts its frames there, and marks the moment
// (bench/web_start.py). No runtime beyond what that needs: no Asyncify, no file system.

#include <emscripten.h>

#include <cstdint>
#include <vector>

// clang-format off
EM_JS(void, reference_show, (const std::uint8_t* rgba, int width, int height), {
  const canvas = document.getElementById("frame");
  const context = canvas.getContext("2d", {alpha: false});
  const frame = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                              width, height);
  context.putImageData(frame, 0, 0);
  performance.mark("paare-board");
});
// clang-format on

int main() {
  constexpr int kWidth = 800;
  constexpr int kHeight = 600;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 0x20;
    rgba[i + 1] = 0x40;
    rgba[i + 2] = 0x80;
    rgba[i + 3] = 0xFF;
  }
  reference_show(rgba.data(), kWidth, kHeight);
  return 0;
}
