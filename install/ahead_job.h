// One piece of the worker's work made before its turn: the copy or the
// expansion of one entry into a new file that is not in place yet (a
// replacement stream, os2/crt.h), and what its turn needs to know to put it
// in place as a serial run would have made it then.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "lzss/decoder/context.h"
#include "os2/crt.h"
#include "os2/os2def.h"

// Why the work could not be made ahead, when it was not.
enum class AheadOutcome : uint8_t {
  kMade,           // the new file waits for its turn
  kSourceMissing,  // its source is not there: nothing past it before its turn
  kStreamBroken,   // a stream that ends the process at its turn: nothing past it either
  kNoDirectory,    // its target's directory is made at a turn before it: again once the worker is further
  kWindowNeeded,   // the expansion reads the window it starts from, which was not known: again once it is
  kAtTurn,         // made at its turn only (a target there already, or a failure that its turn reports)
};

struct AheadFile {
  AheadOutcome outcome = AheadOutcome::kAtTurn;
  FILE* file = nullptr;                         // kMade: the new file, put in place by os2::commitReplacement
  struct stat source = {};                      // the source as it was read
  uint64_t size = 0;                            // the new file's bytes
  std::unique_ptr<LzssContext::Window> window;  // an expansion's: the window it left
  os2::FileDirectory directory;                 // kMade: its target's directory

  AheadFile() = default;
  AheadFile(AheadFile&& other) noexcept;
  AheadFile& operator=(AheadFile&& other) noexcept;
  ~AheadFile() { drop(); }
  // Closes the new file, which leaves nothing.
  void drop();
};

// Where a job's file goes: `name` in `directory` (of OS/2 path `path`), a
// look-up that the jobs of one thread keep while their directory is the same.
struct AheadTarget {
  std::string path;
  os2::FileDirectory directory;
  PCSZ name = nullptr;
};

// Copies `source` (an OS/2 path) to `target` ahead of its turn.
AheadFile copyAhead(PCSZ source, const AheadTarget& target);

// Expands `source` into `target` on `context`, from the window the context
// holds, which may be an unknown one (LzssContext::forgetWindow).
AheadFile expandAhead(PCSZ source, const AheadTarget& target, LzssContext& context);

// Why a job cannot be made when its target's directory cannot be looked up
// (errno says why).
AheadFile noDirectory(PCSZ source);

// At the turn: whether the file made ahead stands for the work made now --
// its source, of status `source` now, is still the file it was made from and
// `name` in its directory still free -- and is put in place. False when not
// (the file is dropped then, and the target is as it was).
bool putInPlace(AheadFile& made, const struct stat& source, PCSZ name);
