// Starting a program object. EXENAME maps to the host through the drive
// map: a host executable (an ELF file, or a script with "#!", run by its
// interpreter so that it needs no execute bit) starts in STARTUPDIR with
// PARAMETERS split at blanks ("..." keeps blanks), never through a shell.
// The system editor, E.EXE, opens the file read-only in a text window.
// Anything else, and a start that fails, is a message box.
#pragma once

#include <string>
#include <vector>

#include "os2/os2def.h"

namespace os2::wp {

struct ShellObject;

// Whether the program path names the system editor.
bool isSystemEditor(const std::string& exeName);
// The words of a PARAMETERS value.
std::vector<std::string> splitParameters(const std::string& parameters);
// Starts the object's program; on the shell's thread.
void startProgram(const ShellObject& object);

}  // namespace os2::wp
