// paare-assets DIR: writes the game's default pictures and sounds into DIR.

#include <cstdio>
#include <string>

#include "assets/generator.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argc > 0 ? argv[0] : "paare-assets");
    return 2;
  }
  std::string error;
  if (!paare::assets::WriteAssets(argv[1], &error)) {
    std::fprintf(stderr, "paare-assets: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
