#pragma once
// A test on the headless host: a fresh HeadlessHost installed as the machine, the application
// object back to its first state afterwards, and a temporary directory as the current one.

#include <gtest/gtest.h>

#include "platform/host/headless/headless_host.h"
#include "platform/vcl/forms.h"
#include "tests/support/temp_dir.h"

namespace paare::test {

class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest() : cwd_(dir.path()) { previous_ = host::Install(&machine); }
  ~HeadlessTest() override {
    Application->Reset();
    host::Install(previous_);
  }

  host::HeadlessHost machine;
  TempDir dir;

 private:
  ScopedCurrentDir cwd_;
  host::Host* previous_ = nullptr;
};

}  // namespace paare::test
