// The game's folder in a web browser (see store_web.h); the browser's side is Paare.storage in
// web_host.js.

#include "platform/store/store_web.h"

#include <emscripten.h>

#include <vector>

// clang-format off
EM_JS(int, paare_start_held, (), { return Paare.storage.startHeld() ? 1 : 0; });
EM_JS(void, paare_start_done, (int unsaved), { Paare.storage.startDone(unsaved !== 0); });
EM_ASYNC_JS(int, paare_hold, (int wait_ms), { return (await Paare.storage.hold(wait_ms)) ? 1 : 0; });
EM_JS(void, paare_release, (), { Paare.storage.release(); });
// 0: stored; 1: kept in the folder, stored with the next change; 2: another tab stored the file
// meanwhile, and the folder holds the other's.
EM_ASYNC_JS(int, paare_changed, (), {
  const outcome = await Paare.storage.changed();
  return outcome === "stored" ? 0 : outcome === "conflict" ? 2 : 1;
});
EM_JS(void, paare_stamp, (const char* name), { Paare.storage.stamp(UTF8ToString(name)); });
EM_ASYNC_JS(int, paare_standard, (const char* name, char* path, int size), {
  const found = await Paare.storage.standard(UTF8ToString(name));
  if (!found) return 0;
  stringToUTF8(found, path, size);
  return 1;
});
EM_JS(int, paare_standard_now, (const char* name, char* path, int size), {
  const found = Paare.storage.standardNow(UTF8ToString(name));
  if (!found) return 0;
  stringToUTF8(found, path, size);
  return 1;
});
// clang-format on

namespace store::web {
namespace {

// Whether the game runs (its statics are made): only then may the store wait on the browser.
bool running = false;
// Whether the start wrote into the folder before it could go to the browser's storage.
bool unsaved = false;

}  // namespace

void GameStarted() {
  if (running) return;
  running = true;
  paare_start_done(unsaved ? 1 : 0);
  unsaved = false;
}

bool Hold(int wait_ms) {
  // The start is held by the page (or could not be, when another tab kept the folder).
  if (!running) return paare_start_held() != 0;
  return paare_hold(wait_ms) != 0;
}

void Release() {
  if (running) paare_release();
}

bool Changed(const std::string& name) {
  if (!name.empty()) paare_stamp(name.c_str());
  if (!running) {
    unsaved = true;
    return true;
  }
  return paare_changed() != 2;
}

std::string Standard(const std::string& name) {
  std::vector<char> path(name.size() + 64, '\0');
  const int size = static_cast<int>(path.size());
  const int found = running ? paare_standard(name.c_str(), path.data(), size)
                            : paare_standard_now(name.c_str(), path.data(), size);
  return found != 0 ? std::string(path.data()) : std::string();
}

}  // namespace store::web
