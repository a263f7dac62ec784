// The BMP and JPEG decoders: pictures built byte by byte here, in every layout the game may meet,
// and damaged files that must be refused without crashing.

#include "platform/host/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/jpeg_check.h"
#include "platform/host/jpeg_scans.h"
#include "tests/platform/bmp_builder.h"
#include "tests/platform/codec_samples.h"

namespace {

using namespace bmp_builder;

// A channel of bits bits widened to eight, its largest value becoming 255.
std::uint32_t Widen(std::uint32_t value, int bits) {
  // The division truncates, and the tests compare exact pixels, so the decoder has to agree: 16 in
  // five bits becomes 16 * 255 / 31 = 131, where rounding or repeating the top bits would give
  // 132. bits must be at least 1, since 0 would divide by zero.
  return value * 255 / ((1u << bits) - 1);
}

// Turns 5-5-5 words into 0x00RRGGBB and ignores bit 15. 0x4101 holds 16, 8 and 1, which widen to
// 131, 65 and 8, so the result is 0x834108.
std::vector<std::uint32_t> From555(const Grid& grid) {
  std::vector<std::uint32_t> out;
  for (const std::uint32_t v : grid.values) {
    out.push_back(Widen((v >> 10) & 31, 5) << 16 | Widen((v >> 5) & 31, 5) << 8 | Widen(v & 31, 5));
  }
  return out;
}

// Green has six bits here, so it is masked with 63 and widened from 6: 0x8421 holds 16, 33 and 1,
// which become 131, 133 and 8, or 0x838508.
std::vector<std::uint32_t> From565(const Grid& grid) {
  std::vector<std::uint32_t> out;
  for (const std::uint32_t v : grid.values) {
    out.push_back(Widen((v >> 11) & 31, 5) << 16 | Widen((v >> 5) & 63, 6) << 8 | Widen(v & 31, 5));
  }
  return out;
}

// One well-formed file with the picture it must decode to. height is the positive picture height
// even where the file stores a negative one, and expected must hold width * height values with a
// zero top byte.
struct BmpCase {
  // Becomes the last part of the GoogleTest name, so it must be unique within the suite and hold
  // just letters, digits and underscores.
  std::string name;
  Bytes file;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> expected;  // rows from the top
};

// GoogleTest finds this operator when it prints a parameter; without it a failure would show the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const BmpCase& c) {
  return out << c.name;
}

// Two colours, index (x + y) % 2, 11 pixels wide: two bytes of bits and two bytes of padding.
BmpCase Depth1Checkerboard() {
  // Eleven one-bit pixels do not fill two bytes: the top row is 01010101 010, stored as 0x55 0x40,
  // the last three bits moved up to the high end of their byte.
  const Grid grid =
      MakeGrid(11, 3, [](int x, int y) { return static_cast<std::uint32_t>(x + y) % 2; });
  const std::vector<std::uint32_t> palette = {0x102030, 0xF0E0D0};
  const BmpSpec spec = Spec(11, 3, 1, PackRows(grid, 1)).Palette(palette);
  return {"Depth1Checkerboard", BuildBmp(spec), 11, 3, Lookup(grid, palette)};
}

BmpCase Depth4Width5() {
  // Indices run from 0 to 14, each used once. Five pixels are an odd number of half bytes, so the
  // top row 0 1 2 3 4 is stored as 0x01 0x23 0x40 plus one padding byte.
  const Grid grid =
      MakeGrid(5, 3, [](int x, int y) { return static_cast<std::uint32_t>(x + 5 * y); });
  const auto palette = DistinctPalette(16);
  const BmpSpec spec = Spec(5, 3, 4, PackRows(grid, 4)).Palette(palette);
  return {"Depth4Width5", BuildBmp(spec), 5, 3, Lookup(grid, palette)};
}

// Twelve palette entries only (biClrUsed = 12), three pixels wide.
BmpCase Depth8ShortPalette() {
  // Indices 0 to 11 use each of the twelve entries once. The pixels start at 14 + 40 + 12 * 4 =
  // 102, so a decoder that expected 256 entries would look far past them.
  const Grid grid =
      MakeGrid(3, 4, [](int x, int y) { return static_cast<std::uint32_t>(x + 3 * y); });
  const auto palette = DistinctPalette(12);
  const BmpSpec spec = Spec(3, 4, 8, PackRows(grid, 8)).ColoursUsed(12).Palette(palette);
  return {"Depth8ShortPalette", BuildBmp(spec), 3, 4, Lookup(grid, palette)};
}

// Pure red, green, blue and white catch a wrong mask or shift; 0x4101 has a different small value
// in each channel and catches wrong widening.
const Grid k555 = {3, 2, {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x4101, 0x0000}};
// The same six kinds of pixel for 5-6-5 words. In 0x8421 green is 33, which does not fit five
// bits, so reading it as 5-5-5 shows up.
const Grid k565 = {3, 2, {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8421, 0x0000}};

// No masks are written: 16 bits with BI_RGB means 5-5-5 by definition of the format. Each row is
// six bytes of pixels and two of padding.
BmpCase Depth16Rgb555() {
  const BmpSpec spec = Spec(3, 2, 16, PackRows(k555, 16));
  return {"Depth16Rgb555", BuildBmp(spec), 3, 2, From555(k555)};
}

BmpCase Depth16Bitfields565() {
  // With a 40-byte header BuildBmp() writes the first three masks after the header, so the pixels
  // start at 14 + 40 + 12 = 66. The fourth value is not written.
  const BmpSpec spec = Spec(3, 2, 16, PackRows(k565, 16))
                           .Compression(kBiBitfields)
                           .Masks({{0xF800, 0x07E0, 0x001F, 0}});
  return {"Depth16Bitfields565", BuildBmp(spec), 3, 2, From565(k565)};
}

// Shared by the 24-bit and 32-bit cases. The rows differ and most values have three different
// channels, so flipped rows or swapped red and blue cannot pass. At 24 bits a row is 15 bytes plus
// one of padding.
const Grid kRgb5x2 = {5,
                      2,
                      {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFEDCBA,  //
                       0xFFFFFF, 0x000000, 0x808080, 0x010203, 0xA0B0C0}};
// At 24 bits a row is nine bytes plus three of padding, the largest padding a row can need.
const Grid kRgb3x2 = {3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFEDCBA, 0x010203}};

BmpCase Depth24Width5() {
  // PackRows() writes the low byte first, which gives the blue, green, red order of a BMP:
  // 0x123456 is stored as 56 34 12.
  const BmpSpec spec = Spec(5, 2, 24, PackRows(kRgb5x2, 24));
  return {"Depth24Width5", BuildBmp(spec), 5, 2, kRgb5x2.values};
}

BmpCase Depth24Width3TopDown() {
  // The negative height and the true passed to PackRows() belong together; changing one alone
  // would store the rows upside down. The expected height stays 2.
  const BmpSpec spec = Spec(3, -2, 24, PackRows(kRgb3x2, 24, true));
  return {"Depth24Width3TopDown", BuildBmp(spec), 3, 2, kRgb3x2.values};
}

