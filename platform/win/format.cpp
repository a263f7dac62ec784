// wsprintf-style formatting. Written out here rather than passed to vsnprintf because Windows
// reads "%lx" as 32 bits (long is 32 bits there) and the game's display errors are formatted so.

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/win/winapi.h"

namespace {

// Formatting runs in two steps: FormatArguments expands the whole format into a std::string, then
// Store copies as much as fits into the caller's buffer and ends it with a NUL. wsprintfA and
// wnsprintfA differ in the capacity they give Store: this fixed limit or the caller's size.
// Arguments are fetched strictly in format order, so a conversion that disagrees with the type
// passed upsets those after it too.
constexpr int kWsprintfLimit = 1024;

std::string FormatArguments(LPCSTR format, std::va_list arguments) {
  std::string out;
  if (format == nullptr) return out;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    ++p;
    bool left = false;
    bool zero = false;
    bool alternate = false;
    for (;; ++p) {
      if (*p == '-') {
        left = true;
      } else if (*p == '0') {
        zero = true;
      } else if (*p == '#') {
        alternate = true;
      } else {
        break;
      }
    }
    std::size_t width = 0;
    while (*p >= '0' && *p <= '9')
      width = width * 10 + static_cast<std::size_t>(*p++ - '0');
    int precision = -1;
    if (*p == '.') {
      ++p;
      precision = 0;
      while (*p >= '0' && *p <= '9')
        precision = precision * 10 + (*p++ - '0');
    }
    if (*p == 'l' || *p == 'h') ++p;  // both sizes are 32 bits
    std::string field;
    bool numeric = true;
    bool negative = false;
    switch (*p) {
      case 'd':
      case 'i': {
        const std::int32_t value = va_arg(arguments, std::int32_t);
        negative = value < 0;
        // Negating as unsigned also works for the lowest value: -2147483648 gives the magnitude
        // 2147483648, which no int32_t can hold.
        const std::uint32_t magnitude =
            negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
        field = std::to_string(magnitude);
        break;
      }
      case 'u':
        field = std::to_string(va_arg(arguments, std::uint32_t));
        break;
      case 'x':
      case 'X': {
        const std::uint32_t value = va_arg(arguments, std::uint32_t);
        const char* digits = *p == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
        std::uint32_t rest = value;
        // Runs at least once, so that zero prints as "0".
        do {
          field.insert(field.begin(), digits[rest & 0xF]);
          rest >>= 4;
        } while (rest != 0);
        if (alternate && value != 0) field.insert(0, *p == 'x' ? "0x" : "0X");
        break;
      }
      case 'c':
        numeric = false;
        field = std::string(1, static_cast<char>(va_arg(arguments, int)));
        break;
      case 's': {
        numeric = false;
        const char* text = va_arg(arguments, const char*);
        field = text != nullptr ? text : "(null)";
        // For text the precision is a maximum: "%.3s" with "karte" gives "kar".
        if (precision >= 0 && field.size() > static_cast<std::size_t>(precision)) {
          field.resize(static_cast<std::size_t>(precision));
        }
        break;
      }
      // A format that ends inside a conversion stops here; going on would step p past the NUL.
      case '\0':
        return out;
      default:  // "%%" and anything unknown stand for themselves
        out += *p;
        continue;
    }
    // For numbers the precision is a minimum of digits, the sign not counted: "%.3d" with -7 gives
    // "-007".
    if (numeric && precision >= 0 && field.size() < static_cast<std::size_t>(precision)) {
      field.insert(0, static_cast<std::size_t>(precision) - field.size(), '0');
    }
    // The sign takes one place of the width: "%05d" with -42 has length 3, so two zeros make
    // "0042" and the sign then makes "-0042".
    const std::size_t length = field.size() + (negative ? 1 : 0);
    if (length < width && !left && zero && numeric) {
      field.insert(0, width - length, '0');
    }
    if (negative) field.insert(0, 1, '-');
    if (field.size() < width) {
      if (left) {
        field.append(width - field.size(), ' ');
      } else {
        field.insert(0, width - field.size(), ' ');
      }
    }
    out += field;
  }
  return out;
}

int Store(const std::string& text, LPSTR buffer, std::size_t capacity) {
  // Must come before the subtraction below, where a capacity of 0 would wrap around to a huge
  // value.
  if (buffer == nullptr || capacity == 0) return 0;
  const std::size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

}  // namespace

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const std::string text = FormatArguments(format, arguments);
  va_end(arguments);
  // One more than the limit, for the NUL: the caller's buffer needs up to 1025 bytes.
  return Store(text, buffer, kWsprintfLimit + 1);
}

int wnsprintfA(LPSTR buffer, int buffer_size, LPCSTR format, ...) {
  // Turned away before the cast to size_t, which would make a negative size huge.
  if (buffer_size <= 0) return 0;
  std::va_list arguments;
  va_start(arguments, format);
  const std::string text = FormatArguments(format, arguments);
  va_end(arguments);
  return Store(text, buffer, static_cast<std::size_t>(buffer_size));
}
