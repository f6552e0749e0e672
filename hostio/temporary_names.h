// Names for the temporary files and directories that are put in place of a
// target once complete. A name carries its process's identity,
// ".~tmp-<pid>-<start time>-<count>", so that anything a killed process left
// behind can be told from what a running one is writing, and removed.
#pragma once

#include <string>

namespace hostio {

// A name in `directory` ("" for the current one) that this process has not
// handed out before; nothing is created.
std::string temporaryName(const std::string& directory);

// Whether a file name has the form of temporaryName's names.
bool isTemporaryName(const std::string& name);

// Removes every temporary file or directory in `directory` whose process no
// longer runs. Each directory is looked at once per process.
void sweepDeadTemporaries(const std::string& directory);

// Keeps, under `registry`, the list of directories in which this process
// creates temporaries, and sweeps the directories listed by processes that no
// longer run. Called once by a program at start; without it only the
// directories a program writes into are swept.
void useTemporaryRegistry(const std::string& registry);

// Records `directory` in the registry (once) before a temporary is created there.
void noteTemporaryDirectory(const std::string& directory);

}  // namespace hostio
