// The game's entry point: the real machine as host, then the application with its main window.

#include <cstdio>
#include <string>

#include "app/direct.h"
#include "platform/host/sdl_host.h"

int main() {
  host::SdlHost machine;
  std::string error;
  if (!machine.Start(&error)) {
    std::fprintf(stderr, "paare: no display to play on: %s\n", error.c_str());
    return 1;
  }
  host::Install(&machine);
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const std::exception& failure) {
    Application->ShowException(&failure);
  }
  // Forms still there after an exception go now, while the host still exists.
  Application->DestroyForms();
  host::Install(nullptr);
  return 0;
}