BmpCase Depth8TopDown() {
  // 7 * x + y differs for each of the 15 pixels, so a flipped or shifted row gives other colours.
  // colours_used stays 0, which for 8 bits stands for the full 256 entries.
  const Grid grid =
      MakeGrid(5, 3, [](int x, int y) { return static_cast<std::uint32_t>(7 * x + y); });
  const auto palette = DistinctPalette(256);
  const BmpSpec spec = Spec(5, -3, 8, PackRows(grid, 8, true)).Palette(palette);
  return {"Depth8TopDown", BuildBmp(spec), 5, 3, Lookup(grid, palette)};
}

// 32 bits without masks: the fourth byte is zero in most writers, but not in all.
BmpCase Depth32SpareByteZero() {
  // Four bytes per pixel need no row padding, and the fourth one comes from the zero top byte of
  // the values.
  const BmpSpec spec = Spec(5, 2, 32, PackRows(kRgb5x2, 32));
  return {"Depth32SpareByteZero", BuildBmp(spec), 5, 2, kRgb5x2.values};
}

BmpCase Depth32SpareByteSet() {
  Grid grid = kRgb5x2;
  // The spare bytes run from 1 to 226 and are never zero. The expected colours are the unmarked
  // ones, so a decoder that let the fourth byte through would fail the exact comparison.
  for (std::size_t i = 0; i < grid.values.size(); ++i) {
    grid.values[i] |= static_cast<std::uint32_t>(i * 25 + 1) << 24;
  }
  const BmpSpec spec = Spec(5, 2, 32, PackRows(grid, 32));
  return {"Depth32SpareByteSet", BuildBmp(spec), 5, 2, kRgb5x2.values};
}

// A V4 header with an alpha mask: transparent and half transparent pixels keep their colour.
BmpCase V4Depth32AlphaMask() {
  Grid grid = kRgb3x2;
  const std::array<std::uint32_t, 6> alpha = {0x00, 0x80, 0xFF, 0x00, 0x01, 0x7F};
  // The alpha goes into the byte that the fourth mask below names. The expected picture is built
  // without it, so blending or multiplying by alpha would fail.
  for (std::size_t i = 0; i < grid.values.size(); ++i)
    grid.values[i] |= alpha[i] << 24;
  // A V4 header holds the four masks itself, so nothing stands between it and the pixels, which
  // start at 14 + 108 = 122.
  const BmpSpec spec = Spec(3, 2, 32, PackRows(grid, 32))
                           .Header(108)
                           .Compression(kBiBitfields)
                           .Masks({{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}});
  return {"V4Depth32AlphaMask", BuildBmp(spec), 3, 2, kRgb3x2.values};
}

// The stored words differ from the expected ones in each channel's place: 0x123456 is stored as
// 0x56341200. Of the lists, AllBmps() alone includes this case.
BmpCase V5Depth32SwappedMasks() {
  return {"V5Depth32SwappedMasks", SwappedMasksBmp(), 3, 2, kSwappedMasksColours};
}

BmpCase V5Depth16Bitfields565() {
  // The same pixels and masks as in Depth16Bitfields565(), but the masks lie inside the 124-byte
  // header. A decoder that skipped twelve more bytes for them would misplace the pixels.
  const BmpSpec spec = Spec(3, 2, 16, PackRows(k565, 16))
                           .Header(124)
                           .Compression(kBiBitfields)
                           .Masks({{0xF800, 0x07E0, 0x001F, 0}});
  return {"V5Depth16Bitfields565", BuildBmp(spec), 3, 2, From565(k565)};
}

BmpCase V4Depth8() {
  // Indices 200 to 208, each used once, lie near the end of the palette, so a palette read from
  // offset 54 instead of 14 + 108 = 122 gives wrong colours.
  const Grid grid =
      MakeGrid(3, 3, [](int x, int y) { return static_cast<std::uint32_t>(200 + x * 3 + y); });
  const auto palette = DistinctPalette(256);
  const BmpSpec spec = Spec(3, 3, 8, PackRows(grid, 8)).Header(108).Palette(palette);
  return {"V4Depth8", BuildBmp(spec), 3, 3, Lookup(grid, palette)};
}

BmpCase V5Depth24() {
  // The mask fields of the header are written as zeros here; with BI_RGB they must not be applied.
  const BmpSpec spec = Spec(5, 2, 24, PackRows(kRgb5x2, 24)).Header(124);
  return {"V5Depth24", BuildBmp(spec), 5, 2, kRgb5x2.values};
}

// OS/2 headers: 16-bit sizes and three-byte palette entries.
BmpCase Os2Depth8() {
  // Indices 241 to 250 sit near the end of the 768-byte palette. Entry 241 starts at byte 241 * 3
  // = 723; steps of four bytes would look for it at 964, past the palette.
  const Grid grid =
      MakeGrid(5, 2, [](int x, int y) { return static_cast<std::uint32_t>(250 - x - 5 * y); });
  // The 12-byte header has no field for a colour count, so the full 256 entries have to be there.
  const auto palette = DistinctPalette(256);
  const BmpSpec spec = Spec(5, 2, 8, PackRows(grid, 8)).Header(12).Palette(palette);
  return {"Os2Depth8", BuildBmp(spec), 5, 2, Lookup(grid, palette)};
}

BmpCase Os2Depth1() {
  // The top row alternates 0 and 1, while x * 1 + x is even and makes the lower row all 0, so
  // exchanged rows are noticed. The ninth pixel spills into a second byte.
  const Grid grid =
      MakeGrid(9, 2, [](int x, int y) { return static_cast<std::uint32_t>(x * y + x) % 2; });
  const std::vector<std::uint32_t> palette = {0xFFFF00, 0x0000A0};
  const BmpSpec spec = Spec(9, 2, 1, PackRows(grid, 1)).Header(12).Palette(palette);
  return {"Os2Depth1", BuildBmp(spec), 9, 2, Lookup(grid, palette)};
}

BmpCase Os2Depth24() {
  // With neither palette nor masks, the pixels start right after the headers, at 14 + 12 = 26.
  const BmpSpec spec = Spec(3, 2, 24, PackRows(kRgb3x2, 24)).Header(12);
  return {"Os2Depth24", BuildBmp(spec), 3, 2, kRgb3x2.values};
}

// Runs, a literal with its pad byte, a move, row ends and the end code, bottom row first.
const Bytes kRle8Stream = {
    0x03, 0x01, 0x02, 0x02, 0x00, 0x00,                          // bottom: 1 1 1 2 2
    0x00, 0x03, 0x05, 0x06, 0x07, 0x00, 0x02, 0x03, 0x00, 0x00,  // middle: 5 6 7 3 3
    0x00, 0x02, 0x02, 0x00, 0x03, 0x04, 0x00, 0x01,              // top: skip 2, then 4 4 4
};
// Rows from the top, so in the reverse order of the stream. The two pixels skipped by the move are
// never written and are expected as index 0.
const Grid kRle8Picture = {5, 3, {0, 0, 4, 4, 4, 5, 6, 7, 3, 3, 1, 1, 1, 2, 2}};

