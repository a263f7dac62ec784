// The list's file "liste.dat": ten pairs of a name line and a time line with CR LF line ends,
// then the text "checksumme". Read once at start; written at start and at each end of name entry.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "highscore/highscore_list.h"
#include "platform/win/winapi.h"

namespace {

constexpr const char* kFileName = "liste.dat";
// The new contents are written here first and then renamed over the list, so that a full disk
// or a crash half-way never leaves a damaged list behind.
constexpr const char* kTemporaryName = "liste.dat.tmp";

// Reads the list file as the platform's text streams do: carriage returns are dropped, lines end
// at a line feed, at most 9 characters of a line are kept, and once a read has failed every later
// read gives the empty text.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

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
        ssize_t got = 0;
        do {
          got = read(fd_, buffer_, sizeof buffer_);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) return -1;
        filled_ = static_cast<std::size_t>(got);
        position_ = 0;
      }
      const unsigned char c = buffer_[position_++];
      if (c != '\r') return c;
    }
  }

  int fd_;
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

// Opens the list for reading when it is a regular file; never creates it, and never waits on a
// pipe or a device that happens to carry its name.
int OpenForReading() {
  const int fd = open(kFileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void THighscoreList::ReadFile() {
  SetFileAttributesA(kFileName, FILE_ATTRIBUTE_NORMAL);
  const int fd = OpenForReading();
  if (fd < 0) return;
  LineReader reader(fd);
  for (int i = 0; i < 10; ++i) {
    reader.Read(Names[i]);
    char time[10];
    reader.Read(time);
    Times[i] = ParseTime(time);
  }
  close(fd);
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

  const int fd = open(kTemporaryName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (!written || !closed || std::rename(kTemporaryName, kFileName) != 0) {
    unlink(kTemporaryName);
    return;
  }
  // The rename itself is made durable too, so that the new list survives a power failure.
  const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  SetFileAttributesA(kFileName, FILE_ATTRIBUTE_HIDDEN);
}
