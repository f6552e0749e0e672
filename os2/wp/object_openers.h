// Objects whose window a room above the shell provides. The shell knows
// their class (it shows them with their icon) but not their window: the
// room registers an opener at start-up, which the shell calls on its thread
// as a double click or Enter opens the object. A program that registered
// none says so in a message box.
#pragma once

#include <string>

namespace os2::wp {

struct ShellObject;

// The installed software of the prefix: one object on the desktop, made by
// the desktop while installations are recorded.
inline constexpr char kInstalledSoftwareClass[] = "WPInstalledSoftware";
inline constexpr char kInstalledSoftwareId[] = "<WP_INSTALLED_SOFTWARE>";
inline constexpr char kInstalledSoftwareTitle[] = "Installed Software";

using ObjectOpener = void (*)(const ShellObject& object);

// From any thread, before the display opens.
void registerObjectOpener(const std::string& className, ObjectOpener opener);
// Null when none is registered for the class.
ObjectOpener objectOpener(const std::string& className);

}  // namespace os2::wp
