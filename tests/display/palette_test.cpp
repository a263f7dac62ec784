// The display palette from the card back's colour table, the program's resource first.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/palette.h"
#include "tests/support/headless_fixture.h"

namespace {

using paare::test::HeadlessTest;

// A bitmap's start: file header (only for files), info header, then `table` bytes.
std::vector<std::uint8_t> Bitmap(bool with_file_header, std::uint32_t header_size,
                                 std::uint16_t bit_count, std::uint32_t colours_used,
                                 std::size_t table_bytes) {
  std::vector<std::uint8_t> bytes;
  // Appends the lowest byte first, the byte order of bitmap headers.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  if (with_file_header) {
    // Two letters and three zero fields make the 14 bytes of a file header. The field for the
    // offset of the pixels stays zero too, so a reader cannot find anything through it.
    bytes = {'B', 'M'};
    u32(0);
    u32(0);
    u32(0);
  }
  // 14 for a file and 0 for a resource, which starts directly with the info header. The field
  // offsets below count from here.
  const std::size_t info = bytes.size();
  bytes.resize(info + header_size, 0);
  // Only the low byte of the size is written, which is enough up to 255. The tests use 40 and 124.
  bytes[info + 0] = static_cast<std::uint8_t>(header_size);
  bytes[info + 12] = 1;  // planes
  bytes[info + 14] = static_cast<std::uint8_t>(bit_count);
  bytes[info + 15] = static_cast<std::uint8_t>(bit_count >> 8);
  for (int i = 0; i < 4; ++i)
    bytes[info + 32 + i] = static_cast<std::uint8_t>(colours_used >> (8 * i));
  // Table byte k holds k * 7 + 1, so every byte is recognisable and none is the ramp's by chance.
  for (std::size_t k = 0; k < table_bytes; ++k)
    bytes.push_back(static_cast<std::uint8_t>(k * 7 + 1));
  return bytes;
}

// Must stay the same formula as the loop in Bitmap. The cast wraps at 256: byte 37 is 260, stored
// as 4.
std::uint8_t TableByte(std::size_t k) {
  return static_cast<std::uint8_t>(k * 7 + 1);
}

// Three bits of red, three of green, two of blue, each stretched to 0 to 255. Entry 0x49 has the
// parts 2, 2 and 1 and gives 72, 72 and 85. Multiplying before dividing keeps the integer steps
// from collapsing to 0.
PALETTEENTRY Ramp(int i) {
  return {static_cast<BYTE>(((i >> 5) & 7) * 255 / 7), static_cast<BYTE>(((i >> 2) & 7) * 255 / 7),
          static_cast<BYTE>((i & 3) * 255 / 3), 0};
}

// Tests place a bitmap as a file, as a module resource or not at all, load the palette by name and
// compare its entries with the ramp or with the recognisable table bytes.
class PaletteTest : public HeadlessTest {
 protected:
  PaletteTest() { DirectDrawCreate(nullptr, &dd, nullptr); }
  ~PaletteTest() override {
    // Resources outlive the fixture object. One left behind would win over the file that a later
    // test writes under the same name.
    win::ClearModuleResources();
    dd->Release();
  }

  // The 256 entries of the palette made from name.
  std::vector<PALETTEENTRY> Load(LPCSTR name) {
    IDirectDrawPalette* palette = LoadPaletteFromBitmap(dd, name);
    // Has its full size from the start, so after a failed load the callers can still index all 256
    // entries and simply see wrong values.
    std::vector<PALETTEENTRY> entries(256);
    EXPECT_NE(palette, nullptr);
    if (palette != nullptr) palette->GetEntries(0, 0, 256, entries.data());
    return entries;
  }

