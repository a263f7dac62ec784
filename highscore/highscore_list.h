#pragma once
// The top-ten list of the fastest won rounds: ten names of at most nine characters with their
// times in seconds, the fastest first, kept in the file "liste.dat" of the current directory.

#include "platform/vcl/graphics.h"

class THighscoreList {
 public:
  // Builds the list: the default entries, then the file read over them, then sorted (which
  // writes the file back).
  THighscoreList();

  char Names[10][10];  // entry i's name, NUL-terminated
  int Times[10];       // entry i's time in seconds, ascending
  int NewRank;         // the 1-based rank the last Insert gave, 0 if none

  void Load();
  // Puts the entries in ascending order of time (a selection sort: entries with equal times may
  // trade places), then saves.
  void Sort();
  // Places a new time with an empty name; returns its rank 1 to 10, or 0 when it is not fast
  // enough. A time equal to one in the list ranks after it.
  int Insert(int time);
  // The entry at NewRank takes text as its name (at most 9 characters are kept; nothing happens
  // when no rank is being named).
  void SetName(const AnsiString& text);
  // Writes the list to "liste.dat" and hides the file. When another game saved the file since
  // this one last read or wrote it, the entries this game added meanwhile are placed into the
  // list the file holds now, and that list is written. A file that exists but cannot be read, or
  // that is another user's symbolic link, is never replaced. A file that did not read cleanly is
  // kept beside it first ("liste.dat.beschaedigt-" and the time), or, when it cannot be, not
  // replaced. Nothing is shown to the player; a save that fails says so in one line on standard
  // error (what kept it: "locked by another program", "too many open files", the system's own
  // words) and leaves the file as it was. The save at start (from Sort, within Load) does not
  // write when another program held the file's lock for longer than a moment.
  void Save();
  // True while an entry that a round added (Insert) is not in the file: the save at the end of
  // its name entry could not write it. It stays in the list and is saved at the next save.
  bool Unsaved() const { return unsaved_; }
  // Saves the list once more while an entry is unsaved. A retry waits only a moment for another
  // program's hold on the file, writes nothing while the hold lasts and says nothing on standard
  // error; the last chance (as the game ends) waits as a save at the end of name entry does and
  // says why it failed. True once no entry is unsaved.
  bool SaveUnsaved(bool last_chance);
  // For the player, in the game's language: that the new name could not be saved, the file's
  // full path and what kept it.
  AnsiString UnsavedMessage() const;
  // Paints the title and the ten rows over the frame being composed.
  void DrawTable(TCanvas* canvas);

 private:
  // The default entries: "- Leer -" with 140 to 149 seconds.
  static void DefaultEntries(char (&names)[10][10], int (&times)[10]);
  // Reads "liste.dat" over the entries, when it can be read, and removes what saves that never
  // finished left beside it.
  void ReadFile();
  // Puts the entries in ascending order of time, as Sort does, without saving.
  void SortEntries();
  // The list takes the entries of names and times (what the file holds now) and places into
  // them, by the rule of every new time, the entries this game added since it last read or
  // wrote the file.
  void TakeOverFile(const char (&names)[10][10], const int (&times)[10]);
  // Save's work: waits at most wait_ms for the file's lock; a retry writes nothing while another
  // program holds it, and says nothing on standard error.
  void Write(int wait_ms, bool retry);

  // The entries as the file held them when this game last read or wrote it.
  char FileNames[10][10];
  int FileTimes[10];
  // True while Load sorts and saves the list at start.
  bool starting_ = false;
  // True when another program held the file's lock while the list was read at start.
  bool start_lock_busy_ = false;
  // An entry that Insert placed is not in the file yet; and what kept the last save from writing
  // it, for the player.
  bool unsaved_ = false;
  AnsiString unsaved_reason_;
};