BmpCase Rle8() {
  const auto palette = DistinctPalette(8);
  const BmpSpec spec =
      Spec(5, 3, 8, kRle8Stream).Compression(kBiRle8).ColoursUsed(8).Palette(palette);
  return {"Rle8", BuildBmp(spec), 5, 3, Lookup(kRle8Picture, palette)};
}

// In a run the two halves of the value byte take turns, high half first, so 02 12 gives 1 2. The
// move then goes from x = 2 in the bottom row to x = 3 in the middle one. The literal takes five
// half bytes from 56 78 90, drops the sixth, and needs one more byte to end on an even count.
const Bytes kRle4Stream = {
    0x02, 0x12,                          // bottom: 1 2
    0x00, 0x02, 0x01, 0x01,              // move one right and one up
    0x02, 0x34,                          // middle, from x = 3: 3 4
    0x00, 0x00,                          // row end
    0x00, 0x05, 0x56, 0x78, 0x90, 0x00,  // top: five literal pixels, padded to four bytes
    0x00, 0x01,
};
// Pixels the stream jumps over are index 0: the last three of the bottom row and the first three
// of the middle one.
const Grid kRle4Picture = {5, 3, {5, 6, 7, 8, 9, 0, 0, 0, 3, 4, 1, 2, 0, 0, 0}};

BmpCase Rle4() {
  const auto palette = DistinctPalette(16);
  const BmpSpec spec = Spec(5, 3, 4, kRle4Stream).Compression(kBiRle4).Palette(palette);
  return {"Rle4", BuildBmp(spec), 5, 3, Lookup(kRle4Picture, palette)};
}

// Every layout that every system's decoder reads to the exact pixels. (Colour masks in an unusual
// order are not among them: the Windows Imaging Component reads only the common ones.)
std::vector<BmpCase> ValidBmps() {
  // A case joins the exact-pixel test by being listed here; through AllBmps() it also joins the
  // truncation and damaged-header tests.
  return {Depth1Checkerboard(),
          Depth4Width5(),
          Depth8ShortPalette(),
          Depth8TopDown(),
          Depth16Rgb555(),
          Depth16Bitfields565(),
          Depth24Width5(),
          Depth24Width3TopDown(),
          Depth32SpareByteZero(),
          Depth32SpareByteSet(),
          V4Depth32AlphaMask(),
          V5Depth16Bitfields565(),
          V4Depth8(),
          V5Depth24(),
          Os2Depth8(),
          Os2Depth1(),
          Os2Depth24(),
          Rle8(),
          Rle4()};
}

// Adds nothing to the base class; TEST_P needs a named fixture that carries the parameter type.
class BmpDecodeValid : public testing::TestWithParam<BmpCase> {};

TEST_P(BmpDecodeValid, GivesExactPixels) {
  const BmpCase& c = GetParam();
  std::string error;
  const std::optional<host::Image> image = host::DecodeBmp(c.file, &error);
  ASSERT_TRUE(image.has_value()) << error;
  // Sizes are asserted, not just expected, because the loops below index both vectors with them; a
  // mismatch must end the test first.
  ASSERT_EQ(image->width, c.width);
  ASSERT_EQ(image->height, c.height);
  ASSERT_EQ(image->pixels.size(), c.expected.size());
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      // The whole 32-bit value is compared, so the top byte has to be 0 as well.
      EXPECT_EQ(image->At(x, y), c.expected[static_cast<std::size_t>(y * c.width + x)])
          << "pixel (" << x << ", " << y << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BmpDecodeValid, testing::ValuesIn(ValidBmps()),
                         [](const testing::TestParamInfo<BmpCase>& param_info) {
                           // Gives readable names such as
                           // Layouts/BmpDecodeValid.GivesExactPixels/Rle8 in place of running
                           // numbers.
                           return param_info.param.name;
                         });

// ---------------------------------------------------------------------------------------------
// Damaged BMP files.

BmpSpec Plain24(int width, int height) {
  // An intact picture for the cases to spoil. At 2 x 2 it has two rows of six bytes plus two of
  // padding, so the file is 14 + 40 + 16 = 70 bytes.
  const Grid grid =
      MakeGrid(width, height, [](int x, int y) { return static_cast<std::uint32_t>(x * 977 + y); });
  return Spec(width, height, 24, PackRows(grid, 24));
}

// An intact 8-bit picture whose pixels are all index 0, valid for any palette of at least one
// entry. colours sets both the count in the header and the number of entries written.
BmpSpec Paletted8(int width, int height, std::uint32_t colours) {
  const Grid grid = MakeGrid(width, height, [](int, int) { return 0u; });
  return Spec(width, height, 8, PackRows(grid, 8))
      .ColoursUsed(colours)
      .Palette(DistinctPalette(static_cast<int>(colours)));
}

// Wraps a run-length stream in an otherwise intact 5 x 3 file, so that the stream alone decides
// the outcome. The limits the cases below play with are rows of five, three rows and colours
// entries.
BmpSpec Rle8Spec(Bytes stream, std::uint32_t colours = 8) {
  return Spec(5, 3, 8, std::move(stream))
      .Compression(kBiRle8)
      .ColoursUsed(colours)
      .Palette(DistinctPalette(static_cast<int>(colours)));
}

