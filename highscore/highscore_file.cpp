// The list's file "liste.dat": ten pairs of a name line and a time line with CR LF line ends,
// then the text "checksumme". Read once at start; written at start and at each end of name entry.

#include <string>

#include "highscore/highscore_list.h"
#include "platform/store/store.h"
#include "platform/win/winapi.h"

namespace {

constexpr const char* kFileName = "liste.dat";

// Reads the list file as the platform's text streams do: carriage returns are dropped, lines end
// at a line feed, at most 9 characters of a line are kept, and once a read has failed every later
// read gives the empty text.
class LineReader {
 public:
  explicit LineReader(store::Reader& file) : file_(file) {}

  // Reads one line into out (NUL-terminated, at most 9 characters).
  void Read(char (&out)[10]) {
    out[0] = '\0';
    if (failed_) return;
    int stored = 0;
    for (;;) {
      const int c = Next();
      if (c < 0) {
        // The end of the data: a line with characters is still a line, but nothing follows it.
        failed_ = true;
        break;
      }
      if (c == '\n') break;
      if (stored == 9) {
        // A tenth character: the line is too long, and the rest of the file is not looked at.
        failed_ = true;
        break;
      }
      out[stored++] = static_cast<char>(c);
    }
    out[stored] = '\0';
  }

 private:
  // The next character that is not a carriage return, or -1 at the end of the data.
  int Next() {
    for (;;) {
      if (position_ == filled_) {
        const long got = file_.Read(buffer_, sizeof buffer_);
        if (got <= 0) return -1;
        filled_ = static_cast<std::size_t>(got);
        position_ = 0;
      }
      const unsigned char c = buffer_[position_++];
      if (c != '\r') return c;
    }
  }

  store::Reader& file_;
  bool failed_ = false;
  unsigned char buffer_[4096];
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

// The number at the start of a time line: white space, an optional sign, decimal digits.
int ParseTime(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
    ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int value = 0;
  while (*p >= '0' && *p <= '9')
    value = value * 10 + (*p++ - '0');
  return negative ? -value : value;
}

}  // namespace

void THighscoreList::ReadFile() {
  SetFileAttributesA(kFileName, FILE_ATTRIBUTE_NORMAL);
  // Only a regular file is read; a pipe or a device of that name is never waited on.
  store::Reader file(kFileName);
  if (!file.opened()) return;
  LineReader reader(file);
  for (int i = 0; i < 10; ++i) {
    reader.Read(Names[i]);
    char time[10];
    reader.Read(time);
    Times[i] = ParseTime(time);
  }
}

void THighscoreList::Save() {
  SetFileAttributesA(kFileName, FILE_ATTRIBUTE_NORMAL);
  std::string bytes;
  for (int i = 0; i < 10; ++i) {
    bytes += Names[i];
    bytes += "\r\n";
    bytes += std::to_string(Times[i]);
    bytes += "\r\n";
  }
  bytes += "checksumme";

  // The list is replaced whole, so that a full disk or a crash half-way never leaves a damaged
  // list behind.
  if (!store::Replace(kFileName, bytes)) return;
  SetFileAttributesA(kFileName, FILE_ATTRIBUTE_HIDDEN);
}
