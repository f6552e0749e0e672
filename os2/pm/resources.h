// The registered resources of every module.
#pragma once

#include "os2/res.h"

namespace os2::pm {

// The resource of that type and ID in hmod, or null (with
// PMERR_RESOURCE_NOT_FOUND set).
const RESOURCEDEF* findResource(HMODULE hmod, ULONG type, ULONG id);

}  // namespace os2::pm
