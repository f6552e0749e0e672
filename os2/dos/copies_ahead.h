// DosCopy's side of the copies made ahead (os2/copies_ahead.h).
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "hostio/replacement_file.h"
#include "os2/copies_ahead.h"

namespace os2::dos {

// The file prepared for these host paths if its source is still the file it
// was made from, else null; `source` is the source's status as its mapping
// took it just now (a link followed), and *sourceInfo gets it as stat gives
// it. A prepared file for the target that does not match is discarded. A
// copy made ahead has the source's permissions and times already; *size gets
// the size of what was written into it.
std::unique_ptr<hostio::ReplacementFile> takePreparedCopy(const std::string& sourceHost, const std::string& targetHost,
                                                          const struct statx& source, struct stat* sourceInfo,
                                                          long long* size = nullptr);

}  // namespace os2::dos
