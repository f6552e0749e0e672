// The store of status texts posted by the worker and released by the status dialog.
#include "install/main_progress.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

namespace {

// The worker adds and the dialog removes on another thread.
std::mutex StoreLock;
std::unordered_set<const char*>& store() {
  static auto* texts = new std::unordered_set<const char*>;
  return *texts;
}

}  // namespace

PCSZ NewProgressText(PCSZ format, PCSZ argument) {
  int length = snprintf(nullptr, 0, format, argument);
  if (length < 0) return nullptr;
  char* text = (char*)malloc((size_t)length + 1);
  if (text == nullptr) return nullptr;
  snprintf(text, (size_t)length + 1, format, argument);
  std::lock_guard<std::mutex> guard(StoreLock);
  store().insert(text);
  return text;
}

VOID ReleaseProgressText(PCSZ text) {
  if (text == nullptr) return;
  std::lock_guard<std::mutex> guard(StoreLock);
  if (store().erase(text) != 0) free((void*)text);
}

VOID ReleaseProgressTexts(VOID) {
  std::lock_guard<std::mutex> guard(StoreLock);
  for (const char* text : store()) free((void*)text);
  store().clear();
}
