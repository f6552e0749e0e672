// os2::commitMemory: the pages of a range made resident in one call.
#include "os2/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace os2 {

void commitMemory(void* begin, size_t size) {
#ifdef MADV_POPULATE_WRITE
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
  uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + size) & ~(page - 1);
  // A host without the call refuses it, and the pages come as they are touched.
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)begin;
  (void)size;
#endif
}

}  // namespace os2
