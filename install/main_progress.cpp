// The store of status texts posted by the worker and released by the status dialog.
#include "install/main_progress.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

// Each text by the address it travels under. The worker adds and the dialog
// removes on another thread.
std::mutex storeLock;
std::unordered_map<PCSZ, std::unique_ptr<char[]>>& store() {
  static auto* texts = new std::unordered_map<PCSZ, std::unique_ptr<char[]>>;
  return *texts;
}

}  // namespace

PCSZ newProgressText(PCSZ format, PCSZ argument) {
  int length = snprintf(nullptr, 0, format, argument);
  if (length < 0) return nullptr;
  std::unique_ptr<char[]> text(new (std::nothrow) char[(size_t)length + 1]);
  if (text == nullptr) return nullptr;
  snprintf(text.get(), (size_t)length + 1, format, argument);
  PCSZ address = text.get();
  std::lock_guard<std::mutex> guard(storeLock);
  store().emplace(address, std::move(text));
  return address;
}

VOID releaseProgressText(PCSZ text) {
  if (text == nullptr) return;
  std::lock_guard<std::mutex> guard(storeLock);
  store().erase(text);
}

VOID releaseProgressTexts(VOID) {
  std::lock_guard<std::mutex> guard(storeLock);
  store().clear();
}