  static void ExpectEntry(const PALETTEENTRY& got, const PALETTEENTRY& want, int i) {
    EXPECT_EQ(got.peRed, want.peRed) << "entry " << i;
    EXPECT_EQ(got.peGreen, want.peGreen) << "entry " << i;
    EXPECT_EQ(got.peBlue, want.peBlue) << "entry " << i;
    EXPECT_EQ(got.peFlags, want.peFlags) << "entry " << i;
  }

  // Entry i as the file gave it: blue, green, red, reserved bytes, converted or not.
  static PALETTEENTRY FromFile(int i, bool converted) {
    const std::size_t k = 4 * static_cast<std::size_t>(i);
    // Conversion swaps the first and third byte. Entry 1 has the bytes 29, 36, 43, 50 and becomes
    // red 43, green 36, blue 29, flags 50.
    if (converted) return {TableByte(k + 2), TableByte(k + 1), TableByte(k), TableByte(k + 3)};
    return {TableByte(k), TableByte(k + 1), TableByte(k + 2), TableByte(k + 3)};
  }

  IDirectDraw* dd = nullptr;
};

TEST_F(PaletteTest, WithoutANameItIsTheRamp) {
  const auto entries = Load(nullptr);
  for (int i = 0; i < 256; ++i)
    ExpectEntry(entries[i], Ramp(i), i);
  // Written-out colours check the Ramp helper itself, which the loop above takes for granted.
  ExpectEntry(entries[0], {0, 0, 0, 0}, 0);
  ExpectEntry(entries[255], {255, 255, 255, 0}, 255);
  ExpectEntry(entries[0xE0], {255, 0, 0, 0}, 0xE0);
  ExpectEntry(entries[0x1C], {0, 255, 0, 0}, 0x1C);
  ExpectEntry(entries[0x03], {0, 0, 255, 0}, 0x03);
}

