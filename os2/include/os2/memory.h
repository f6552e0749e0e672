// Memory of the host, committed as OS/2 commits the memory it allocates
// with PAG_COMMIT: all at once, instead of one page at a time as each is
// first touched, which costs a fault, and a fault costs several times what
// committing the page along with others does.
#pragma once

#include <cstddef>

namespace os2 {

// Commits the whole pages inside the `size` bytes at `begin`, memory of the
// caller's that is writable. A hint: where the host cannot, the pages are
// committed as they are touched, as before.
void commitMemory(void* begin, size_t size);

}  // namespace os2
