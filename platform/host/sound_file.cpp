#include "platform/host/sound_file.h"

#include <cstring>

#include "platform/store/store.h"

namespace host {
namespace {

// Whether the bytes begin as a WAVE file does.
bool LooksLikeWave(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

}  // namespace

bool TakesSoundFile(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() <= kLargestSoundFile && LooksLikeWave(bytes);
}

bool ReadSoundFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  // Only a regular file is opened: a pipe or a device of the name is never waited on.
  store::Reader file(path);
  bool whole = file.opened();
  std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
  while (whole) {
    const long got = file.Read(chunk.data(), chunk.size());
    if (got <= 0) {
      whole = got == 0;
      break;
    }
    if (bytes->size() + static_cast<std::size_t>(got) > kLargestSoundFile) {
      whole = false;
      break;
    }
    bytes->insert(bytes->end(), chunk.begin(), chunk.begin() + got);
  }
  if (!whole || !LooksLikeWave(*bytes)) {
    bytes->clear();
    return false;
  }
  return true;
}

}  // namespace host
