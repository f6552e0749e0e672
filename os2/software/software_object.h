// The desktop's "Installed Software" object, kept while the prefix has
// records of installations, and the watch on the records that keeps it.
#pragma once

#include <functional>

namespace os2::software {

// Creates the object when records are there and it is not, destroys it
// when none is left; nothing when it is as it should be (the store is read,
// not written).
void keepSoftwareObject();

// Starts a thread that, whenever the records change (one written, removed
// or forgotten, by any process), keeps the object and calls `changed`.
void watchRecords(std::function<void()> changed);

}  // namespace os2::software
