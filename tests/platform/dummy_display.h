#pragma once
// A fixture for tests of the SDL host on SDL's dummy display, which needs no screen: the host is
// started there, in an ordinary window, and its window shown.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/host/sdl/sdl_host.h"

class DummyDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(machine_.Start(&error)) << error;
    machine_.CreateWindow();
  }
  void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }

  host::SdlHost machine_{host::WindowMode::Window};
};
