#pragma once
// A test of the game on the headless host, in a game directory of its own.

#include <string>

#include "app/direct.h"
#include "tests/support/headless_fixture.h"

namespace paare::test {

// Writes the default pictures and sound into dir (generated once per test program).
void WriteDefaultAssets(const TempDir& dir);

class GameTest : public HeadlessTest {
 protected:
  GameTest();

  // The default files in the test's directory.
  void WriteAssets() { WriteDefaultAssets(dir); }
  void Remove(const std::string& name);
  // Makes the main window as the entry point does. The window is destroyed with the test.
  TForm1* CreateWindow();
  // Makes the window and runs until the first frame is on the screen.
  TForm1* StartGame();

  // A frame pixel as the form library's colour (0x00BBGGRR).
  TColor Screen(int x, int y) const { return XrgbToColor(machine.FramePixel(x, y)); }
};

}  // namespace paare::test
