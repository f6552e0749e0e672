/*
 * Keeps a table from class name to opener function under one lock; registering a class again
 * replaces its opener.
 */
#include "os2/wp/object_openers.h"

#include <map>
#include <mutex>

namespace os2::wp {
namespace {

std::mutex openersLock;
std::map<std::string, ObjectOpener>& openers() {
  // Never destroyed, so lookups stay valid while the process exits.
  static auto* all = new std::map<std::string, ObjectOpener>;
  return *all;
}

}  // namespace

void registerObjectOpener(const std::string& className, ObjectOpener opener) {
  std::lock_guard guard(openersLock);
  openers()[className] = opener;
}

ObjectOpener objectOpener(const std::string& className) {
  std::lock_guard guard(openersLock);
  auto it = openers().find(className);
  return it == openers().end() ? nullptr : it->second;
}

}  // namespace os2::wp
