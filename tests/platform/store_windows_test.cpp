// The game's data files on Windows: a replacement keeps the file's hidden and system marks, a
// read-only file is left as it is, a device or a pipe of the file's name is neither read nor
// waited on nor replaced, the new file of a save still being written is no leftover, and a file
// that another program holds open to no one else is in use until it is let go.

// (The standard library may have asked for these already.)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/store/store.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using paare::test::ScopedCurrentDir;
using paare::test::TempDir;

class WindowsDataFileTest : public ::testing::Test {
 protected:
  WindowsDataFileTest() : cwd_(dir.path()) {}

  std::string Contents(const std::string& name) {
    const auto bytes = dir.Read(name);
    return std::string(bytes.begin(), bytes.end());
  }

  TempDir dir;

 private:
  ScopedCurrentDir cwd_;
};

TEST_F(WindowsDataFileTest, AttributesCarryOverToTheNewContents) {
  const struct {
    const char* what;
    DWORD attributes;
  } cases[] = {
      {"hidden", FILE_ATTRIBUTE_HIDDEN},
      {"system", FILE_ATTRIBUTE_SYSTEM},
      {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("list", "old");
    ASSERT_TRUE(SetFileAttributesA("list", c.attributes));
    std::string why;
    ASSERT_TRUE(store::Replace("list", "new", &why)) << why;
    EXPECT_EQ(Contents("list"), "new");
    const DWORD now = GetFileAttributesA("list");
    EXPECT_EQ(now & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), c.attributes);
    SetFileAttributesA("list", FILE_ATTRIBUTE_NORMAL);
    fs::remove("list");
  }
}

TEST_F(WindowsDataFileTest, AReadOnlyFileIsLeftAsItWas) {
  dir.Write("list", "old");
  ASSERT_TRUE(SetFileAttributesA("list", FILE_ATTRIBUTE_READONLY));
  std::string why;
  EXPECT_FALSE(store::Replace("list", "new", &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(Contents("list"), "old");
  EXPECT_NE(GetFileAttributesA("list") & FILE_ATTRIBUTE_READONLY, 0u);
  SetFileAttributesA("list", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsDataFileTest, DevicesAreNeitherReadNorReplaced) {
  for (const char* name : {"NUL", "\\\\.\\NUL"}) {
    SCOPED_TRACE(name);
    store::Reader file(name);
    EXPECT_EQ(file.outcome(), store::Reader::Outcome::kUnreadable);
    std::string why;
    EXPECT_FALSE(store::Replace(name, "new", &why));
    store::Lock lock(name, 0);
    EXPECT_FALSE(lock.held());
  }
}

// A pipe of the file's name that a server offers: opening it never waits for the server, and it
// is no file to read or to replace.
TEST_F(WindowsDataFileTest, APipeIsNeitherReadNorWaitedOnNorReplaced) {
  const std::string name =
      "\\\\.\\pipe\\paare-test-" + std::to_string(GetCurrentProcessId()) + "-list";
  const HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 64, 64, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const auto start = std::chrono::steady_clock::now();
  {
    store::Reader file(name);
    EXPECT_EQ(file.outcome(), store::Reader::Outcome::kUnreadable);
  }
  std::string why;
  EXPECT_FALSE(store::Replace(name, "new", &why));
  // Nothing wrote to the pipe and nothing waited on it: the server never had to answer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  CloseHandle(server);
}

// A leftover of the list's name that a save still writes (it holds it open to no one else) stays;
// once it is closed, it goes.
TEST_F(WindowsDataFileTest, ALeftoverThatASaveStillWritesStays) {
  dir.Write("list", "old");
  const HANDLE writer = CreateFileA("list.tmp-aaaaaaaa", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(store::RemoveLeftovers("list").empty());
  CloseHandle(writer);
  EXPECT_TRUE(fs::exists("list.tmp-aaaaaaaa"));
  EXPECT_EQ(store::RemoveLeftovers("list").size(), 1u);
  EXPECT_FALSE(fs::exists("list.tmp-aaaaaaaa"));
}

}  // namespace

// Another program (a backup, a synchronisation, a virus scanner) holds the file open to no one
// else: it is waited for as a lock is, then told as held by another program, never as a file that
// cannot be read; nothing is written meanwhile, and once it lets go the file is saved.
TEST_F(WindowsDataFileTest, AFileHeldOpenToNoOneElseIsInUseUntilItIsLetGo) {
  dir.Write("list", "old");
  HANDLE holder = CreateFileW(L"list", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  {
    store::Lock lock("list", 50);
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(lock.busy());
  }
  store::Reader reader("list");
  EXPECT_EQ(reader.outcome(), store::Reader::Outcome::kUnreadable);
  EXPECT_EQ(reader.trouble(), store::Trouble::kInUse);
  std::string why;
  store::Trouble trouble = store::Trouble::kNone;
  EXPECT_FALSE(store::Replace("list", "new", &why, nullptr, &trouble));
  EXPECT_EQ(trouble, store::Trouble::kInUse) << why;
  CloseHandle(holder);
  EXPECT_EQ(Contents("list"), "old");
  EXPECT_TRUE(store::Replace("list", "new", &why, nullptr, &trouble)) << why;
  EXPECT_EQ(trouble, store::Trouble::kNone);
  EXPECT_EQ(Contents("list"), "new");

  // Let go while a lock waits for it: the lock is then held.
  holder =
      CreateFileW(L"list", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  std::thread letting_go([holder] {
    ::Sleep(100);
    CloseHandle(holder);
  });
  {
    store::Lock lock("list", 60'000);
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(lock.busy());
  }
  letting_go.join();
}
