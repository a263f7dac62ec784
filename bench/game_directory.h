#pragma once
// A game directory with the default files for a benchmark, made in the temporary folder and made
// the current directory while the object lives.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "assets/generator.h"

namespace paare::bench {

class GameDirectory {
 public:
  GameDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "paare-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    paare::assets::WriteAssets(path_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~GameDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  GameDirectory(const GameDirectory&) = delete;
  GameDirectory& operator=(const GameDirectory&) = delete;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace paare::bench
