/*
 * Runs WriteAssets against temporary directories and inspects what lands on disk. The successful
 * runs are checked for the exact set of names, the leading bytes of the files, identical output
 * from two runs and full replacement of older content. The failing runs block the path with a file
 * or a directory and expect a false result plus an error text that names the culprit.
 */
#include "assets/generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/support/temp_dir.h"

namespace paare::assets {
namespace {

namespace fs = std::filesystem;

// Nineteen names: three fixed ones and the faces 0.bmp to 15.bmp. Being a sorted set, it compares
// with NamesIn whatever order the directory lists its entries in.
std::set<std::string> ExpectedNames() {
  std::set<std::string> names{"karte.bmp", "vorlage.jpg", "jingle.wav"};
  for (int i = 0; i < 16; ++i)
    names.insert(std::to_string(i) + ".bmp");
  return names;
}

// Binary mode keeps line-end translation away from the bytes. A file that cannot be opened yields
// an empty vector.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> NamesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(WriteAssets, CreatesTheDirectoryAndEveryFile) {
  test::TempDir temp;
  // Neither level exists yet, so the parent has to be created as well.
  const fs::path dir = temp.path() / "new" / "assets";
  std::string error;
  ASSERT_TRUE(WriteAssets(dir, &error)) << error;
  EXPECT_EQ(NamesIn(dir), ExpectedNames());
  const auto magic = [&](const std::string& name, std::string_view start) {
    const std::vector<std::uint8_t> bytes = ReadFile(dir / name);
    // The strict comparison demands content beyond the magic bytes and stops std::equal from
    // running past a short file. The cast matters for 0xFF, which is negative where char is
    // signed.
    return bytes.size() > start.size() &&
           std::equal(start.begin(), start.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
  };
  for (const std::string& name : ExpectedNames()) {
    if (name.ends_with(".bmp")) {
      EXPECT_TRUE(magic(name, "BM")) << name;
    }
  }
  EXPECT_TRUE(magic("jingle.wav", "RIFF"));
  EXPECT_TRUE(magic("vorlage.jpg", "\xFF\xD8"));
}

TEST(WriteAssets, WritesTheSameBytesEveryTime) {
  test::TempDir temp;
  std::string error;
  ASSERT_TRUE(WriteAssets(temp.path() / "first", &error)) << error;
  ASSERT_TRUE(WriteAssets(temp.path() / "second", &error)) << error;
  for (const std::string& name : ExpectedNames()) {
    const std::vector<std::uint8_t> first = ReadFile(temp.path() / "first" / name);
    // Two missing files would both read as empty and count as equal below.
    EXPECT_FALSE(first.empty()) << name;
    EXPECT_TRUE(first == ReadFile(temp.path() / "second" / name)) << name << " differs";
  }
}

TEST(WriteAssets, ReplacesOlderLongerFiles) {
  test::TempDir temp;
  std::string error;
  ASSERT_TRUE(WriteAssets(temp.path() / "reference", &error)) << error;
  const fs::path dir = temp.path() / "stale";
  fs::create_directories(dir);
  for (const std::string& name : ExpectedNames()) {
    // Far longer than a card face of 24,054 bytes, so writing without truncation would leave a
    // tail of x behind.
    std::ofstream(dir / name, std::ios::binary) << std::string(2'000'000, 'x');
  }
  ASSERT_TRUE(WriteAssets(dir, &error)) << error;
  for (const std::string& name : ExpectedNames()) {
    EXPECT_TRUE(ReadFile(dir / name) == ReadFile(temp.path() / "reference" / name)) << name;
  }
}

TEST(WriteAssets, FailsCleanlyWhenTheDirectoryCannotBeCreated) {
  test::TempDir temp;
  temp.Write("occupied", "a file where a directory is wanted");
  // A path beneath an ordinary file cannot be created, whatever permissions the user running the
  // test has.
  const fs::path dir = temp.path() / "occupied" / "assets";
  std::string error;
  EXPECT_FALSE(WriteAssets(dir, &error));
  EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
  // The failed call must leave no new entries next to the blocking file.
  EXPECT_EQ(NamesIn(temp.path()), std::set<std::string>{"occupied"});
}

TEST(WriteAssets, FailsCleanlyWhenAFileCannotBeWritten) {
  test::TempDir temp;
  // A directory in the way of the card back.
  fs::create_directories(temp.path() / "assets" / "karte.bmp");
  std::string error;
  // A directory cannot be opened as an output file, so the failure comes from writing, not from
  // creating the target directory.
  EXPECT_FALSE(WriteAssets(temp.path() / "assets", &error));
  EXPECT_NE(error.find("karte.bmp"), std::string::npos) << error;
}

}  // namespace
}  // namespace paare::assets
