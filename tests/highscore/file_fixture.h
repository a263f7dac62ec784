#pragma once
// What the tests of the list's file share: the file's bytes as the game writes them, the
// entries as text, and a test in a game folder of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "highscore/highscore_list.h"
#include "platform/win/winapi.h"
#include "tests/support/headless_fixture.h"

namespace paare::test {

namespace fs = std::filesystem;

using EntryList = std::vector<std::pair<std::string, int>>;

// The file as the game writes it: a name line and a time line per entry, CR LF, the trailer.
inline std::string FileOf(const EntryList& entries) {
  std::string bytes;
  for (const auto& [name, time] : entries)
    bytes += name + "\r\n" + std::to_string(time) + "\r\n";
  return bytes + "checksumme";
}

inline EntryList Defaults() {
  EntryList entries;
  for (int i = 0; i < 10; ++i)
    entries.emplace_back("- Leer -", 140 + i);
  return entries;
}

inline std::string DefaultFile() {
  return FileOf(Defaults());
}

// "name=time|name=time|..." of all ten entries.
inline std::string Text(const EntryList& entries) {
  std::string out;
  for (const auto& [name, time] : entries)
    out += (out.empty() ? "" : "|") + name + "=" + std::to_string(time);
  return out;
}

// The first entries given, the defaults of their ranks after them: a whole list.
inline EntryList Complete(const EntryList& first) {
  EntryList entries = first;
  for (int i = static_cast<int>(first.size()); i < 10; ++i)
    entries.emplace_back("- Leer -", 140 + i);
  return entries;
}

// The first entries given, the defaults of their ranks after them.
inline std::string ThenDefaults(const EntryList& first) {
  EntryList entries = first;
  for (int i = static_cast<int>(first.size()); i < 10; ++i)
    entries.emplace_back("- Leer -", 140 + i);
  return Text(entries);
}

// The first entries given, then the default entries from the top (140, 141, ...) that they pushed
// down.
inline std::string AheadOfDefaults(const EntryList& first) {
  EntryList entries = first;
  for (int i = 0; entries.size() < 10; ++i)
    entries.emplace_back("- Leer -", 140 + i);
  return Text(entries);
}

class FileTest : public HeadlessTest {
 protected:
  std::string OnDisk() {
    const auto bytes = dir.Read("liste.dat");
    return std::string(bytes.begin(), bytes.end());
  }

  static std::string Entries(const THighscoreList& list) {
    EntryList entries;
    for (int i = 0; i < 10; ++i)
      entries.emplace_back(list.Names[i], list.Times[i]);
    return Text(entries);
  }

  // The list as the game writes it.
  static std::string Written(const THighscoreList& list) {
    EntryList entries;
    for (int i = 0; i < 10; ++i)
      entries.emplace_back(list.Names[i], list.Times[i]);
    return FileOf(entries);
  }

  // The name of the copy of a list that did not read cleanly, kept now (by the host's clock, in
  // local time).
  std::string KeptName() {
    const std::time_t now = static_cast<std::time_t>(machine.WallSeconds());
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return std::string("liste.dat.beschaedigt-") + stamp;
  }

  // The names in the game's folder: a save leaves nothing behind but the list.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Whether the game's layer sees the file hidden.
  static bool Hidden(const std::string& name = "liste.dat") {
    const DWORD attributes = GetFileAttributesA(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  }

  // Whether files here can be hidden: always on Windows; on Linux where the file system keeps
  // extended attributes.
  bool AttributesWork() {
    const std::string probe = dir.Write("probe", "x");
    const bool works = SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_HIDDEN) == kTrue;
    fs::remove(probe);
    return works;
  }
};

}  // namespace paare::test
