// How the tools' calls that can fail report it: false, with the reason in
// an optional `std::string* error`.
#pragma once

#include <string>
#include <utility>

namespace tools {

// Sets *error (when given) to the message; returns false for the caller to return.
inline bool fail(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return false;
}

}  // namespace tools
