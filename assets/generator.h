#pragma once
// The game's default picture and sound files, generated rather than shipped: the card back, the
// sixteen card faces, the background picture and the end-of-round jingle.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace paare::assets {

struct AssetFile {
  std::string name;  // file name inside the asset directory
  std::vector<std::uint8_t> bytes;
};

// Every default file: karte.bmp, 0.bmp to 15.bmp, vorlage.jpg and jingle.wav, the same bytes on
// every run. Returns nothing and explains why in *error when a file cannot be produced.
std::optional<std::vector<AssetFile>> GenerateAssets(std::string* error = nullptr);

// Generates every default file and writes it into dir, creating dir when it is missing. Returns
// false and explains why in *error when anything fails.
bool WriteAssets(const std::filesystem::path& dir, std::string* error = nullptr);

}  // namespace paare::assets