TEST_F(PaletteTest, FileColourTablesOverTheRamp) {
  // With no count given, the bit depth decides: 256 or 16 entries. A given count is used up to
  // 256, and 24 bits convert nothing. In the short file 100 bytes end the table after 25 entries.
  const struct {
    const char* what;
    std::uint16_t bits;
    std::uint32_t used;
    std::size_t table_bytes;
    int converted;  // entries turned into red-green-blue
  } cases[] = {
      {"8 bits, colours used 0", 8, 0, 1024, 256},     {"4 bits, colours used 0", 4, 0, 1024, 16},
      {"4 bits, 5 colours used", 4, 5, 1024, 5},       {"24 bits", 24, 0, 1024, 0},
      {"8 bits, 300 colours used", 8, 300, 1024, 256}, {"8 bits, short file", 8, 0, 100, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("karte.bmp", Bitmap(true, 40, c.bits, c.used, c.table_bytes));
    const auto entries = Load("karte.bmp");
    for (int i = 0; i < 256; ++i) {
      // An entry counts as reached only with all four bytes: with 100 bytes entry 24 ends exactly
      // at 100, while entry 25 would need 104.
      const bool reached = 4 * static_cast<std::size_t>(i) + 4 <= c.table_bytes;
      if (!reached) {
        ExpectEntry(entries[i], Ramp(i), i);
      } else {
        // Entries past the converted ones are still overwritten by the file, but keep its byte
        // order, so blue lands in the red field.
        ExpectEntry(entries[i], FromFile(i, i < c.converted), i);
      }
    }
  }
}

TEST_F(PaletteTest, FileTableReachingIntoAnEntryReplacesOnlyItsFirstBytes) {
  dir.Write("karte.bmp", Bitmap(true, 40, 24, 0, 6));
  const auto entries = Load("karte.bmp");
  // Six bytes fill entry 0 and the first two bytes of entry 1. The result is 29 and 36 from the
  // file, then 85 and 0 from the ramp.
  ExpectEntry(entries[1], {TableByte(4), TableByte(5), Ramp(1).peBlue, 0}, 1);
}

TEST_F(PaletteTest, FileShorterThanItsHeadersGivesTheRamp) {
  std::vector<std::uint8_t> bytes = Bitmap(true, 40, 8, 0, 1024);
  // The two headers take 14 + 40 = 54 bytes, so 53 is the longest file that is still too short.
  for (const std::size_t length : {0u, 10u, 14u, 30u, 53u}) {
    bytes.resize(length);
    dir.Write("karte.bmp", bytes);
    const auto entries = Load("karte.bmp");
    for (int i = 0; i < 256; ++i)
      ExpectEntry(entries[i], Ramp(i), i);
  }
}

TEST_F(PaletteTest, MissingFileGivesTheRamp) {
  const auto entries = Load("karte.bmp");
  for (int i = 0; i < 256; ++i)
    ExpectEntry(entries[i], Ramp(i), i);
}

TEST_F(PaletteTest, ResourceComesBeforeTheFileAndAcceptsLargerHeaders) {
  // The file would give other colours; the resource wins. Its 124-byte header is accepted.
  dir.Write("karte.bmp", Bitmap(true, 40, 8, 0, 1024));
  std::vector<std::uint8_t> resource = Bitmap(false, 124, 8, 0, 1024);
  win::AddModuleResource("karte.bmp", RT_BITMAP, resource);
  const auto entries = Load("karte.bmp");
  for (int i = 0; i < 256; ++i) {
    const std::size_t k = 4 * static_cast<std::size_t>(i);
    // The flags are 0 here, while a table read from a file carries its reserved byte into them.
    ExpectEntry(entries[i], {TableByte(k + 2), TableByte(k + 1), TableByte(k), 0}, i);
  }
}

TEST_F(PaletteTest, FileWithALargerHeaderGivesNoColourCount) {
  std::vector<std::uint8_t> file = Bitmap(true, 124, 8, 0, 1024);
  dir.Write("karte.bmp", file);
  const auto entries = Load("karte.bmp");
  // The table is read from offset 54 all the same (inside the long header here), unconverted.
  for (int i = 0; i < 256; ++i) {
    // The real table starts at 14 + 124 = 138, so palette entry 21 is the first to show it,
    // because 54 + 4 * 21 = 138.
    const std::size_t at = 54 + 4 * static_cast<std::size_t>(i);
    ExpectEntry(entries[i], {file[at], file[at + 1], file[at + 2], file[at + 3]}, i);
  }
}

TEST_F(PaletteTest, ResourceTableEndsWhereTheResourceEnds) {
  // 256 colours announced, room for only 10: the other entries keep the ramp.
  win::AddModuleResource("karte.bmp", RT_BITMAP, Bitmap(false, 40, 8, 256, 40));
  const auto entries = Load("karte.bmp");
  // Entry 9 takes bytes 36 to 39, the last of the 40, in the order blue, green, red. Its neighbour
  // must already be untouched.
  ExpectEntry(entries[9], {TableByte(38), TableByte(37), TableByte(36), 0}, 9);
  ExpectEntry(entries[10], Ramp(10), 10);
}

TEST_F(PaletteTest, ResourceThatCannotBeLockedIsReportedToTheDebugger) {
  win::AddModuleResource("karte.bmp", RT_BITMAP, Bitmap(false, 40, 8, 0, 1024), false);
  const auto entries = Load("karte.bmp");
  // Stops the test if there is no line, since the next check indexes the first one.
  ASSERT_EQ(machine.debug_lines.size(), 1u);
  EXPECT_EQ(machine.debug_lines[0], "lock resource failed\n");
  for (int i = 0; i < 256; ++i)
    ExpectEntry(entries[i], Ramp(i), i);
}

TEST_F(PaletteTest, RefusedPaletteGivesNone) {
  machine.InjectDisplayResult(host::DisplayOp::CreatePalette, DDERR_GENERIC);
  // Calls the loader directly, because Load treats a null palette as a failure.
  EXPECT_EQ(LoadPaletteFromBitmap(dd, nullptr), nullptr);
}

}  // namespace
