// The game's folder in the browser: where the game's folder has none of the player's own, the
// page's own picture or sound of that name is read; the folder's own always comes first, and the
// page brings nothing of other names (the top-ten list) or in other folders. The folder kept in
// IndexedDB: what another tab saved is never lost by this one's changes, damaged records are set
// aside, kept copies are bounded, and neither a browser without storage nor another tab that
// keeps the database busy or deletes it holds the game up.

#include <emscripten.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/store.h"
#include "platform/store/store_web.h"
#include "tests/support/temp_dir.h"

// clang-format off
EM_JS(void, page_brings, (const char* name, const char* text), {
  FS.mkdirTree(Paare.storage.standardFolder);
  FS.writeFile(Paare.storage.standardFolder + "/" + UTF8ToString(name), UTF8ToString(text));
});
EM_JS(void, page_takes_back, (const char* name), {
  FS.unlink(Paare.storage.standardFolder + "/" + UTF8ToString(name));
});

// The tests' own access to the database, as another tab of the game (or the player's browser)
// has it, and the folder's storage set up afresh for each test.
EM_JS(void, storage_fresh, (const char* folder, const char* database), {
  const storage = Paare.storage;
  if (storage.database) storage.database.close();
  Object.assign(storage, {
    folder: UTF8ToString(folder), databaseName: UTF8ToString(database), opened: false,
    known: new Map(), database: null, connecting: null, unavailable: false, troubled: false,
    startLock: null, holds: 0, held: null, leaving: false, channel: null, stamped: 0
  });
  if (!window.browsersFactory) window.browsersFactory = storage.factory;
  storage.factory = window.browsersFactory;
  window.troubles = [];
  storage.onTrouble = (what) => window.troubles.push(what);
});
EM_JS(void, storage_without_indexeddb, (int how), {
  Paare.storage.factory = how === 0 ? () => null
                                    : () => ({open() { throw new Error("refused"); }});
});
// The page's start, and the game's start after it (which lets the folder go); whether the start
// held the folder is left in window.startHeld.
EM_ASYNC_JS(void, storage_open, (), {
  await Paare.storage.open(0);
  window.startHeld = Paare.storage.startHeld();
  Paare.storage.startDone(false);
});
EM_JS(int, storage_start_held, (), { return window.startHeld ? 1 : 0; });
EM_JS(int, storage_heard, (const char* what), {
  return window.troubles.includes(UTF8ToString(what)) ? 1 : 0;
});
EM_ASYNC_JS(void, storage_change, (const char* name, const char* text), {
  const file = UTF8ToString(name);
  const contents = text ? UTF8ToString(text) : null;
  await Paare.storage.change(() => {
    const path = Paare.storage.folder + "/" + file;
    if (contents === null) {
      FS.unlink(path);
    } else {
      FS.writeFile(path, contents);
    }
    return [file];
  });
});
EM_JS(void, storage_leaving, (int leaving), { Paare.storage.leaving = leaving !== 0; });
EM_ASYNC_JS(int, storage_stored, (const char* database, const char* key, const char* how,
                                  const char* text, double time), {
  const name = UTF8ToString(database);
  const database_ = await new Promise((done, fail) => {
    const request = indexedDB.open(name, 21);
    request.onupgradeneeded = () => request.result.createObjectStore("FILE_DATA")
        .createIndex("timestamp", "timestamp", {unique: false});
    request.onsuccess = () => done(request.result);
    request.onerror = () => fail(request.error);
  });
  const contents = new TextEncoder().encode(UTF8ToString(text));
  const kinds = {
    good: {timestamp: new Date(time), mode: 33206, contents},
    "number-time": {timestamp: 12345, mode: 33206, contents},
    "string-time": {timestamp: "yesterday", mode: 33206, contents},
    "folder-mode": {timestamp: new Date(time), mode: 16877, contents},
    "text-contents": {timestamp: new Date(time), mode: 33206, contents: UTF8ToString(text)},
    "no-object": "liste"
  };
  const done = await new Promise((finish) => {
    const transaction = database_.transaction("FILE_DATA", "readwrite");
    transaction.objectStore("FILE_DATA").put(kinds[UTF8ToString(how)], UTF8ToString(key));
    transaction.oncomplete = () => finish(1);
    transaction.onabort = () => finish(0);
  });
  database_.close();
  return done;
});
EM_ASYNC_JS(char*, storage_read, (const char* database, const char* what), {
  const name = UTF8ToString(database);
  const key = UTF8ToString(what);
  const database_ = await new Promise((done) => {
    const request = indexedDB.open(name);
    request.onsuccess = () => done(request.result);
    request.onerror = () => done(null);
  });
  let text = "(none)";
  if (database_ && database_.objectStoreNames.contains("FILE_DATA")) {
    text = await new Promise((done) => {
      const store = database_.transaction("FILE_DATA").objectStore("FILE_DATA");
      const request = key === "*" ? store.getAllKeys() : store.get(key);
      request.onsuccess = () => {
        const value = request.result;
        if (key === "*") {
          done(value.sort().join("|"));
        } else if (value === undefined) {
          done("(none)");
        } else if (value && ArrayBuffer.isView(value.contents)) {
          done(new TextDecoder().decode(value.contents));
        } else {
          done("(damaged)");
        }
      };
      request.onerror = () => done("(error)");
    });
  }
  if (database_) database_.close();
  return allocateUTF8(text);
});
// Another tab keeps a write to the database going for ms milliseconds (a frozen tab in the
// middle of a save), and window.busyDone tells when it ended.
EM_ASYNC_JS(void, storage_kept_busy, (const char* database, int ms), {
  const name = UTF8ToString(database);
  const database_ = await new Promise((done) => {
    const request = indexedDB.open(name, 21);
    request.onupgradeneeded = () => request.result.createObjectStore("FILE_DATA")
        .createIndex("timestamp", "timestamp", {unique: false});
    request.onsuccess = () => done(request.result);
  });
  window.busyDone = false;
  const until = performance.now() + ms;
  const transaction = database_.transaction("FILE_DATA", "readwrite");
  const store = transaction.objectStore("FILE_DATA");
  const again = () => {
    if (performance.now() < until) {
      store.get("nothing").onsuccess = again;
    }
  };
  again();
  transaction.oncomplete = () => {
    window.busyDone = true;
    database_.close();
  };
});
EM_ASYNC_JS(int, storage_busy_done, (int wait_ms), {
  const until = performance.now() + wait_ms;
  while (!window.busyDone && performance.now() < until) {
    await new Promise((done) => setTimeout(done, 20));
  }
  return window.busyDone ? 1 : 0;
});
// Another tab deletes the database; 1 once it is gone, 0 when the deletion was still held up
// after wait_ms.
EM_ASYNC_JS(int, storage_deleted_elsewhere, (const char* database, int wait_ms), {
  const request = indexedDB.deleteDatabase(UTF8ToString(database));
  return await new Promise((done) => {
    const timer = setTimeout(() => done(0), wait_ms);
    request.onsuccess = () => {
      clearTimeout(timer);
      done(1);
    };
    request.onerror = () => done(0);
  });
});
EM_ASYNC_JS(void, storage_gone, (const char* database), {
  if (Paare.storage.database) Paare.storage.database.close();
  Paare.storage.database = null;
  Object.assign(Paare.storage, {opened: false, folder: "/paare", databaseName: "/paare"});
  await new Promise((done) => {
    const request = indexedDB.deleteDatabase(UTF8ToString(database));
    request.onsuccess = request.onerror = request.onblocked = () => done();
  });
});
EM_ASYNC_JS(void, storage_settle, (int ms), {
  await new Promise((done) => setTimeout(done, ms));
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

// A folder kept in a database of its own for the test, in the test's temporary folder, as the
// page's start makes it.
class WebStorage : public testing::Test {
 protected:
  WebStorage() : in_(dir.path()) {
    store::web::GameStarted();
    database =
        "paare-test-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name());
    storage_fresh(dir.path().c_str(), database.c_str());
  }
  ~WebStorage() override { storage_gone(database.c_str()); }

  void Stored(const char* name, const char* text, double time, const char* how = "good") {
    const std::string key = dir.path().string() + "/" + name;
    ASSERT_EQ(storage_stored(database.c_str(), key.c_str(), how, text, time), 1);
  }
  // What the database holds of a file: its text, "(none)", or "(damaged)".
  std::string InDatabase(const std::string& name) {
    char* text = storage_read(database.c_str(), (dir.path().string() + "/" + name).c_str());
    std::string result(text);
    free(text);
    return result;
  }
  // Every key the database holds, sorted, joined by "|".
  std::string Keys() {
    char* text = storage_read(database.c_str(), "*");
    std::string result(text);
    free(text);
    return result;
  }
  std::string InFolder(const std::string& name) {
    const std::vector<std::uint8_t> bytes = dir.Read(name);
    return std::string(bytes.begin(), bytes.end());
  }
  bool InFolderAtAll(const std::string& name) { return std::filesystem::exists(dir.path() / name); }
  // A save of the list as the game makes it: under the lock, then replaced whole.
  bool Save(const std::string& text, std::string* why = nullptr) {
    store::Lock lock("liste.dat");
    return store::Replace("liste.dat", text, why);
  }

  paare::test::TempDir dir;
  std::string database;

 private:
  paare::test::ScopedCurrentDir in_;
};

// Another tab saved a name after this one started; this one then changes a picture, and brings
// the standard pictures back: the other's list stays, and this tab's folder takes it up.
TEST_F(WebStorage, APictureChangeKeepsWhatAnotherTabSaved) {
  Stored("liste.dat", "ANNA", 1000);
  storage_open();
  EXPECT_EQ(InFolder("liste.dat"), "ANNA");
  Stored("liste.dat", "BTAB", 5000);
  storage_change("karte.bmp", "own card back");
  EXPECT_EQ(InDatabase("liste.dat"), "BTAB");
  EXPECT_EQ(InDatabase("karte.bmp"), "own card back");
  EXPECT_EQ(InFolder("liste.dat"), "BTAB");
  storage_change("karte.bmp", nullptr);
  EXPECT_EQ(InDatabase("karte.bmp"), "(none)");
  EXPECT_EQ(InDatabase("liste.dat"), "BTAB");
}

// A record of the list that the folder cannot take is set aside under a name of its own, never
// read; the game plays with the defaults, and its save is stored.
TEST_F(WebStorage, ADamagedRecordIsSetAsideAndSavingWorks) {
  for (const char* how :
       {"number-time", "string-time", "folder-mode", "text-contents", "no-object"}) {
    SCOPED_TRACE(how);
    storage_gone(database.c_str());
    storage_fresh(dir.path().c_str(), database.c_str());
    std::filesystem::remove(dir.path() / "liste.dat");
    Stored("liste.dat", "DAMAGED", 1000, how);
    Stored("3.bmp", "face", 1000);
    storage_open();
    EXPECT_FALSE(InFolderAtAll("liste.dat"));
    EXPECT_EQ(InFolder("3.bmp"), "face");
    EXPECT_NE(Keys().find("/liste.dat.beschaedigt-"), std::string::npos) << Keys();
    EXPECT_EQ(InDatabase("liste.dat"), "(none)");
    EXPECT_EQ(storage_start_held(), 1);
    EXPECT_TRUE(Save("NEW"));
    EXPECT_EQ(InDatabase("liste.dat"), "NEW");
  }
}

// Copies of lists that did not read cleanly: of each file the newest three are kept, none is
// ever read into the folder, and one the game makes leaves the folder once stored.
TEST_F(WebStorage, KeptCopiesAreBoundedAndNeverRead) {
  for (const char* stamp : {"20250101-000000", "20250102-000000", "20250103-000000"}) {
    Stored((std::string("liste.dat.beschaedigt-") + stamp).c_str(), "old", 1000);
  }
  Stored("liste.dat", "LIST", 1000);
  storage_open();
  EXPECT_FALSE(InFolderAtAll("liste.dat.beschaedigt-20250101-000000"));
  {
    store::Lock lock("liste.dat");
    dir.Write("liste.dat.beschaedigt-20260101-000000", "newest");
    EXPECT_TRUE(store::Replace("liste.dat", "LIST2"));
  }
  const std::string keys = Keys();
  EXPECT_EQ(keys.find("20250101-000000"), std::string::npos) << keys;
  for (const char* stamp : {"20250102-000000", "20250103-000000", "20260101-000000"}) {
    EXPECT_NE(keys.find(stamp), std::string::npos) << stamp << " in " << keys;
  }
  EXPECT_EQ(InDatabase("liste.dat.beschaedigt-20260101-000000"), "newest");
  EXPECT_FALSE(InFolderAtAll("liste.dat.beschaedigt-20260101-000000"));
  EXPECT_EQ(InDatabase("liste.dat"), "LIST2");
}

// A browser without IndexedDB, or one whose IndexedDB refuses the page: the folder is in
// memory, the game saves into it, and the page hears that nothing is kept.
TEST_F(WebStorage, WithoutStorageTheGamePlaysAndThePageHearsOfIt) {
  for (const int how : {0, 1}) {
    SCOPED_TRACE(how == 0 ? "no IndexedDB" : "open throws");
    storage_fresh(dir.path().c_str(), database.c_str());
    storage_without_indexeddb(how);
    storage_open();
    EXPECT_EQ(storage_heard("none"), 1);
    EXPECT_EQ(storage_start_held(), 1);
    EXPECT_TRUE(Save("KEPT IN MEMORY"));
    EXPECT_EQ(InFolder("liste.dat"), "KEPT IN MEMORY");
  }
}

// Another tab keeps a write going (frozen in the middle of a save): the start does not wait for
// it, and writes nothing back; the next save waits for it and keeps what it wrote.
TEST_F(WebStorage, ABusyDatabaseHoldsTheStartForAMomentOnly) {
  Stored("liste.dat", "ANNA", 1000);
  storage_kept_busy(database.c_str(), 4000);
  storage_open();
  EXPECT_EQ(storage_busy_done(0), 0) << "the start waited for the other tab";
  EXPECT_EQ(storage_start_held(), 0);
  EXPECT_EQ(storage_heard("unread"), 1);
  ASSERT_EQ(storage_busy_done(60'000), 1);
  Stored("3.bmp", "the other tab's face", 2000);
  EXPECT_TRUE(Save("MINE"));
  EXPECT_EQ(InDatabase("liste.dat"), "MINE");
  EXPECT_EQ(InDatabase("3.bmp"), "the other tab's face");
}

// Another tab deletes the database while this one has it open: the deletion is not held up, and
// this tab's next save is stored in the database made anew.
TEST_F(WebStorage, ADeletionElsewhereIsNotHeldUp) {
  Stored("liste.dat", "ANNA", 1000);
  storage_open();
  EXPECT_EQ(storage_deleted_elsewhere(database.c_str(), 30'000), 1);
  EXPECT_TRUE(Save("AFTER"));
  EXPECT_EQ(InDatabase("liste.dat"), "AFTER");
}

// A save that could not hold the folder (another tab kept the lock too long) finds that another
// tab stored the list meanwhile: the other's list stays, this tab's folder takes it up, and the
// save says it was not stored, so that the game merges its entry at its next save.
TEST_F(WebStorage, AWriteWithoutTheLockNeverOverwritesAnotherTabsSave) {
  Stored("liste.dat", "ANNA", 1000);
  storage_open();
  Stored("liste.dat", "BTAB", 5000);
  std::string why;
  EXPECT_FALSE(store::Replace("liste.dat", "MINE", &why));
  EXPECT_EQ(why, "another tab of the game saved it meanwhile");
  EXPECT_EQ(InDatabase("liste.dat"), "BTAB");
  EXPECT_EQ(InFolder("liste.dat"), "BTAB");
  EXPECT_EQ(storage_heard("conflict"), 1);
}

// The page is being left (reloaded, another address): the save is written at once, without
// waiting for the lock or a read, and reaches the database.
TEST_F(WebStorage, ASaveAsThePageIsLeftIsWrittenAtOnce) {
  Stored("liste.dat", "ANNA", 1000);
  storage_open();
  storage_leaving(1);
  EXPECT_TRUE(Save("LEFT"));
  storage_leaving(0);
  storage_settle(200);
  EXPECT_EQ(InDatabase("liste.dat"), "LEFT");
}

}  // namespace