// Keeps the first keep bytes. keep must not exceed the size, because resize() would then append
// zeros instead of cutting.
Bytes Cut(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// A file that must be refused, whatever the reason given. The name serves as the test name, under
// the same rules as in BmpCase.
struct DamagedCase {
  std::string name;
  Bytes file;
};

std::ostream& operator<<(std::ostream& out, const DamagedCase& c) {
  return out << c.name;
}

// Each case spoils one thing in a file that would otherwise decode, so that the check meant for it
// is the one that has to catch it. A few, such as random bytes, are no picture at all.
std::vector<DamagedCase> DamagedBmps() {
  std::vector<DamagedCase> cases;
  auto add = [&cases](std::string name, Bytes file) {
    cases.push_back({std::move(name), std::move(file)});
  };
  // Changes a copy of the spec and builds it afterwards, so offsets and sizes that BuildBmp()
  // derives still fit the data. Damage that BuildBmp() cannot express is done on the finished
  // bytes instead.
  auto with = [](BmpSpec spec, auto change) {
    change(spec);
    return BuildBmp(spec);
  };
  // 5 x 4 pixels: 54 bytes of headers and four rows of 16, 118 bytes in all.
  const Bytes good24 = BuildBmp(Plain24(5, 4));
  const Bytes good8 = BuildBmp(Paletted8(3, 3, 256));

  add("Empty", {});
  add("RandomBytes", {0x5A, 0x13, 0xC7, 0x00, 0xFF, 0x42, 0x99, 0x01, 0x7E, 0x80, 0x3B, 0xD2});
  add("MagicOnly", {'B', 'M'});
  add("FileHeaderOnly", Cut(good24, 14));
  // Ends right after the compression field, the twentieth byte of the 40-byte header.
  add("InfoHeaderTruncated", Cut(good24, 14 + 20));
  // Leaves 100 bytes of the palette, 25 of its 256 entries.
  add("PaletteTruncated", Cut(good8, 14 + 40 + 100));
  // The lost byte is the padding of the last stored row (15 bytes of colour, one of padding), so
  // no colour is missing; the file must be refused all the same.
  add("PixelDataOneByteShort", Cut(good24, good24.size() - 1));
  // 30 of the 64 pixel bytes remain, which ends inside the second stored row.
  add("PixelDataHalf", Cut(good24, 14 + 40 + 30));
  add("NotBmpMagic", [&] {
    Bytes b = good24;
    b[0] = 'P';
    return b;
  }());
  // 100000 * 100000 is 10,000,000,000 pixels, more than 32 bits can hold, so a size computed in 32
  // bits would wrap to something smaller.
  add("HugeWidthAndHeight", with(Plain24(2, 2), [](BmpSpec& s) {
        s.width = 100000;
        s.height = 100000;
      }));
  add("HugeTopDown", with(Plain24(2, 2), [](BmpSpec& s) {
        s.width = 100000;
        s.height = -100000;
      }));
  // A negative height is turned positive to get the row count, but -INT_MIN does not fit an int.
  // This value has to be caught before or without that negation.
  add("HeightMinInt", with(Plain24(2, 2), [](BmpSpec& s) { s.height = INT_MIN; }));
  add("ZeroWidth", with(Plain24(2, 2), [](BmpSpec& s) { s.width = 0; }));
  add("ZeroHeight", with(Plain24(2, 2), [](BmpSpec& s) { s.height = 0; }));
  add("NegativeWidth", with(Plain24(2, 2), [](BmpSpec& s) { s.width = -2; }));
  add("BitCount7", with(Plain24(2, 2), [](BmpSpec& s) { s.bits = 7; }));
  add("BitCount0", with(Plain24(2, 2), [](BmpSpec& s) { s.bits = 0; }));
  add("BitCount64", with(Plain24(2, 2), [](BmpSpec& s) { s.bits = 64; }));
  // Every one of the 300 entries is present: it is the count itself that is wrong.
  add("PaletteCount300", with(Paletted8(3, 3, 256), [](BmpSpec& s) {
        s.colours_used = 300;
        s.palette = DistinctPalette(300);
      }));
  // One bit per pixel can address two colours, so a count of 3 is too many. The twelve bytes are
  // three rows of four, just what a 3 x 3 picture needs at 1 bit, which leaves the count as the
  // sole fault.
  add("PaletteCount3For1Bit", with(Paletted8(3, 3, 3), [](BmpSpec& s) {
        s.bits = 1;
        s.pixels = Bytes(12, 0);
      }));
  // The second pixel of the bottom row, with entries 0 to 3 in the palette.
  add("PixelOutsidePalette", with(Paletted8(3, 3, 4), [](BmpSpec& s) { s.pixels[1] = 9; }));
  // BuildBmp() treats a size of 20 like 40 and writes all the usual fields, so the size field
  // alone is out of line.
  add("UnknownHeaderSize", with(Plain24(2, 2), [](BmpSpec& s) { s.header_size = 20; }));
  add("HeaderSizeHuge", [&] {
    Bytes b = good24;
    // The size is stored low byte first, so its fourth byte is the highest: 40 becomes 0x7F000028.
    // Adding 14 to that still fits a signed 32-bit value, but lies far past the end of the file.
    b[14 + 3] = 0x7F;
    return b;
  }());
  add("JpegCompression", with(Plain24(2, 2), [](BmpSpec& s) { s.compression = 4; }));
  // BuildBmp() does write the three masks, all zero, and moves the pixels behind them; the
  // combination with 24 bits is what must be refused.
  add("BitfieldsOn24Bits", with(Plain24(2, 2), [](BmpSpec& s) { s.compression = kBiBitfields; }));
  // Six bytes after the header hold the first mask and half of the second.
  add("BitfieldMasksMissing", Cut(with(Plain24(1, 1),
                                       [](BmpSpec& s) {
                                         s.bits = 16;
                                         s.compression = kBiBitfields;
                                         s.masks = {0xF800, 0x07E0, 0x001F, 0};
                                       }),
                                  14 + 40 + 6));
  // An offset of 0 would make the file header itself the pixel data.
  add("PixelOffsetZero", with(Plain24(2, 2), [](BmpSpec& s) { s.pixel_offset = 0; }));
  add("PixelOffsetPastEnd", with(Plain24(2, 2), [](BmpSpec& s) { s.pixel_offset = 100000; }));
  // The offset 64 lies inside the 70-byte file but leaves six bytes where the two rows need 16, so
  // checking the start alone is not enough.
  add("PixelOffsetNearEnd", with(Plain24(2, 2), [](BmpSpec& s) { s.pixel_offset = 14 + 40 + 10; }));

  // Run-length streams.
  add("Rle8RunPastRowEnd", BuildBmp(Rle8Spec({0x07, 0x01, 0x00, 0x01})));
  // Two pixels are already set when the literal of four begins, so it would reach x = 6 in a row
  // of five. The literal alone would fit.
  add("Rle8LiteralPastRowEnd",
      BuildBmp(Rle8Spec({0x02, 0x01, 0x00, 0x04, 1, 2, 3, 4, 0x00, 0x01})));
  // Three row ends lead to row 3, above the top row 2, and the run that follows would write
  // outside the picture.
  add("Rle8RowsPastTop",
      BuildBmp(Rle8Spec({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x01})));
  add("Rle8MovePastTop", BuildBmp(Rle8Spec({0x00, 0x02, 0x00, 0x09, 0x01, 0x01, 0x00, 0x01})));
  // Two full rows and then nothing: neither the top row nor the code 00 01 arrives.
  add("Rle8NoEndCode", BuildBmp(Rle8Spec({0x05, 0x01, 0x00, 0x00, 0x05, 0x02})));
  // The last byte is a run length without the value that should follow it.
  add("Rle8EndsInsideRun", BuildBmp(Rle8Spec({0x05, 0x01, 0x00, 0x00, 0x05})));
  // The move has its step to the right but lacks the step up.
  add("Rle8EndsInsideMove", BuildBmp(Rle8Spec({0x00, 0x02, 0x01})));
  add("Rle8EndsInsideLiteral", BuildBmp(Rle8Spec({0x00, 0x04, 0x01, 0x02})));
  // Index 7 with a palette of four entries: runs need the same index check as plain pixels.
  add("Rle8IndexOutsidePalette", BuildBmp(Rle8Spec({0x02, 0x07, 0x00, 0x01}, 4)));
  // The stream is the one Rle8() decodes, so the negative height is all that is wrong; run-length
  // rows can be stored from the bottom only.
  add("Rle8TopDown", with(Rle8Spec(kRle8Stream), [](BmpSpec& s) { s.height = -3; }));
  // The palette goes too, since a 24-bit picture has none; what remains wrong is run-length coding
  // at that depth.
  add("Rle8On24Bits", with(Rle8Spec(kRle8Stream), [](BmpSpec& s) {
        s.bits = 24;
        s.palette.clear();
        s.colours_used = 0;
      }));
  // Rle8Spec() is reused for its 5 x 3 frame and then switched to 4 bits; sixteen colours are all
  // that half a byte can address.
  add("Rle4RunPastRowEnd", with(Rle8Spec({0x08, 0x12, 0x00, 0x01}, 16), [](BmpSpec& s) {
        s.bits = 4;
        s.compression = kBiRle4;
      }));
  // Five literal pixels take three bytes and one of padding, but two bytes follow.
  add("Rle4LiteralTruncated", with(Rle8Spec({0x00, 0x05, 0x12, 0x34}, 16), [](BmpSpec& s) {
        s.bits = 4;
        s.compression = kBiRle4;
      }));
  return cases;
}

class BmpDecodeDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(BmpDecodeDamaged, IsRefusedWithReason) {
  std::string error;
  const std::optional<host::Image> image = host::DecodeBmp(GetParam().file, &error);
  // The message is evaluated on failure alone, when the optional does hold a picture, so reading
  // image->width here never touches an empty optional.
  EXPECT_FALSE(image.has_value()) << image->width << " x " << image->height;
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(host::DecodeBmp(GetParam().file).has_value());  // no error string wanted
}

INSTANTIATE_TEST_SUITE_P(Files, BmpDecodeDamaged, testing::ValuesIn(DamagedBmps()),
                         [](const testing::TestParamInfo<DamagedCase>& param_info) {
                           return param_info.param.name;
                         });

// The size check comes before anything else looks at the pixel data: no buffer for the claimed
// picture is ever allocated.
TEST(BmpDecode, HugeHeaderIsRefusedBySize) {
  // The files hold just the 16 pixel bytes of a 2 x 2 picture. The products reach from about 33.6
  // million to nearly 2^62 pixels, and INT_MIN also tests the negation of the height.
  for (const auto& [width, height] : {std::pair{100000, 100000}, std::pair{1, INT_MIN},
                                      std::pair{65536, 513}, std::pair{INT_MAX, -INT_MAX}}) {
    BmpSpec spec = Plain24(2, 2);
    spec.width = width;
    spec.height = height;
    std::string error;
    EXPECT_FALSE(host::DecodeBmp(BuildBmp(spec), &error).has_value()) << width << " x " << height;
    // Ties the test to the wording: the decoder's message for an oversized picture must contain
    // "large", and its other messages must not, as the table below checks.
    EXPECT_NE(error.find("large"), std::string::npos) << width << " x " << height << ": " << error;
  }
  // Over the side or the pixel limit by one is refused by size; exactly the largest pictures
  // allowed get past the size check (and then lack their pixels).
  const struct {
    // The table brackets both limits for BMP. 8192 passes as a side and 8193 does not; 2048 * 2048
    // and 8192 * 512 are both 4,194,304 pixels and pass, while 2049 * 2048 does not. Negative
    // heights count by their size.
    int width;
    int height;
    bool too_large;
  } limits[] = {{8193, 1, true},   {1, 8193, true},     {1, -8193, true},   {2049, 2048, true},
                {8192, 513, true}, {2048, 2048, false}, {8192, 512, false}, {1, -8192, false}};
  for (const auto& limit : limits) {
    BmpSpec spec = Plain24(2, 2);
    spec.width = limit.width;
    spec.height = limit.height;
    std::string error;
    EXPECT_FALSE(host::DecodeBmp(BuildBmp(spec), &error).has_value());
    // Every row is refused, so the reason is what tells the two kinds apart.
    EXPECT_EQ(error.find("large") != std::string::npos, limit.too_large)
        << limit.width << " x " << limit.height << ": " << error;
  }
}

// Every valid layout, and the colour masks that only some systems read.
std::vector<BmpCase> AllBmps() {
  // For tests that do not compare colours. The added case stays out of ValidBmps() because the
  // exact-pixel test runs on each system's decoder.
  std::vector<BmpCase> cases = ValidBmps();
  cases.push_back(V5Depth32SwappedMasks());
  return cases;
}

TEST(BmpDecode, RefusesEveryTruncation) {
  for (const BmpCase& c : AllBmps()) {
    // Stops one short of the full size, since the whole file is valid. BuildBmp() puts the pixel
    // data last, so the longest cuts lose a padding byte or part of the end code.
    for (std::size_t keep = 0; keep < c.file.size(); ++keep) {
      const Bytes cut(c.file.begin(), c.file.begin() + static_cast<std::ptrdiff_t>(keep));
      EXPECT_FALSE(host::DecodeBmp(cut).has_value()) << c.name << " cut to " << keep << " bytes";
    }
  }
}

// Headers with random bytes changed: whatever the outcome, no crash, and a picture that is
// returned is whole and opaque.
TEST(BmpDecode, SurvivesDamagedHeaders) {
  // With a fixed seed and plain remainders the sequence is the same on every run and standard
  // library, so the round number in a message is enough to repeat a failure.
  std::mt19937 random(20240611);
  const std::vector<BmpCase> cases = AllBmps();
  for (int round = 0; round < 4000; ++round) {
    Bytes file = cases[random() % cases.size()].file;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      // Aims at the first 70 bytes: file header, 40-byte header and the 16 bytes after it, where
      // masks, palette or pixels begin. Some files are shorter (Os2Depth24 has 50 bytes), hence
      // the minimum.
      const std::size_t at = random() % std::min<std::size_t>(file.size(), 14 + 40 + 16);
      file[at] = static_cast<std::uint8_t>(random());
    }
    const std::optional<host::Image> image = host::DecodeBmp(file);
    // A refusal is a fine outcome here, as is a picture, because a changed byte may be harmless.
    if (!image) continue;
    // Checked before the casts below, which would turn a negative size into a huge one.
    ASSERT_GT(image->width, 0);
    ASSERT_GT(image->height, 0);
    ASSERT_EQ(image->pixels.size(),
              static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height));
    for (const std::uint32_t pixel : image->pixels)
      ASSERT_EQ(pixel >> 24, 0u) << "round " << round;
  }
}

