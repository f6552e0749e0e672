/*
 * Builds the whole script in one string from the settings and the stored sections, keeping the
 * sections and their files in the order given.
 */
#include "tools/mkmedia/setup_script.h"

namespace mkmedia {

namespace {

const char* boolean(bool value) { return value ? "TRUE" : "FALSE"; }

void line(std::string& text, const std::string& line) { text += line + "\r\n"; }

}  // namespace

std::string setupScript(const Settings& settings, uint64_t requiredSpace,
                        const std::vector<StoredSection>& sections) {
  std::string text;
  line(text, "");
  line(text, "[SETTINGS]");
  line(text, "RequiredSpace=" + std::to_string(requiredSpace));
  line(text, std::string("Copy=") + boolean(settings.copy));
  line(text, std::string("Compression=") + boolean(settings.compression));
  line(text, std::string("Debug=") + boolean(settings.debug));
  for (const auto& section : sections) {
    line(text, "");
    line(text, "[" + section.name + "]");
    // An empty source leaves the value blank, as in "A.TXT="; a compressed file gives
    // "A.EXE=A.EX_", or "A.EXE=DATA\A.EX_" in section DATA.
    for (const auto& file : section.files) line(text, file.target + "=" + file.source);
  }
  return text;
}

}  // namespace mkmedia
