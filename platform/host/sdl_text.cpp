#include "platform/host/text.h"
namespace host {
int Fonts::TextWidth(const FontSpec&, std::string_view) { return 0; }
int Fonts::CellHeight(const FontSpec&) { return 0; }
std::shared_ptr<const TextRun> Fonts::Render(const FontSpec&, std::string_view) {
  return std::make_shared<TextRun>();
}
std::string Fonts::FontFile(const std::string&, bool, bool) { return {}; }
void Fonts::ClearCaches() {}
}  // namespace host
