// The list's file "liste.dat": ten pairs of a name line and a time line with CR LF line ends,
// then the text "checksumme". Read once at start; written at start and at each end of name entry.

#include <cstdio>
#include <cstring>
#include <string>

#include "highscore/highscore_list.h"
#include "platform/store/store.h"
#include "platform/win/winapi.h"

namespace {

constexpr const char* kFileName = "liste.dat";

// Reads the list file as the platform's text streams do: carriage returns are dropped, lines end
// at a line feed, at most 9 characters of a line are kept, and once a read has failed every later
// read fails too.
class LineReader {
 public:
  explicit LineReader(store::Reader& file) : file_(file) {}

  // Reads one line into out (NUL-terminated, at most 9 characters). False when the read failed:
  // the data ended before the line's first character, or the line has more than 9.
  bool Read(char (&out)[10]) {
    out[0] = '\0';
    if (failed_) return false;
    int stored = 0;
    bool whole = true;
    for (;;) {
      const int c = Next();
      if (c < 0) {
        // The end of the data: a line with characters is still a line, but nothing follows it.
        failed_ = true;
        whole = stored > 0;
        break;
      }
      if (c == '\n') break;
      if (stored == 9) {
        // A tenth character: the line is too long, and the rest of the file is not looked at.
        failed_ = true;
        whole = false;
        break;
      }
      out[stored++] = static_cast<char>(c);
    }
    out[stored] = '\0';
    return whole;
  }

  // True when the file itself could not be read (not just its end reached).
  bool error() const { return error_; }

 private:
  // The next character that is not a carriage return, or -1 at the end of the data.
  int Next() {
    for (;;) {
      if (position_ == filled_) {
        const long got = file_.Read(buffer_, sizeof buffer_);
        if (got < 0) error_ = true;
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
  bool error_ = false;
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

enum class Found { kList, kMissing, kUnreadable };

// Reads the file over names and times, which hold the default entries. Entries are taken in rank
// order for as long as both their lines read whole; the entry at which a read fails and every
// later one keep their defaults, as if the file ended before them. (A damaged file therefore
// never fills the list with empty entries that no round could beat.) Nothing is taken from a
// file that cannot be read at all.
Found ReadList(char (&names)[10][10], int (&times)[10]) {
  // Only a regular file is read; a pipe or a device of that name is never waited on.
  store::Reader file(kFileName);
  if (file.outcome() == store::Reader::Outcome::kMissing) return Found::kMissing;
  if (!file.opened()) return Found::kUnreadable;
  LineReader reader(file);
  for (int i = 0; i < 10; ++i) {
    char name[10] = {};
    char time[10] = {};
    if (!reader.Read(name) || !reader.Read(time)) break;
    std::memcpy(names[i], name, sizeof name);
    times[i] = ParseTime(time);
  }
  return reader.error() ? Found::kUnreadable : Found::kList;
}

bool SameEntries(const char (&names)[10][10], const int (&times)[10],
                 const char (&other_names)[10][10], const int (&other_times)[10]) {
  for (int i = 0; i < 10; ++i) {
    if (times[i] != other_times[i] || std::strcmp(names[i], other_names[i]) != 0) return false;
  }
  return true;
}

// A save that failed is not shown to the player, but it is said on standard error.
void ReportUnsaved(const std::string& why) {
  std::fprintf(stderr, "paare: %s not saved: %s\n", kFileName, why.c_str());
}

}  // namespace

void THighscoreList::ReadFile() {
  SetFileAttributesA(kFileName, FILE_ATTRIBUTE_NORMAL);
  {
    // Another game that writes the list in place is not read half-way.
    store::Lock lock(kFileName);
    if (ReadList(Names, Times) == Found::kUnreadable) DefaultEntries(Names, Times);
  }
  std::memcpy(FileNames, Names, sizeof Names);
  std::memcpy(FileTimes, Times, sizeof Times);
}

void THighscoreList::Save() {
  SetFileAttributesA(kFileName, FILE_ATTRIBUTE_NORMAL);
  // Another game may save the list too: one at a time, and each one starts from what the file
  // holds now.
  store::Lock lock(kFileName);
  char names[10][10];
  int times[10];
  DefaultEntries(names, times);
  if (ReadList(names, times) == Found::kUnreadable) {
    // A list that cannot be read is never replaced: its entries would be lost.
    ReportUnsaved("it exists but cannot be read");
    return;
  }
  if (!SameEntries(names, times, FileNames, FileTimes)) TakeOverFile(names, times);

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
  std::string why;
  if (!store::Replace(kFileName, bytes, &why)) {
    ReportUnsaved(why);
    return;
  }
  std::memcpy(FileNames, Names, sizeof Names);
  std::memcpy(FileTimes, Times, sizeof Times);
  SetFileAttributesA(kFileName, FILE_ATTRIBUTE_HIDDEN);
}
