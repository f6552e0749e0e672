// Setup strings: "KEY=value;KEY2=value2" (a closing semicolon is allowed).
// Keys fold to upper case; values are taken as they stand, blanks, paths
// and '%' included, up to the next semicolon. Empty pairs and pairs without
// '=' are skipped; a later value of a key replaces an earlier one.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace os2::wp {

using SetupKeys = std::vector<std::pair<std::string, std::string>>;  // in first-seen order

SetupKeys parseSetupString(std::string_view setup);

// Sets `key` (upper case) to `value`, keeping its place when it is there.
void setSetupKey(SetupKeys* keys, const std::string& key, const std::string& value);
// The value of `key`, or null.
const std::string* findSetupKey(const SetupKeys& keys, std::string_view key);

}  // namespace os2::wp
