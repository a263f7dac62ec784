// The test programs' entry point in the browser: the tests run as GoogleTest's own entry point
// runs them, and the program then ends with their verdict, which the page that runs it reads
// (tests/web/unit.html). The game's code waits through Asyncify, so the program's main returns
// long after the browser started it; ending it explicitly tells the page that it is done.

#include <emscripten.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  emscripten_force_exit(status);
  return status;
}
