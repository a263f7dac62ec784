// Sound files on the Windows host: which files are read for playing, and PlaySound's answer.
//
// Needs no desktop. A machine without a sound device (Wine without one, for instance) answers
// false for every sound, and the tests expect just that there.

#include "platform/host/windows/win_windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/sound_file.h"
#include "platform/host/windows/win_host.h"
#include "tests/support/temp_dir.h"

namespace {

// A WAVE file of silence: 8-bit mono at 8000 samples a second, samples bytes long.
std::vector<std::uint8_t> Wave(std::uint32_t samples) {
  std::vector<std::uint8_t> bytes;
  const auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto put16 = [&](std::uint16_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<std::uint8_t>(t[i]));
  };
  tag("RIFF");
  put32(36 + samples);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);  // PCM
  put16(1);
  put32(8000);
  put32(8000);
  put16(1);
  put16(8);
  tag("data");
  put32(samples);
  bytes.resize(bytes.size() + samples, 0x80);
  return bytes;
}

// The path of a file in dir as the layer hands it to the host: UTF-8, "\" between the parts.
std::string Utf8Path(const paare::test::TempDir& dir, const std::wstring& name) {
  const std::wstring wide = dir.path().wstring() + L"\\" + name;
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, narrow.data(), length, nullptr, nullptr);
  narrow.pop_back();
  return narrow;
}

TEST(WinSoundFileTest, OnlyWholeWaveFilesOfAPlayableSizeAreRead) {
  paare::test::TempDir dir;
  const std::vector<std::uint8_t> small = Wave(800);
  std::vector<std::uint8_t> largest = Wave(0);
  largest.resize(host::kLargestSoundFile, 0x80);
  std::vector<std::uint8_t> too_large = largest;
  too_large.push_back(0x80);
  dir.Write("jingle.wav", small);
  dir.Write("largest.wav", largest);
  dir.Write("too_large.wav", too_large);
  dir.Write("text.wav", "RIFF but no sound at all");
  dir.Write("empty.wav", std::vector<std::uint8_t>{});
  CreateDirectoryW((dir.path().wstring() + L"\\folder.wav").c_str(), nullptr);
  // Names outside ASCII: one the ANSI code page has ("Klänge.wav"), one it lacks ("Звук.wav").
  const std::wstring umlaut = L"Kl\u00e4nge.wav";
  const std::wstring cyrillic = L"\u0417\u0432\u0443\u043a.wav";
  const std::vector<std::uint8_t> umlaut_bytes = Wave(80);
  const std::vector<std::uint8_t> cyrillic_bytes = Wave(90);
  for (const auto& [name, bytes] :
       {std::pair{umlaut, &umlaut_bytes}, std::pair{cyrillic, &cyrillic_bytes}}) {
    HANDLE file = CreateFileW((dir.path().wstring() + L"\\" + name).c_str(), GENERIC_WRITE, 0,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &written, nullptr);
    CloseHandle(file);
  }

  const struct {
    std::string path;
    const std::vector<std::uint8_t>* expected;  // null: refused
  } cases[] = {
      {Utf8Path(dir, L"jingle.wav"), &small},
      {Utf8Path(dir, L"largest.wav"), &largest},
      {Utf8Path(dir, umlaut), &umlaut_bytes},
      {Utf8Path(dir, cyrillic), &cyrillic_bytes},
      {Utf8Path(dir, L"too_large.wav"), nullptr},
      {Utf8Path(dir, L"text.wav"), nullptr},
      {Utf8Path(dir, L"empty.wav"), nullptr},
      {Utf8Path(dir, L"folder.wav"), nullptr},
      {Utf8Path(dir, L"missing.wav"), nullptr},
      {"", nullptr},
      {"CON", nullptr},  // a device of a file's name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::uint8_t> bytes{1, 2, 3};
    const bool read = host::ReadSoundFile(c.path, &bytes);
    EXPECT_EQ(read, c.expected != nullptr);
    if (c.expected != nullptr) {
      EXPECT_EQ(bytes, *c.expected);
    } else {
      EXPECT_TRUE(bytes.empty());
    }
  }
}

TEST(WinSoundTest, PlayingAnswersWhetherTheSoundIsHeard) {
  paare::test::TempDir dir;
  dir.Write("jingle.wav", Wave(8000));
  dir.Write("text.wav", "no sound");
  host::WinHost machine;
  const bool device = waveOutGetNumDevs() > 0;
  EXPECT_EQ(machine.PlaySound(Utf8Path(dir, L"jingle.wav")), device);
  // Another sound replaces it; one that cannot be played is refused.
  EXPECT_EQ(machine.PlaySound(Utf8Path(dir, L"jingle.wav")), device);
  EXPECT_FALSE(machine.PlaySound(Utf8Path(dir, L"text.wav")));
  EXPECT_FALSE(machine.PlaySound(Utf8Path(dir, L"missing.wav")));
  machine.StopSound();
  machine.StopSound();
}

}  // namespace
