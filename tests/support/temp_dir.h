#pragma once
// A fresh temporary directory for one test, removed with everything in it when the test ends.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace paare::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // path() / name, as a string.
  std::string File(std::string_view name) const;
  // Writes bytes into the file name inside the directory and returns its full path.
  std::string Write(std::string_view name, const std::vector<std::uint8_t>& bytes) const;
  std::string Write(std::string_view name, std::string_view text) const;
  // The whole contents of a file inside the directory (empty when it cannot be read).
  std::vector<std::uint8_t> Read(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// Makes the temporary directory the current one for the lifetime of this object.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::filesystem::path& dir);
  ~ScopedCurrentDir();
  ScopedCurrentDir(const ScopedCurrentDir&) = delete;
  ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace paare::test