// ---------------------------------------------------------------------------------------------
// JPEG.

// Six flat 16 x 16 blocks, so that colour subsampling does not blur the block centres.
host::Image Blocks() {
  const std::array<std::uint32_t, 6> colours = {0xE01010, 0x10C020, 0x2030D0,
                                                0xF0F0F0, 0x202020, 0x808000};
  host::Image image(48, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 48; ++x) {
      // Three blocks to a row: the pixel (40, 20) gives 20 / 16 * 3 + 40 / 16 = 5, the last
      // colour.
      image.At(x, y) = colours[static_cast<std::size_t>(y / 16 * 3 + x / 16)];
    }
  }
  return image;
}

// The largest difference in any one of the three channels: 0x102030 and 0x122B30 differ by 2, 11
// and 0, which gives 11. The top byte is left out, so callers check it with ExpectOpaque().
int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    // Both sides become int before the subtraction; unsigned values would wrap when the second is
    // larger.
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    worst = std::max(worst, std::abs(d));
  }
  return worst;
}

// Opaque means a top byte of 0. A failed ASSERT leaves this helper but not the test that called
// it, and it needs the return type void.
void ExpectOpaque(const host::Image& image) {
  for (const std::uint32_t pixel : image.pixels)
    ASSERT_EQ(pixel >> 24, 0u);
}

