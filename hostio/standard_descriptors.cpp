#include "hostio/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace hostio {

void ensureStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0) continue;
    // open takes the lowest free number, which is this one; anything else is
    // not ours to keep.
    const int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

}  // namespace hostio
