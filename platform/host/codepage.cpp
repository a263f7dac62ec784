#include "platform/host/codepage.h"
namespace host {
std::string Cp1252ToUtf8(std::string_view text) { return std::string(text); }
}  // namespace host