TEST(JpegRoundTrip, KeepsSizeAndColours) {
  const host::Image original = Blocks();
  const Bytes file = host::EncodeJpeg(original, 95);
  ASSERT_FALSE(file.empty());
  std::string error;
  const std::optional<host::Image> decoded = host::DecodeJpeg(file, &error);
  ASSERT_TRUE(decoded.has_value()) << error;
  ASSERT_EQ(decoded->width, 48);
  ASSERT_EQ(decoded->height, 32);
  ASSERT_EQ(decoded->pixels.size(), 48u * 32u);
  ExpectOpaque(*decoded);
  // Two points are read in each block, its centre and one more, both well inside the edges. For
  // the last block (bx = 2, by = 1) they are (40, 24) and (37, 26).
  for (int by = 0; by < 2; ++by) {
    for (int bx = 0; bx < 3; ++bx) {
      for (const auto& [x, y] :
           {std::pair{bx * 16 + 8, by * 16 + 8}, std::pair{bx * 16 + 5, by * 16 + 10}}) {
        EXPECT_LE(ChannelDistance(decoded->At(x, y), original.At(x, y)), 8)
            << "pixel (" << x << ", " << y << ") " << std::hex << decoded->At(x, y);
      }
    }
  }
}

TEST(JpegRoundTrip, OddSizeAndLowQuality) {
  // Smaller than the 8 x 8 blocks JPEG works in, so the encoder has to fill up a block and the
  // decoder has to cut the picture back to 5 x 3.
  host::Image original(5, 3, 0x336699);
  for (const int quality : {1, 50}) {
    const std::optional<host::Image> decoded =
        host::DecodeJpeg(host::EncodeJpeg(original, quality));
    ASSERT_TRUE(decoded.has_value()) << "quality " << quality;
    EXPECT_EQ(decoded->width, 5);
    EXPECT_EQ(decoded->height, 3);
    // Quality 1 rounds the coefficients very coarsely, so the tolerance is three times that of the
    // test above.
    EXPECT_LE(ChannelDistance(decoded->At(2, 1), 0x336699), 24) << "quality " << quality;
  }
}

TEST(JpegEncode, ClampsQuality) {
  const host::Image image = Blocks();
  // The files are compared byte for byte, so this also relies on the encoder giving the same
  // output for the same input.
  EXPECT_EQ(host::EncodeJpeg(image, -20), host::EncodeJpeg(image, 1));
  EXPECT_EQ(host::EncodeJpeg(image, 0), host::EncodeJpeg(image, 1));
  EXPECT_EQ(host::EncodeJpeg(image, 250), host::EncodeJpeg(image, 100));
}

TEST(JpegEncode, WritesBaselineFile) {
  const Bytes file = host::EncodeJpeg(Blocks(), 75);
  ASSERT_GE(file.size(), 4u);
  EXPECT_EQ(file[0], 0xFF);
  EXPECT_EQ(file[1], 0xD8);
  EXPECT_EQ(file[file.size() - 2], 0xFF);
  EXPECT_EQ(file[file.size() - 1], 0xD9);
  bool baseline = false;
  bool progressive = false;
  // A plain search for marker bytes. In the coded data FF is followed by 00 or a restart marker,
  // so no pair found there can pass for a frame header.
  for (std::size_t i = 0; i + 1 < file.size(); ++i) {
    if (file[i] != 0xFF) continue;
    baseline = baseline || file[i + 1] == 0xC0;
    progressive = progressive || file[i + 1] == 0xC2;
  }
  EXPECT_TRUE(baseline);
  EXPECT_FALSE(progressive);
}

TEST(JpegEncode, EmptyOrInconsistentImageGivesNothing) {
  EXPECT_TRUE(host::EncodeJpeg(host::Image(), 90).empty());
  EXPECT_TRUE(host::EncodeJpeg(host::Image(0, 5), 90).empty());
  host::Image short_pixels(4, 4);
  // A 4 x 4 picture with 10 pixels instead of 16: the encoder has to compare the count with the
  // size before it reads rows.
  short_pixels.pixels.resize(10);
  EXPECT_TRUE(host::EncodeJpeg(short_pixels, 90).empty());
  // Wider than a JPEG can be: libjpeg refuses it, the process goes on.
  EXPECT_TRUE(host::EncodeJpeg(host::Image(70000, 1), 90).empty());
}

TEST(JpegDecode, GreyscaleBecomesEqualChannels) {
  std::string error;
  const std::optional<host::Image> image = host::DecodeJpeg(codec_samples::kGreyJpeg, &error);
  ASSERT_TRUE(image.has_value()) << error;
  ASSERT_EQ(image->width, 32);
  ASSERT_EQ(image->height, 16);
  ExpectOpaque(*image);
  for (const std::uint32_t pixel : image->pixels) {
    // The left side is not masked, so this also fails if the top byte is not 0.
    EXPECT_EQ(pixel >> 16, pixel & 0xFF);
    EXPECT_EQ((pixel >> 8) & 0xFF, pixel & 0xFF);
  }
  EXPECT_LE(ChannelDistance(image->At(4, 8), 0x282828), 3);
  EXPECT_LE(ChannelDistance(image->At(28, 8), 0xC8C8C8), 3);
}

// CMYK files as Adobe writes them, their samples stored inverted (255 = no ink).
TEST(JpegDecode, AdobeCmykBecomesRgb) {
  std::string error;
  const std::optional<host::Image> image = host::DecodeJpeg(codec_samples::kAdobeCmykJpeg, &error);
  ASSERT_TRUE(image.has_value()) << error;
  ASSERT_EQ(image->width, 32);
  ExpectOpaque(*image);
  // No ink anywhere must come out white. Taking 255 as full ink would make this spot black
  // instead.
  EXPECT_LE(ChannelDistance(image->At(4, 8), 0xFFFFFF), 6) << std::hex << image->At(4, 8);
  EXPECT_LE(ChannelDistance(image->At(28, 8), 0xFF00FF), 6) << std::hex << image->At(28, 8);
}

