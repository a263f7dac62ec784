// The files the game reads in the browser: where the game's folder has none of the player's own,
// the page's own picture or sound of that name is read; the folder's own always comes first, and
// the page brings nothing of other names (the top-ten list) or in other folders.

#include <emscripten.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/store/store.h"
#include "tests/support/temp_dir.h"

// clang-format off
EM_JS(void, page_brings, (const char* name, const char* text), {
  FS.mkdirTree(Paare.storage.standardFolder);
  FS.writeFile(Paare.storage.standardFolder + "/" + UTF8ToString(name), UTF8ToString(text));
});
EM_JS(void, page_takes_back, (const char* name), {
  FS.unlink(Paare.storage.standardFolder + "/" + UTF8ToString(name));
});
// clang-format on

namespace {

std::string ReadAll(store::Reader& reader) {
  std::string text;
  char chunk[64];
  long got = 0;
  while ((got = reader.Read(chunk, sizeof chunk)) > 0)
    text.append(chunk, static_cast<std::size_t>(got));
  return text;
}

TEST(WebFolder, ThePagesOwnFileIsReadWhereTheFolderHasNone) {
  paare::test::TempDir dir;
  paare::test::ScopedCurrentDir in(dir.path());
  page_brings("3.bmp", "the page's");
  {
    store::Reader reader("3.bmp");
    ASSERT_TRUE(reader.opened());
    EXPECT_EQ(ReadAll(reader), "the page's");
  }
  dir.Write("3.bmp", "the player's");
  {
    store::Reader reader("3.bmp");
    ASSERT_TRUE(reader.opened());
    EXPECT_EQ(ReadAll(reader), "the player's");
  }
  for (const char* other : {"liste.dat", "sub/3.bmp", "4.bmp"}) {
    store::Reader reader(other);
    EXPECT_EQ(reader.outcome(), store::Reader::Outcome::kMissing) << other;
  }
  page_takes_back("3.bmp");
}

}  // namespace
