#pragma once
// The names the store gives the files it makes beside a file, the same on every system: the new
// contents of a save before they replace the file, and a copy of old contents that it keeps.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <string_view>

namespace store::names {

// A save's new file: the file's name, this mark and kRandomLetters of kLetters, e.g.
// "liste.dat.tmp-k3v9q0zt". Lower case only, so that the name means the same on a file system
// that ignores case.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 8;

// A new name for a save's new file beside the file leaf, that no one can guess.
inline std::string Temporary(const std::string& leaf) {
  static std::random_device device;
  std::string name = leaf;
  name += kTemporaryMark;
  for (std::size_t i = 0; i < kRandomLetters; ++i)
    name += kLetters[device() % kLetters.size()];
  return name;
}

// Whether name is exactly of the form Temporary gives for leaf.
inline bool IsTemporary(std::string_view name, std::string_view leaf) {
  if (name.size() != leaf.size() + kTemporaryMark.size() + kRandomLetters) return false;
  if (name.substr(0, leaf.size()) != leaf) return false;
  if (name.substr(leaf.size(), kTemporaryMark.size()) != kTemporaryMark) return false;
  for (const char c : name.substr(leaf.size() + kTemporaryMark.size())) {
    if (kLetters.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// The name of a kept copy of leaf: "leaf.label-YYYYMMDD-HHMMSS" in local time, and for the
// attempt n > 1 "-n" after it.
inline std::string Kept(const std::string& leaf, const std::string& label, std::int64_t seconds,
                        int attempt) {
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = leaf;
  name.append(1, '.').append(label).append(1, '-').append(stamp);
  if (attempt > 1) name.append(1, '-').append(std::to_string(attempt));
  return name;
}

}  // namespace store::names
