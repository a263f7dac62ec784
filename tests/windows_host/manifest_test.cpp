// What paare.exe's application manifest declares, checked in a program that carries the very same
// manifest: the screen's own pixels (per-monitor DPI awareness: the game scales its frame
// itself), and the common controls of the desktop's look (version 6) for its message box.

#include "platform/host/windows/win_windows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Manifest, DeclaresPerMonitorDpiAwareness) {
  const DPI_AWARENESS awareness =
      GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext());
  EXPECT_EQ(awareness, DPI_AWARENESS_PER_MONITOR_AWARE);
}

TEST(Manifest, BringsTheCommonControlsOfVersionSix) {
  // The activation context the manifest asks for leads the common controls' name to version 6,
  // which the system keeps apart from the old version 5 of its own folder.
  const HMODULE controls = LoadLibraryW(L"comctl32.dll");
  ASSERT_NE(controls, nullptr);
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(controls, path, MAX_PATH), 0u);
  std::wstring lower(path);
  for (wchar_t& c : lower)
    c = static_cast<wchar_t>(towlower(c));
  EXPECT_NE(lower.find(L"common-controls"), std::wstring::npos);
  EXPECT_NE(lower.find(L"_6.0."), std::wstring::npos);
  FreeLibrary(controls);
}

}  // namespace
