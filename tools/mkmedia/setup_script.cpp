#include "tools/mkmedia/setup_script.h"

namespace mkmedia {

namespace {

const char* Boolean(bool value) { return value ? "TRUE" : "FALSE"; }

void Line(std::string& text, const std::string& line) { text += line + "\r\n"; }

}  // namespace

std::string SetupScript(const Settings& settings, uint64_t requiredSpace,
                        const std::vector<StoredSection>& sections) {
  std::string text;
  Line(text, "");
  Line(text, "[SETTINGS]");
  Line(text, "RequiredSpace=" + std::to_string(requiredSpace));
  Line(text, std::string("Copy=") + Boolean(settings.copy));
  Line(text, std::string("Compression=") + Boolean(settings.compression));
  Line(text, std::string("Debug=") + Boolean(settings.debug));
  for (const auto& section : sections) {
    Line(text, "");
    Line(text, "[" + section.name + "]");
    for (const auto& file : section.files) Line(text, file.target + "=" + file.source);
  }
  return text;
}

}  // namespace mkmedia
