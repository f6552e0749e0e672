// DosCopy's side of the copies made ahead (os2/copies_ahead.h).
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "hostio/replacement_file.h"
#include "os2/copies_ahead.h"

namespace os2::dos {

// The file prepared for these host paths if its source is still the file it
// was made from (the source's status, taken now, in *source), else null; a
// prepared file for the target that does not match is discarded. A copy
// made ahead has the source's permissions and times already.
std::unique_ptr<hostio::ReplacementFile> takePreparedCopy(const std::string& sourceHost, const std::string& targetHost,
                                                          struct stat* source);

}  // namespace os2::dos
