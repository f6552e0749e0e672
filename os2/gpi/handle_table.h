// A table of platform handles for one kind of object. Handles are 32-bit
// values tagged with the kind in the top byte and never reused, so a stale or
// foreign handle is found out instead of reaching another object.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "os2/os2def.h"

namespace os2::gpi {

template <typename T>
class HandleTable {
 public:
  explicit HandleTable(ULONG tag) : tag_(tag << 24) {}

  // NULLHANDLE when the table is full (2^24 handles in one process).
  LHANDLE add(std::shared_ptr<T> object) {
    std::lock_guard lock(mutex_);
    if (next_ > 0xFFFFFF) return NULLHANDLE;
    const LHANDLE handle = tag_ | next_++;
    objects_.emplace(handle, std::move(object));
    return handle;
  }

  std::shared_ptr<T> find(LHANDLE handle) const {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second;
  }

  bool remove(LHANDLE handle) {
    std::lock_guard lock(mutex_);
    return objects_.erase(handle) == 1;
  }

 private:
  const ULONG tag_;
  mutable std::mutex mutex_;
  ULONG next_ = 1;
  std::map<LHANDLE, std::shared_ptr<T>> objects_;
};

}  // namespace os2::gpi
