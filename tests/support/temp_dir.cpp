/*
 * Makes a randomly named folder, reads and writes files in it by name, and moves the process into
 * a folder and back. The current directory belongs to the whole process, so ScopedCurrentDir
 * objects must end in reverse order of their making. A TempDir must outlive the one that enters
 * it, because Windows does not remove a current folder.
 */
#include "tests/support/temp_dir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace paare::test {

TempDir::TempDir() {
  // A name no other test (of this or another test program) has taken: creating a directory
  // fails when the name exists, so the one made here is this test's own.
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device device;
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "paare-test-";
    for (int i = 0; i < 8; ++i)
      name += kLetters[device() % (sizeof kLetters - 1)];
    // False means that the folder exists, so another name is tried. Other errors, such as an
    // unwritable parent, throw at once.
    if (std::filesystem::create_directory(temp / name)) {
      path_ = temp / name;
      return;
    }
  }
  throw std::runtime_error("no fresh temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Directories a test made unwritable must still go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Done before the increment that enters the folder, which would otherwise fail on one without
    // rights. Errors are ignored because a destructor must not throw.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(std::string_view name) const {
  return (path_ / name).string();
}

std::string TempDir::Write(std::string_view name, const std::vector<std::uint8_t>& bytes) const {
  const std::string file = File(name);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Leaving the function closes the stream, so the bytes are written out before the caller uses
  // the path.
  return file;
}

std::string TempDir::Write(std::string_view name, std::string_view text) const {
  return Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> TempDir::Read(std::string_view name) const {
  std::ifstream in(File(name), std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

ScopedCurrentDir::ScopedCurrentDir(const std::filesystem::path& dir)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace paare::test
