/*
 * Keeps this process's claim on the switch list as a file lock, in static state behind a mutex
 * that its threads share.
 */
#include "os2/tasklist/switch_claim.h"

#include <mutex>
#include <optional>

#include "os2/storage/store_file.h"
#include "os2/tasklist/switch_store.h"

namespace os2::tasklist {
namespace {

std::mutex claimLock;
std::optional<os2::storage::FileLock> claim;
bool ownsEntry = false;

}  // namespace

void claimSwitchList() {
  std::lock_guard guard(claimLock);
  if (claim || ownsEntry) return;
  const std::string dir = storeDirectory();
  if (dir.empty()) return;
  claim.emplace(dir + "/.claim");
  // A lock that was not had must not stay in `claim`, or later looks would take it for held and
  // not try again.
  if (!claim->held()) claim.reset();
}

void releaseSwitchListClaim(bool entryAdded) {
  std::lock_guard guard(claimLock);
  if (entryAdded) ownsEntry = true;
  claim.reset();
}

}  // namespace os2::tasklist
