// A directory listing (opendir) owned by an object: closed when the owner goes.
#pragma once

#include <dirent.h>

#include <memory>

namespace hostio {

struct CloseDir {
  void operator()(DIR* listing) const { closedir(listing); }
};
using UniqueDir = std::unique_ptr<DIR, CloseDir>;

}  // namespace hostio
