// paare-hold-file FILE: holds FILE open to no one else, as backup, synchronisation and
// virus-scanning programs do, until a file FILE.release appears beside it; FILE.held appears once
// the file is held. Exits 0 after letting go, 1 when FILE could not be held.

#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: paare-hold-file FILE\n", stderr);
    return 2;
  }
  const std::string file = argv[1];
  const HANDLE held = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "paare-hold-file: cannot hold %s (error %lu)\n", file.c_str(),
                 GetLastError());
    return 1;
  }
  const HANDLE marker = CreateFileA((file + ".held").c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  while (GetFileAttributesA((file + ".release").c_str()) == INVALID_FILE_ATTRIBUTES)
    Sleep(20);
  CloseHandle(held);
  return 0;
}
