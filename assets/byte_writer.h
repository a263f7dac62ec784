#pragma once
// Appends little-endian integers and tags to a byte vector: the layout of BMP and RIFF headers.

#include <cstdint>
#include <string_view>
#include <vector>

namespace paare::assets {

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void U8(std::uint8_t value) { out_.push_back(value); }
  void U16(std::uint16_t value) {
    for (int shift = 0; shift < 16; shift += 8)
      out_.push_back(Byte(value, shift));
  }
  void U32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      out_.push_back(Byte(value, shift));
  }
  void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
  void Tag(std::string_view four_chars) {
    for (char c : four_chars)
      out_.push_back(static_cast<std::uint8_t>(c));
  }

 private:
  static std::uint8_t Byte(std::uint32_t value, int shift) {
    return static_cast<std::uint8_t>((value >> shift) & 0xFFu);
  }

  std::vector<std::uint8_t>& out_;
};

}  // namespace paare::assets
