#include "platform/host/image.h"
namespace host {
std::optional<Image> DecodeBmp(std::span<const std::uint8_t>, std::string*) { return std::nullopt; }
}  // namespace host
