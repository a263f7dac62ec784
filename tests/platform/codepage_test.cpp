// Windows-1252 text to UTF-8, and back.

#include "platform/host/codepage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace {

// One row of the conversion table: a label and the same text in both encodings. The views point at
// string literals, which live as long as the program, so rows copy freely and own nothing.
struct Conversion {
  const char* name;
  std::string_view cp1252;
  std::string_view utf8;
};

// GoogleTest prints a parameter through this operator, so a failure shows the row's label rather
// than a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const Conversion& c) {
  return out << c.name;
}

using namespace std::string_view_literals;

// The sv suffix takes the length from the literal, so "a\0b" holds three bytes instead of ending
// at the NUL. A hex escape swallows every hex digit after it: the "e" following \xDF is therefore
// written \x65, or put in a separate literal.
const Conversion kConversions[] = {
    {"Empty", ""sv, ""sv},
    {"AsciiUnchanged", "Paare! 0123 ~{}"sv, "Paare! 0123 ~{}"sv},
    {"Umlaut", "f\xFCr"sv, "f\xC3\xBCr"sv},
    {"GermanWords", "Gr\xF6\xDF\x65 \xC4rger"sv,
     "Gr\xC3\xB6\xC3\x9F"
     "e \xC3\x84rger"sv},
    {"NulIsKept", "a\0b"sv, "a\0b"sv},
    {"EuroAt80", "\x80"sv, "\xE2\x82\xAC"sv},
    {"YDiaeresisAt9F", "\x9F"sv, "\xC5\xB8"sv},
    {"ScaronAt8A", "\x8A"sv, "\xC5\xA0"sv},
    {"FlorinAt83", "\x83"sv, "\xC6\x92"sv},
    {"EnDashAt96", "\x96"sv, "\xE2\x80\x93"sv},
    {"TradeMarkAt99", "\x99"sv, "\xE2\x84\xA2"sv},
    {"OeAt9C", "\x9C"sv, "\xC5\x93"sv},
    {"NoBreakSpaceAtA0", "\xA0"sv, "\xC2\xA0"sv},
    {"YDiaeresisAtFF", "\xFF"sv, "\xC3\xBF"sv},
    {"Undefined81", "\x81"sv, "\xEF\xBF\xBD"sv},
    {"Undefined8D", "\x8D"sv, "\xEF\xBF\xBD"sv},
    {"Undefined8F", "\x8F"sv, "\xEF\xBF\xBD"sv},
    {"Undefined90", "\x90"sv, "\xEF\xBF\xBD"sv},
    {"Undefined9D", "\x9D"sv, "\xEF\xBF\xBD"sv},
    {"UndefinedBetweenText", "a\x81z"sv, "a\xEF\xBF\xBDz"sv},
    {"Mixed", "\x84Hallo\x93 \x80 5"sv, "\xE2\x80\x9EHallo\xE2\x80\x9C \xE2\x82\xAC 5"sv},
};

class Cp1252ToUtf8 : public testing::TestWithParam<Conversion> {};

TEST_P(Cp1252ToUtf8, Converts) {
  EXPECT_EQ(host::Cp1252ToUtf8(GetParam().cp1252), std::string(GetParam().utf8));
}

INSTANTIATE_TEST_SUITE_P(Bytes, Cp1252ToUtf8, testing::ValuesIn(kConversions),
                         [](const testing::TestParamInfo<Conversion>& param_info) {
                           // GoogleTest needs these names unique and made of letters, digits or
                           // underscores, so a new row's label must be too.
                           return std::string(param_info.param.name);
                         });

// Every byte gives exactly one well-formed UTF-8 sequence, and only ASCII stays a single byte.
TEST(Cp1252ToUtf8Table, EveryByteIsOneCharacter) {
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
  for (int byte = 0; byte < 256; ++byte) {
    const std::string out = host::Cp1252ToUtf8(std::string(1, static_cast<char>(byte)));
    ASSERT_FALSE(out.empty()) << byte;
    const auto lead = static_cast<unsigned char>(out[0]);
    // The lead byte announces the length: 0x80 becomes E2 82 AC, so 3, and 0xFC becomes C3 BC, so
    // 2.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
    EXPECT_EQ(out.size(), length) << "byte " << byte;
    EXPECT_EQ(length == 1, byte < 0x80) << "byte " << byte;
    // Continuation bytes have the form 10xxxxxx, hence the mask.
    for (std::size_t i = 1; i < out.size(); ++i) {
      EXPECT_EQ(static_cast<unsigned char>(out[i]) & 0xC0, 0x80) << "byte " << byte;
    }
  }
}

// Back: every byte that Windows-1252 defines comes back as itself; what it cannot spell, and bytes
// that are no UTF-8, become "?".
TEST(Utf8ToCp1252, EveryDefinedByteComesBackAndTheRestIsAQuestionMark) {
  for (int byte = 0; byte < 256; ++byte) {
    // These five become U+FFFD on the way out, which comes back as "?" and not as the byte.
    if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) continue;
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(host::Utf8ToCp1252(host::Cp1252ToUtf8(one)), one) << "byte " << byte;
  }
  // A well-formed character gives one "?" however long it is: eight bytes of Cyrillic give four,
  // the four-byte F0 9F 83 8F one. Malformed input here gives one per byte, so the cut-off E2 82
  // gives two.
  const struct {
    std::string_view utf8;
    std::string_view cp1252;
  } cases[] = {
      {"/home/anna/\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0"sv, "/home/anna/????"sv},  // Cyrillic
      {"\xC5\x81\xC3\xB3\x64\xC5\xBA"sv,
       "?\xF3"
       "d?"sv},                       // Łódź
      {"\xF0\x9F\x83\x8F"sv, "?"sv},  // beyond U+FFFF
      {"\xEF\xBF\xBD"sv, "?"sv},      // U+FFFD
      {"a\xFFz\xC3"sv, "a?z?"sv},     // no UTF-8
      {"\xE2\x82"sv, "??"sv},         // cut short
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::Utf8ToCp1252(c.utf8), std::string(c.cp1252));
  }
}

}  // namespace
