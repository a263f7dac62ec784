#pragma once
// The game's folder in a web browser. The page makes it in Emscripten's file system in memory and
// fills it from the browser's IndexedDB before the game starts; the store writes every change
// through to IndexedDB, so that a reload or a closed browser keeps the top-ten list. Other tabs
// of the game keep folders of their own in memory: a save holds the folder against them (the
// browser's Web Locks) and takes up what they saved first, so that no tab loses another's
// entries. The pictures and the sound the page brings are read where the folder has none of the
// player's own.
//
// Until the game's statics are made (the top-ten list is read and written back then) nothing may
// wait on the browser: the page holds the folder for the start, and what the start writes goes to
// IndexedDB once the game runs.

#include <string>

namespace store::web {

// The game runs: what the start wrote goes to the browser's storage, and the folder is let go.
// Called by the host as it starts.
void GameStarted();

// What the POSIX half of the store asks of the browser (store_posix.cpp).

// Holds the folder against the other tabs, waiting at most wait_ms for them, and takes up what
// they saved. False when another tab held it (or kept the browser's storage busy) all that time.
bool Hold(int wait_ms);
// Lets go of a folder that Hold held.
void Release();
// Something in the folder changed (the file name, when one was written): it goes to the
// browser's storage. False when another tab stored that file since this one took it up (it
// wrote without the lock, which a tab does only when another kept it too long): the folder then
// holds the other's file, and this change is not stored. A change that could not be stored for
// other reasons stays in the folder and goes with the next one; the page says so.
bool Changed(const std::string& name = std::string());
// Where the page keeps its own file of the name (a default picture or sound) that the folder
// lacks; empty when it brings none. Waits for a file still on its way.
std::string Standard(const std::string& name);

}  // namespace store::web
