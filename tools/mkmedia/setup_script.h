// The text of setup.ini: [SETTINGS], then one section per directory, in the
// layout that the installer's profile engine writes itself, with CR LF ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkmedia/layout.h"
#include "tools/mkmedia/medium_writer.h"

namespace mkmedia {

std::string setupScript(const Settings& settings, uint64_t requiredSpace,
                        const std::vector<StoredSection>& sections);

}  // namespace mkmedia
