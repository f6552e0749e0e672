// Values of the platform's line-based record files (the task list's entries,
// the Workplace Shell's store) stay on one line: a line break, a zero byte,
// or a '%' that would read as an escape, is written as %XX. Other text,
// paths and '%' parameters included, is written as it stands.
#pragma once

#include <string>
#include <string_view>

namespace os2::storage {

std::string encodeField(std::string_view value);
std::string decodeField(std::string_view text);

}  // namespace os2::storage