TEST(JpegDecode, ProgressiveFile) {
  std::string error;
  const std::optional<host::Image> image =
      host::DecodeJpeg(codec_samples::kProgressiveJpeg, &error);
  ASSERT_TRUE(image.has_value()) << error;
  EXPECT_EQ(image->width, 16);
  // The sample spreads the picture over ten scans, as the table in the JpegScans test shows, so
  // the colour comes close when they are combined.
  EXPECT_LE(ChannelDistance(image->At(8, 8), 0x2090E0), 6);
}

// Each scan costs the decoder a pass over the whole picture: a file of more scans than any real
// picture has is refused before it is decoded, by every system's decoder alike.
TEST(JpegDecode, MoreScansThanAnyRealPictureHasAreRefused) {
  const int limit = host::kMaxJpegScans;
  // The two values around the limit pin it down exactly; 694 is a file far above it.
  for (const int scans : {1, 10, limit, limit + 1, 694}) {
    SCOPED_TRACE(testing::Message() << scans << " scans");
    const Bytes file = codec_samples::ProgressiveGreyJpeg(scans);
    // Makes sure the built file has the number of scans the test is about. The stop value 1000
    // must stay above the largest entry, or the count would be capped.
    ASSERT_EQ(host::CountJpegScans(file, 1000), scans);
    std::string error;
    const std::optional<host::Image> image = host::DecodeJpeg(file, &error);
    if (scans <= limit) {
      ASSERT_TRUE(image.has_value()) << error;
      ASSERT_EQ(image->width, 8);
      EXPECT_LE(ChannelDistance(image->At(3, 3), 0x808080), 1) << std::hex << image->At(3, 3);
    } else {
      EXPECT_FALSE(image.has_value());
      // The refusal has to come from the scan check, so the message must contain "scans".
      EXPECT_NE(error.find("scans"), std::string::npos) << error;
    }
  }
}

// Where the first marker of the given kind starts in a JPEG file (0 when there is none).
std::size_t FindMarker(const Bytes& file, std::uint8_t kind) {
  // Starts after the two bytes that open the file, so a real find is never 0. It compares bytes
  // and does not follow segment lengths, so it takes the first matching pair wherever that lies.
  for (std::size_t i = 2; i + 1 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == kind) return i;
  }
  // A function that returns a value cannot use ASSERT, so the failure is recorded and 0 returned.
  ADD_FAILURE() << "no marker " << std::hex << int{kind};
  return 0;
}

// A valid file with the frame header's size replaced.
Bytes WithFrameSize(Bytes file, std::uint16_t width, std::uint16_t height) {
  // Works on baseline files, whose frame header is FF C0. After the marker come two bytes of
  // length and one of precision, then height before width, high byte first: 60000 is written as EA
  // 60.
  const std::size_t frame = FindMarker(file, 0xC0);
  file[frame + 5] = static_cast<std::uint8_t>(height >> 8);
  file[frame + 6] = static_cast<std::uint8_t>(height);
  file[frame + 7] = static_cast<std::uint8_t>(width >> 8);
  file[frame + 8] = static_cast<std::uint8_t>(width);
  return file;
}

// A picture with detail everywhere, so that most of its file is compressed pixel data.
host::Image Texture() {
  host::Image image(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Coordinates below 64 times 4 stay at 252 or less, so no channel runs into the next. The
      // pixel (5, 3) gives 20, 12 and (5 ^ 3) * 4 = 24, or 0x140C18.
      image.At(x, y) = static_cast<std::uint32_t>((x * 4) << 16 | (y * 4) << 8 | ((x ^ y) * 4));
    }
  }
  return image;
}

std::vector<DamagedCase> DamagedJpegs() {
  const Bytes good = host::EncodeJpeg(Texture(), 90);
  // Where the scan header starts; the cuts below are placed before, right behind and well after
  // it.
  const std::size_t scan = FindMarker(good, 0xDA);
  // A scan header for three components is 2 + 12 bytes, so scan + 14 leaves no coded data at all.
  // Cutting two bytes removes the end marker FF D9, and cutting one leaves a lone FF. The last two
  // cases keep all the data and change the claimed size alone.
  std::vector<DamagedCase> cases = {
      {"Empty", {}},
      {"Garbage", {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00}},
      {"SoiOnly", {0xFF, 0xD8}},
      {"SoiThenJunk", {0xFF, 0xD8, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x00, 0x11}},
      {"SoiThenEoi", {0xFF, 0xD8, 0xFF, 0xD9}},
      {"TruncatedToHalf", Cut(good, good.size() / 2)},
      {"TruncatedInsideHeaders", Cut(good, scan / 2)},
      {"TruncatedAfterScanHeader", Cut(good, scan + 14)},
      {"TruncatedInsideScan", Cut(good, (scan + good.size()) / 2)},
      {"TruncatedByTwo", Cut(good, good.size() - 2)},
      {"TruncatedByOne", Cut(good, good.size() - 1)},
      {"Claims60000Square", WithFrameSize(good, 60000, 60000)},
      {"ClaimsZeroWidth", WithFrameSize(good, 0, 64)},
  };
  return cases;
}

// Shared by the two tests below, so each damaged file goes through both the decoder and the
// structure walk.
class JpegDecodeDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(JpegDecodeDamaged, IsRefusedWithReason) {
  std::string error;
  const std::optional<host::Image> image = host::DecodeJpeg(GetParam().file, &error);
  EXPECT_FALSE(image.has_value()) << image->width << " x " << image->height;
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(host::DecodeJpeg(GetParam().file).has_value());  // no error string wanted
}

