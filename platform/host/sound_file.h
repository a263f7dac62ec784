#pragma once
// The sound file a host plays, read whole before it is handed to the machine's sound: so a file
// that is missing, no regular file, too large or no WAVE file is refused at once, and nothing
// waits on what only looks like a file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The largest sound file read (about 47 seconds of CD-quality stereo); the end-of-round jingle
// lasts seconds.
constexpr std::size_t kLargestSoundFile = std::size_t{8} << 20;

// Reads a whole sound file (path as the layer names files for the system, win::NativePath): a
// regular file only, none larger than kLargestSoundFile, and it must begin as a WAVE file does.
// False, with bytes left empty, otherwise.
bool ReadSoundFile(const std::string& path, std::vector<std::uint8_t>* bytes);
// Whether the bytes of a whole sound file are one that ReadSoundFile takes.
bool TakesSoundFile(const std::vector<std::uint8_t>& bytes);

}  // namespace host
