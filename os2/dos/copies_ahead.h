// DosCopy's side of the copies made ahead (os2/copies_ahead.h).
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "hostio/replacement_file.h"
#include "os2/copies_ahead.h"

namespace os2::dos {

// The file prepared for these host paths if its source is still the one
// described by `source`, else null; a prepared file for the target that does
// not match is discarded.
std::unique_ptr<hostio::ReplacementFile> takePreparedCopy(const std::string& sourceHost, const struct stat& source,
                                                          const std::string& targetHost);

}  // namespace os2::dos
