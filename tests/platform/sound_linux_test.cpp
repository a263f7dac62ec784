// The sound on a real machine: only a plain sound file of a sane size is played, what is no such
// file is refused before a sound device is opened, and a machine without a sound device hears
// nothing and reads one line about it at most.
//
// Each case runs in a child process of its own, so that SDL's sound starts afresh with the sound
// driver the case asks for.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/sdl/sdl_host.h"
#include "tests/support/temp_dir.h"

namespace {

using paare::test::ScopedCurrentDir;
using paare::test::TempDir;

// A PCM WAV file of the given format with frames of silence.
std::vector<std::uint8_t> Wav(int channels, int rate, int bits, std::uint32_t frames) {
  const std::uint32_t block = static_cast<std::uint32_t>(channels * bits / 8);
  const std::uint32_t data = frames * block;
  std::vector<std::uint8_t> file;
  auto text = [&](const char* four) {
    for (int i = 0; i < 4; ++i)
      file.push_back(static_cast<std::uint8_t>(four[i]));
  };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      file.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint32_t v) {
    file.push_back(static_cast<std::uint8_t>(v));
    file.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  text("RIFF");
  u32(36 + data);
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(static_cast<std::uint32_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate) * block);
  u16(block);
  u16(static_cast<std::uint32_t>(bits));
  text("data");
  u32(data);
  file.resize(file.size() + data, bits == 8 ? 0x80 : 0);
  return file;
}

// Runs body in a child process and returns its text ("child failed" when it did not end well).
std::string InChild(const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return "child failed";
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const std::string report = body();
    std::size_t written = 0;
    while (written < report.size()) {
      const ssize_t n = write(channel[1], report.data() + written, report.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(channel[1]);
  std::string report;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(channel[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    report.append(buffer, static_cast<std::size_t>(got));
  }
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? report : "child failed";
}

class SoundTest : public ::testing::Test {
 protected:
  SoundTest() : cwd_(dir.path()) {}
  TempDir dir;

 private:
  ScopedCurrentDir cwd_;
};

TEST_F(SoundTest, OnlyPlainSoundFilesOfASaneSizeArePlayed) {
  dir.Write("jingle.wav", Wav(2, 44100, 16, 44100));
  std::filesystem::create_directory(dir.path() / "ordner.wav");
  ASSERT_EQ(mkfifo(dir.File("rohr.wav").c_str(), 0600), 0);
  // Larger than any jingle, as a file.
  std::filesystem::resize_file(dir.Write("riesig.wav", Wav(2, 44100, 16, 1)), 9u << 20);
  // A small file that would grow past all measure once converted for the device.
  dir.Write("gedehnt.wav", Wav(1, 4000, 8, 6u << 20));
  const std::string report = InChild([] {
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // a sound device on every machine
    host::SdlHost machine;
    std::string out;
    for (const char* name : {"jingle.wav", "fehlt.wav", "ordner.wav", "rohr.wav", "/dev/zero",
                             "riesig.wav", "gedehnt.wav"}) {
      out += std::string(name) + (machine.PlaySound(name) ? " played; " : " refused; ");
    }
    return out;
  });
  EXPECT_EQ(report,
            "jingle.wav played; fehlt.wav refused; ordner.wav refused; rohr.wav refused; "
            "/dev/zero refused; riesig.wav refused; gedehnt.wav refused; ");
}

// The sound library's own complaints about a missing card never reach the terminal; the game
// says it once, in one line.
TEST_F(SoundTest, WithoutASoundDeviceOneLineIsSaidOnce) {
  dir.Write("jingle.wav", Wav(2, 44100, 16, 4410));
  ASSERT_EQ(mkfifo(dir.File("rohr.wav").c_str(), 0600), 0);
  const std::string said = InChild([] {
    // ALSA with a card that no machine has.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "hw:99", 1);
    testing::internal::CaptureStderr();
    std::string played;
    {
      host::SdlHost machine;
      // A file that is not played does not even look for a device.
      played += machine.PlaySound("rohr.wav") ? "played " : "refused ";
      played += testing::internal::GetCapturedStderr().empty() ? "quietly; " : "with words; ";
      testing::internal::CaptureStderr();
      for (int i = 0; i < 3; ++i)
        played += machine.PlaySound("jingle.wav") ? "played " : "silent ";
    }
    return played + "\n" + testing::internal::GetCapturedStderr();
  });
  const std::string played = said.substr(0, said.find('\n'));
  const std::string lines = said.substr(said.find('\n') + 1);
  EXPECT_EQ(played, "refused quietly; silent silent silent ");
  EXPECT_EQ(lines.find("ALSA lib"), std::string::npos) << lines;
  EXPECT_EQ(lines.rfind("paare: no sound: ", 0), 0u) << lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
}

}  // namespace
