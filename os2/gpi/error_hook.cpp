/*
 * Passes graphics error codes to one process-wide hook.
 */
#include "os2/gpi/error_hook.h"

#include <atomic>

#include "os2/pm_errors.h"

namespace os2::gpi {

namespace {
std::atomic<ErrorHook> currentHook{nullptr};
}

void setErrorHook(ErrorHook hook) { currentHook.store(hook); }

void reportError(USHORT error) {
  // Loaded once, so the null test and call agree.
  if (ErrorHook hook = currentHook.load()) hook(MAKEERRORID(SEVERITY_ERROR, error));
}

}  // namespace os2::gpi
