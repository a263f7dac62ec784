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

// What a copy of a list that did not read cleanly is called after the list's name, before the
// time it was made: "liste.dat.beschaedigt-20250131-142501" ("damaged", in the game's language,
// spelt in ASCII so that every system and every archive keeps the name).
constexpr const char* kDamagedLabel = "beschaedigt";

// How long the start waits for another program's lock on the list, for reading it and again for
// writing it back. A game holds the lock only for as long as it reads or saves the list, a few
// milliseconds; whatever holds it longer is not waited for, so that the first frame never waits
// on it for more than a second. A save at the end of name entry waits for as long as a lock is
// ever waited for.
constexpr int kStartLockWaitMs = 400;
constexpr int kSaveLockWaitMs = store::kLockWaitMs;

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
  // True when the file has given no byte at all.
  bool empty() const { return seen_ == 0; }

 private:
  // The next character that is not a carriage return, or -1 at the end of the data.
  int Next() {
    for (;;) {
      if (position_ == filled_) {
        const long got = file_.Read(buffer_, sizeof buffer_);
        if (got < 0) error_ = true;
        if (got <= 0) return -1;
        filled_ = static_cast<std::size_t>(got);
        seen_ += filled_;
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
  std::size_t seen_ = 0;
};

// The number at the start of a time line: white space, an optional sign, decimal digits. False
// when no digit stands there: such a line holds no time.
bool ParseTime(const char* text, int* time) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
    ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  int value = 0;
  while (*p >= '0' && *p <= '9')
    value = value * 10 + (*p++ - '0');
  *time = negative ? -value : value;
  return true;
}

enum class Found { kList, kMissing, kUnreadable, kUntrustedLink };

// What reading the file found.
struct Reading {
  Found found = Found::kMissing;
  // The rank from which on the file did not read cleanly (a line too long, the data at an end, a
  // time line without digits), so that the entries from there on are the defaults of their
  // ranks; 0 when all ten entries read cleanly. What follows the tenth time line is never looked
  // at.
  int damaged_from = 0;
  bool empty = false;  // the file holds no byte at all
};

// Reads the file over names and times, which hold the default entries. Entries are taken in rank
// order for as long as both their lines read whole and the time line holds a number; the entry
// at which that fails and every later one keep their defaults, as if the file ended before them.
// (A damaged file therefore never fills the list with entries that no round could beat.) Nothing
// is taken from a file that cannot be read at all. A list that is another user's symbolic link is
// not read: in a folder that others may write to, it could lead to any file of the player's.
Reading ReadList(char (&names)[10][10], int (&times)[10], store::Trouble* trouble = nullptr) {
  Reading reading;
  // Only a regular file is read; a pipe or a device of that name is never waited on.
  store::Reader file(kFileName, store::Links::kTrusted);
  switch (file.outcome()) {
    case store::Reader::Outcome::kOpened:
      break;
    case store::Reader::Outcome::kMissing:
      reading.found = Found::kMissing;
      return reading;
    case store::Reader::Outcome::kUnreadable:
      reading.found = Found::kUnreadable;
      if (trouble != nullptr) *trouble = file.trouble();
      return reading;
    case store::Reader::Outcome::kUntrustedLink:
      reading.found = Found::kUntrustedLink;
      return reading;
  }
  LineReader reader(file);
  for (int i = 0; i < 10; ++i) {
    char name[10] = {};
    char time[10] = {};
    int seconds = 0;
    if (!reader.Read(name) || !reader.Read(time) || !ParseTime(time, &seconds)) {
      reading.damaged_from = i + 1;
      break;
    }
    std::memcpy(names[i], name, sizeof name);
    times[i] = seconds;
  }
  reading.found = reader.error() ? Found::kUnreadable : Found::kList;
  if (reader.error() && trouble != nullptr) *trouble = store::Trouble::kOther;
  reading.empty = reader.empty();
  return reading;
}

bool SameEntries(const char (&names)[10][10], const int (&times)[10],
                 const char (&other_names)[10][10], const int (&other_times)[10]) {
  for (int i = 0; i < 10; ++i) {
    if (times[i] != other_times[i] || std::strcmp(names[i], other_names[i]) != 0) return false;
  }
  return true;
}

// A save that failed says so in one line on standard error.
void ReportUnsaved(const std::string& why) {
  std::fprintf(stderr, "paare: %s not saved: %s\n", kFileName, why.c_str());
}

constexpr const char* kUntrustedLink = "it is another user's symbolic link, which is not followed";

// What kept the list from being read or written, in the words of the line on standard error.
// Another program's hold and a lack of open files pass; they are named as what they are.
std::string WhyUnsaved(store::Trouble trouble, const std::string& otherwise) {
  switch (trouble) {
    case store::Trouble::kInUse:
      return "locked by another program";
    case store::Trouble::kTooManyFiles:
      return "too many open files";
    default:
      return otherwise;
  }
}

// The same for the player, in the game's language (Windows-1252).
AnsiString ReasonForPlayer(store::Trouble trouble) {
  switch (trouble) {
    case store::Trouble::kInUse:
      return "Ein anderes Programm h\xE4lt die Datei gesperrt.";
    case store::Trouble::kTooManyFiles:
      return "Es sind zu viele Dateien ge\xF6"
             "ffnet.";
    case store::Trouble::kNoRoom:
      return "Auf dem Datentr\xE4ger ist kein Platz mehr frei.";
    case store::Trouble::kTooLarge:
      return "Die Datei w\xE4re gr\xF6\xDF"
             "er, als das Spiel Dateien schreiben darf.";
    case store::Trouble::kDenied:
      return "Das Spiel darf die Datei nicht schreiben.";
    default:
      return "Die Datei kann nicht geschrieben werden.";
  }
}

// How long a save that tries again (a timer's, while an entry is unsaved) waits for another
// program's hold on the list: a moment, so that the game never stalls on it; a hold that lasts
// longer is tried again at the next attempt.
constexpr int kRetryLockWaitMs = 20;

}  // namespace

