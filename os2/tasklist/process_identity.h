// The task list names its entries' owners by the host's process identity.
#pragma once

#include "hostio/process_identity.h"

namespace os2::tasklist {

using hostio::isAlive;
using hostio::ProcessIdentity;
using hostio::selfIdentity;

}  // namespace os2::tasklist