// The walk over the file's structure, which the decoders that patch over damage rely on (the
// Windows Imaging Component, the browsers'), finds every one of them by itself.
TEST_P(JpegDecodeDamaged, IsFoundByTheStructureWalk) {
  // JpegFault() returns a text for the first group of files and null for a whole one, as the
  // JpegStructure test expects.
  EXPECT_NE(host::JpegFault(GetParam().file), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, JpegDecodeDamaged, testing::ValuesIn(DamagedJpegs()),
                         [](const testing::TestParamInfo<DamagedCase>& param_info) {
                           return param_info.param.name;
                         });

TEST(JpegDecode, HugeHeaderIsRefusedBySize) {
  // Over the side or the pixel limit; just at the limits the size check lets the file pass (and
  // the decoder then finds the data too short).
  const struct {
    // Sixteen bits, like the size fields of a JPEG frame header.
    std::uint16_t width;
    std::uint16_t height;
    bool too_large;
  } limits[] = {{60000, 60000, true}, {8193, 8, true},     {8, 8193, true},
                {4096, 2049, true},   {4096, 2048, false}, {8192, 8, false}};
  for (const auto& limit : limits) {
    std::string error;
    // The coded data stays that of a 48 x 32 picture. The pixel limit is higher than for BMP: 4096
    // * 2048 = 8,388,608 passes here, while the BMP test refuses anything over 4,194,304.
    EXPECT_FALSE(host::DecodeJpeg(
        WithFrameSize(host::EncodeJpeg(Blocks(), 90), limit.width, limit.height), &error));
    EXPECT_EQ(error.find("large") != std::string::npos, limit.too_large)
        << limit.width << " x " << limit.height << ": " << error;
  }
}

// Each decoder reads its own format only, whatever the other's file holds.
TEST(PictureFormats, EachDecoderRefusesTheOtherFormat) {
  const Bytes jpeg = host::EncodeJpeg(Blocks(), 90);
  const Bytes bmp = BuildBmp(Spec(5, 2, 24, PackRows(kRgb5x2, 24)));
  // Shows first that both files are good, so the refusals below can come from the format alone.
  ASSERT_TRUE(host::DecodeJpeg(jpeg).has_value());
  ASSERT_TRUE(host::DecodeBmp(bmp).has_value());
  std::string error;
  EXPECT_FALSE(host::DecodeBmp(jpeg, &error).has_value());
  EXPECT_FALSE(error.empty());
  // Without this the message of the first refusal would satisfy the check on the second.
  error.clear();
  EXPECT_FALSE(host::DecodeJpeg(bmp, &error).has_value());
  EXPECT_FALSE(error.empty());
}

TEST(JpegDecode, RefusesEveryTruncation) {
  // A small flat picture keeps the file short; every prefix is decoded, so the work grows with the
  // square of its size.
  const Bytes good = host::EncodeJpeg(host::Image(24, 16, 0x4080C0), 80);
  ASSERT_TRUE(host::DecodeJpeg(good).has_value());
  for (std::size_t keep = 0; keep < good.size(); ++keep) {
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(keep));
    EXPECT_FALSE(host::DecodeJpeg(cut).has_value()) << "cut to " << keep << " bytes";
    // The structure walk has to notice each cut by itself, down to the one that lacks just the
    // last byte.
    EXPECT_NE(host::JpegFault(cut), nullptr) << "cut to " << keep << " bytes";
  }
}

// Every whole file the decoders read passes the structure walk: baseline, progressive, grey,
// CMYK, and a progressive one of as many scans as a picture may have.
TEST(JpegStructure, LetsEveryWholeFilePass) {
  // The counterpart to the damaged files: a walk that is too strict would refuse good pictures, so
  // the encoder's output and the samples must all pass, including one exactly at the scan limit.
  const Bytes files[] = {
      host::EncodeJpeg(Texture(), 90), host::EncodeJpeg(Blocks(), 20),
      codec_samples::kGreyJpeg,        codec_samples::kAdobeCmykJpeg,
      codec_samples::kProgressiveJpeg, codec_samples::ProgressiveGreyJpeg(host::kMaxJpegScans)};
  for (const Bytes& file : files) {
    const char* fault = host::JpegFault(file);
    // fault is written to the message just when the check fails, and then it is not null.
    EXPECT_EQ(fault, nullptr) << fault << " (" << file.size() << " bytes)";
  }
}

// Bytes changed anywhere in the file: no crash, and a picture that is returned is whole.
TEST(JpegDecode, SurvivesDamagedBytes) {
  const Bytes good = host::EncodeJpeg(Blocks(), 80);
  std::mt19937 random(77);
  for (int round = 0; round < 1500; ++round) {
    Bytes file = good;
    const int changes = 1 + static_cast<int>(random() % 3);
    // Any byte may change, be it marker, length, table or coded data; the same one may be hit
    // twice or get its old value back.
    for (int i = 0; i < changes; ++i)
      file[random() % file.size()] = static_cast<std::uint8_t>(random());
    const std::optional<host::Image> image = host::DecodeJpeg(file);
    if (!image) continue;
    ASSERT_EQ(image->pixels.size(),
              static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height));
    // Multiplied in 64 bits: a damaged frame header can claim up to 65535 x 65535, which does not
    // fit an int.
    ASSERT_LE(static_cast<std::int64_t>(image->width) * image->height, host::kMaxImagePixels);
    for (const std::uint32_t pixel : image->pixels)
      ASSERT_EQ(pixel >> 24, 0u) << "round " << round;
  }
}

// Scans are counted by the file's structure: stuffed bytes, restart markers and fill bytes in
// the coded data are no scans; counting stops at the limit asked for, and where the file ends.
TEST(JpegScans, AreCountedByTheFilesStructure) {
  // Markers and lengths for the counter alone; there is no frame or table, so it is not a picture
  // to decode. The segment's length 4 includes its own two bytes and so covers the FF DA inside
  // it. After the first scan's data come two fill bytes and then the real FF DA, which gives two
  // scans in all.
  Bytes two_scans;
  for (const Bytes& part : {
           Bytes{0xFF, 0xD8},                                      // start of the picture
           Bytes{0xFF, 0xE0, 0x00, 0x04, 0xFF, 0xDA},              // a segment that holds FF DA
           Bytes{0xFF, 0xDA, 0x00, 0x03, 0x00},                    // the first scan's header
           Bytes{0x12, 0xFF, 0x00, 0xFF, 0xD3, 0x34, 0xFF, 0xFF},  // stuffed, restart, fill bytes
           Bytes{0xFF, 0xDA, 0x00, 0x02},                          // the second scan's header
           Bytes{0x56, 0xFF, 0x00},  // coded data ending in a stuffed byte
           Bytes{0xFF, 0xD9},        // end of the picture
       }) {
    two_scans.insert(two_scans.end(), part.begin(), part.end());
  }
  const Bytes baseline = host::EncodeJpeg(Texture(), 90);
  const struct {
    const char* what;
    Bytes file;
    // The count at which to give up. It is well above the real number except in the row that tests
    // stopping, where 50 scans are reported as 20.
    int stop_at;
    int scans;
  } cases[] = {
      {"hand-made", two_scans, 100, 2},
      {"a baseline file", baseline, 100, 1},
      {"the progressive sample", codec_samples::kProgressiveJpeg, 100, 10},
      {"stopping at the limit asked for", codec_samples::ProgressiveGreyJpeg(50), 20, 20},
      {"a file that ends in the coded data of its eighth scan",
       Cut(codec_samples::ProgressiveGreyJpeg(50), 215), 100, 8},
      {"no JPEG file", {0x12, 0x34, 0xFF, 0xDA}, 100, 0},
      {"nothing", {}, 100, 0},
  };
  for (const auto& c : cases) {
    // A scan counts from its header on, so the file cut inside its eighth scan gives 8. Bytes that
    // do not open like a JPEG give 0 even though FF DA is among them.
    EXPECT_EQ(host::CountJpegScans(c.file, c.stop_at), c.scans) << c.what;
  }
}

}  // namespace
