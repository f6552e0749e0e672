// Requests from the task list to bring one of our windows forward.
#pragma once

namespace os2::pm {

// Registers the task list's handler; once per process.
void listenForSwitchRequests();

}  // namespace os2::pm
