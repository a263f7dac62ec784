#include "platform/host/image.h"
namespace host {
std::optional<Image> DecodeJpeg(std::span<const std::uint8_t>, std::string*) { return std::nullopt; }
std::vector<std::uint8_t> EncodeJpeg(const Image&, int) { return {}; }
}  // namespace host
