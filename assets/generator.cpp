/*
 * Makes the picture and sound files and writes them into a directory. GenerateAssets encodes them
 * all in memory, and WriteAssets opens no file until that has succeeded, so a failing JPEG encoder
 * leaves none half done. Failure comes back as false or an empty optional, with the reason in the
 * error string if the caller gave one.
 */
#include "assets/generator.h"

#include <fstream>
#include <system_error>
#include <utility>

#include "assets/card_back.h"
#include "assets/card_faces.h"
#include "assets/jingle.h"
#include "assets/landscape.h"

namespace paare::assets {
namespace {

void Report(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
}

}  // namespace

std::optional<std::vector<AssetFile>> GenerateAssets(std::string* error) {
  std::vector<AssetFile> files;
  files.push_back({"karte.bmp", CardBackBmp()});
  for (int face = 0; face < kFaceCount; ++face) {
    files.push_back({std::to_string(face) + ".bmp", CardFaceBmp(face)});
  }
  std::vector<std::uint8_t> jpeg = BackgroundJpeg();
  if (jpeg.empty()) {
    Report(error, "vorlage.jpg: the JPEG encoder produced no data");
    return std::nullopt;
  }
  files.push_back({"vorlage.jpg", std::move(jpeg)});
  files.push_back({"jingle.wav", JingleWav()});
  return files;
}

bool WriteAssets(const std::filesystem::path& dir, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A directory that is already there is no error; the second test catches a path that exists as
  // something else.
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    Report(error, "cannot create directory " + dir.string() + (ec ? ": " + ec.message() : ""));
    return false;
  }
  const std::optional<std::vector<AssetFile>> files = GenerateAssets(error);
  if (!files) return false;
  for (const AssetFile& file : *files) {
    const std::filesystem::path path = dir / file.name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(file.bytes.data()),
                static_cast<std::streamsize>(file.bytes.size()));
      // Closing before the test flushes the buffer, so a full disk shows in the stream's state.
      // Files written earlier in the loop stay.
      out.close();
    }
    if (!out) {
      Report(error, "cannot write " + path.string());
      return false;
    }
  }
  return true;
}

}  // namespace paare::assets
