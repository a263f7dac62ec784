// Windows-1252 to UTF-8 and back.

#include "platform/host/codepage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {
namespace {

// Fills the undefined slots of the table below. Cp1252ToUtf8 writes it out as it stands, while
// Utf8ToCp1252 must not match it, since several slots share it.
constexpr char32_t kReplacement = 0xFFFD;

// Code points of bytes 0x80 to 0x9F. Everything else in Windows-1252 is the Latin-1 code point
// of the same number.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC,       kReplacement, 0x201A, 0x0192, 0x201E, 0x2026,       0x2020, 0x2021,
    0x02C6,       0x2030,       0x0160, 0x2039, 0x0152, kReplacement, 0x017D, kReplacement,
    kReplacement, 0x2018,       0x2019, 0x201C, 0x201D, 0x2022,       0x2013, 0x2014,
    0x02DC,       0x2122,       0x0161, 0x203A, 0x0153, kReplacement, 0x017E, 0x0178,
};

// The size of the code point picks one, two or three bytes, with six bits in each byte after the
// first: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {  // every code point here lies below U+10000
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative, so they are made unsigned before the
    // range test and the table index.
    const auto byte = static_cast<std::uint8_t>(c);
    const char32_t code = byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : byte;
    AppendUtf8(out, code);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    // 0 marks a byte that cannot start a character: a continuation byte (0x80 to 0xBF) or one from
    // 0xF8 up.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1F
                    : length == 3 ? lead & 0x0F
                                  : lead & 0x07;
    bool whole = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      whole = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    if (!whole) {
      out += '?';
      ++i;
      continue;
    }
    i += length;
    // Code points 0x80 to 0x9F must not pass straight through, because those bytes mean other
    // characters here; they match no table entry and become "?".
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
      out += static_cast<char>(code);
      continue;
    }
    char byte = '?';
    for (std::size_t k = 0; k < kHighControls.size(); ++k) {
      if (kHighControls[k] == code && code != kReplacement) byte = static_cast<char>(0x80 + k);
    }
    out += byte;
  }
  return out;
}

}  // namespace host