void THighscoreList::ReadFile() {
  SetFileAttributesA(kFileName, FILE_ATTRIBUTE_NORMAL);
  {
    // Another game that writes the list in place is not read half-way; but the first frame never
    // waits long for a program that holds the lock for longer than a save takes.
    store::Lock lock(kFileName, kStartLockWaitMs);
    start_lock_busy_ = lock.busy();
    const Found found = ReadList(Names, Times).found;
    if (found == Found::kUnreadable || found == Found::kUntrustedLink) DefaultEntries(Names, Times);
    // What saves that never finished left beside the list goes: not while another holds the
    // lock (a save of another game may be under way), and never a new file that a save still
    // writes (it keeps it locked, or open, until it has its name).
    if (!start_lock_busy_) {
      for (const std::string& path : store::RemoveLeftovers(kFileName)) {
        std::fprintf(stderr, "paare: removed %s, left behind by a save that did not finish\n",
                     path.c_str());
      }
    }
  }
  std::memcpy(FileNames, Names, sizeof Names);
  std::memcpy(FileTimes, Times, sizeof Times);
}

void THighscoreList::Save() {
  // Another game may save the list too: one at a time, and each one starts from what the file
  // holds now. The save at start waits for the lock only briefly, and not at all when reading
  // found it held; a save at the end of name entry waits longer.
  Write(!starting_ ? kSaveLockWaitMs : start_lock_busy_ ? 0 : kStartLockWaitMs, false);
}

bool THighscoreList::SaveUnsaved(bool last_chance) {
  if (!unsaved_) return true;
  Write(last_chance ? kSaveLockWaitMs : kRetryLockWaitMs, !last_chance);
  return !unsaved_;
}

AnsiString THighscoreList::UnsavedMessage() const {
  return AnsiString("Der Name konnte nicht in die Bestenliste eingetragen werden.\n\nDatei: ") +
         win::ShownPath(kFileName).c_str() + "\n" + unsaved_reason_;
}

void THighscoreList::Write(int wait_ms, bool retry) {
  // What kept this save from writing: said on standard error (a retry says nothing new), and
  // kept for the player's message while an entry of a round is not in the file.
  const auto fail = [&](const std::string& why, store::Trouble trouble) {
    if (!retry) ReportUnsaved(why);
    unsaved_reason_ = ReasonForPlayer(trouble);
  };
  SetFileAttributesA(kFileName, FILE_ATTRIBUTE_NORMAL);
  store::Lock lock(kFileName, wait_ms);
  if ((starting_ || retry) && lock.busy()) {
    // Without the lock this start could not tell whether another game is saving the list right
    // now. The list is written back at the next save; until then the file stays as it was. (A
    // retry tries again later.)
    fail("locked by another program", store::Trouble::kInUse);
    SetFileAttributesA(kFileName, FILE_ATTRIBUTE_HIDDEN);
    return;
  }
  char names[10][10];
  int times[10];
  DefaultEntries(names, times);
  store::Trouble unreadable = store::Trouble::kNone;
  const Reading reading = ReadList(names, times, &unreadable);
  if (reading.found == Found::kUnreadable) {
    // A list that cannot be read is never replaced: its entries would be lost. (Another
    // program that holds it, or a lack of open files, passes: then it is tried again.)
    fail(WhyUnsaved(unreadable, "it exists but cannot be read"), unreadable);
    if (unreadable != store::Trouble::kInUse && unreadable != store::Trouble::kTooManyFiles) {
      unsaved_reason_ = "Die Datei kann nicht gelesen werden; sie wird darum nicht ersetzt.";
    }
    return;
  }
  if (reading.found == Found::kUntrustedLink) {
    fail(kUntrustedLink, store::Trouble::kDenied);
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

  // A list that did not read cleanly is kept as it was, beside it, before it is replaced: its
  // entries from the damage on are the defaults now, yet what the file held there may still be
  // the player's. (An empty file holds nothing to keep.)
  const bool damaged = reading.found == Found::kList && reading.damaged_from != 0 && !reading.empty;
  store::KeepOld keep;
  keep.label = kDamagedLabel;
  keep.seconds = CurrentTimeSeconds();
  const std::string damage =
      "did not read cleanly from rank " + std::to_string(reading.damaged_from) + " on";

  // The list is replaced whole, so that a full disk or a crash half-way never leaves a damaged
  // list behind.
  std::string why;
  store::Trouble trouble = store::Trouble::kNone;
  if (!store::Replace(kFileName, bytes, &why, damaged ? &keep : nullptr, &trouble)) {
    why = WhyUnsaved(trouble, why);
    fail(damaged ? "it " + damage + ", and " + why : why, trouble);
    return;
  }
  if (damaged) {
    std::fprintf(stderr, "paare: %s %s; what it held is kept in %s\n", kFileName, damage.c_str(),
                 keep.kept.c_str());
  }
  std::memcpy(FileNames, Names, sizeof Names);
  std::memcpy(FileTimes, Times, sizeof Times);
  unsaved_ = false;
  SetFileAttributesA(kFileName, FILE_ATTRIBUTE_HIDDEN);
}
