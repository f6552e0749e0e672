/*
 * Cuts a setup string at semicolons and each piece at its first '=', and gathers the results in a
 * small vector that is searched from the front. Parsing stores through setSetupKey, so a repeated
 * key is overwritten where it stands. Lookup compares exactly, so a caller passes its key in upper
 * case.
 */
#include "os2/wp/setup_string.h"

#include <algorithm>
#include <cctype>

namespace os2::wp {

namespace {

std::string upperTrimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  std::string key(text);
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
  return key;
}

}  // namespace

SetupKeys parseSetupString(std::string_view setup) {
  SetupKeys keys;
  while (!setup.empty()) {
    const size_t end = std::min(setup.find(';'), setup.size());
    const std::string_view pair = setup.substr(0, end);
    // Without a further semicolon `end` is the whole length, and this empties the view and ends
    // the loop: "A=1;B=2" drops 4 characters, then min(4, 3) = 3.
    setup.remove_prefix(std::min(end + 1, setup.size()));
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key = upperTrimmed(pair.substr(0, eq));
    if (!key.empty()) setSetupKey(&keys, key, std::string(pair.substr(eq + 1)));
  }
  return keys;
}

void setSetupKey(SetupKeys* keys, const std::string& key, const std::string& value) {
  for (auto& [name, old] : *keys) {
    if (name == key) {
      old = value;
      return;
    }
  }
  keys->emplace_back(key, value);
}

// The pointer goes into the vector, so a key added later can leave it dangling.
const std::string* findSetupKey(const SetupKeys& keys, std::string_view key) {
  for (const auto& [name, value] : keys)
    if (name == key) return &value;
  return nullptr;
}

}  // namespace os2::wp
