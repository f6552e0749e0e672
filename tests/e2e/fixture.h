// A temporary platform with a medium as drive D:, for running the installer.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "e2e/medium.h"
#include "e2e/runner.h"
#include "e2e/user_script.h"
#include "support/temp_prefix.h"

// One desktop object of the store: its class, title, location, and its setup
// string rebuilt as "KEY=value;..." in the store's order.
struct StoredObject {
  std::string className, title, objectId, location, setup;
};

class InstallerTest : public TempPrefix {
 protected:
  void SetUp() override;

  // Runs the installer in the medium's directory (or another host directory).
  InstallerRun runScript(const UserScript& script, const std::vector<std::string>& args = {},
                         const std::string& hostDirectory = "");
  // Starts the desktop program in the prefix with the script.
  StartedInstaller startDesktop(const UserScript& script);
  // Waits for the text in the transcript, then ends the desktop; its run, which ended with status 0.
  InstallerRun stopDesktopAfter(const StartedInstaller& started, const std::string& text);
  // From now on the runs go as the user whom permissions stop
  // (support/unprivileged.h), the prefix handed over to it before each.
  void setUnprivileged() { unprivileged_ = true; }

  // The host path of a file below C:\VNDRL, and what it holds.
  std::string installed(const std::string& relative) const { return hostC("VNDRL/" + relative); }
  std::vector<StoredObject> desktopObjects() const;
  // setup.log of the medium's directory; "<none>" when there is none.
  std::string setupLog() const;

  Medium medium_{""};

 private:
  bool unprivileged_ = false;
};

// The script answers of a plain installation: the installation directory
// dialog with its default (checked to be C:\VNDRL), the creation of C:\VNDRL, and the final message.
UserScript acceptDefaults(const std::string& finalMessage);
// The same answers, after the steps the script already has.
UserScript& acceptDefaults(UserScript& script, const std::string& finalMessage);

// Shorthands for the texts the installer shows.
extern const char kSuccess[];
extern const char kFailure[];

bool contains(const std::string& text, const std::string& part);
// A text as the transcript writes it: tabs and line ends as \\t and \\n, quotes doubled.
std::string shown(const std::string& text);
