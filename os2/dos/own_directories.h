// Directories that this process made itself. One is empty when made, so a
// name that is missing from it can have a spelling there that differs only in
// case only if this process looked that spelling up since: every name put in
// a mapped directory is first mapped, and every mapping of a missing name in
// such a directory is noted here. The path mapper asks this before it reads
// the whole directory for such a variant, which makes creating many new
// files in a new directory cost no directory reads at all. What another
// process puts in such a directory while this one runs can be missed; it
// could as well arrive just after a read.
#pragma once

#include <sys/stat.h>

#include <string>

namespace os2::dos {

// Remembers the directory just made (its lstat).
void noteOwnDirectory(const struct stat& directory);
// Forgets a directory about to be removed, so that its inode, once reused,
// is not taken for it.
void forgetOwnDirectory(const struct stat& directory);

// For a name that is not in `directory` as it is spelled: true when the
// directory is one of this process's own and no other spelling of the name
// was looked up in it, so none can be there; the spelling is noted. False
// when the directory must be read to find a variant.
bool missingFromOwnDirectory(const struct stat& directory, const std::string& name);

}  // namespace os2::dos
