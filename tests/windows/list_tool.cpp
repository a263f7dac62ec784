// paare-list-tool: the game's top-ten list in the current folder, as the game reads and writes
// it, for comparing the Linux and the Windows game's files with each other.
//
//   paare-list-tool show          whether "liste.dat" is hidden, then the list the game reads
//   paare-list-tool add SECONDS NAME
//                                 the same, then a won round of SECONDS named NAME saved
//
// Names are written and printed with every byte outside printable ASCII as \xHH, so that the
// Windows-1252 bytes of the file pass any console unchanged. Starting the list writes the file
// back and hides it, as the game does when it starts.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "highscore/highscore_list.h"
#include "platform/win/winapi.h"

namespace {

std::string Escaped(const char* name) {
  std::string text;
  for (const char* p = name; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x20 || byte >= 0x7F || byte == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    } else {
      text += *p;
    }
  }
  return text;
}

std::string Unescaped(const char* text) {
  std::string name;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '\\' && p[1] == 'x' && p[2] != '\0' && p[3] != '\0') {
      const char hex[3] = {p[2], p[3], '\0'};
      name += static_cast<char>(std::strtoul(hex, nullptr, 16));
      p += 3;
    } else {
      name += *p;
    }
  }
  return name;
}

void Print(const THighscoreList& list) {
  for (int i = 0; i < 10; ++i)
    std::printf("%s\t%d\n", Escaped(list.Names[i]).c_str(), list.Times[i]);
}

int Usage() {
  std::fprintf(stderr, "usage: paare-list-tool show | add SECONDS NAME\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command != "show" && !(command == "add" && argc == 4)) return Usage();

  const DWORD attributes = GetFileAttributesA("liste.dat");
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    std::printf("missing\n");
  } else {
    std::printf("%s\n", (attributes & FILE_ATTRIBUTE_HIDDEN) != 0 ? "hidden" : "visible");
  }
  THighscoreList list;
  if (command == "add") {
    if (list.Insert(std::atoi(argv[2])) == 0) {
      std::fprintf(stderr, "paare-list-tool: %s seconds do not enter the list\n", argv[2]);
      return 1;
    }
    list.SetName(AnsiString(Unescaped(argv[3]).c_str()));
    list.Save();
  }
  Print(list);
  return 0;
}
