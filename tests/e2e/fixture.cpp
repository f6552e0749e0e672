// The installer test fixture: prefix, medium, runs and what they leave behind.
#include "e2e/fixture.h"

#include <fstream>
#include <sstream>

#include "support/unprivileged.h"

// Prepares a temporary prefix with a medium as drive D:, runs the installer or the desktop program
// there with a scripted user, and reads back what they left. SetUp has to come first, since the
// runs take their directories from the prefix and the medium. A script goes through runScript,
// which returns the finished run, while startDesktop returns a live program that stopDesktopAfter
// ends. desktopObjects and setupLog then read the files left on disk.
const char kSuccess[] = "Installation of Vandrel for OS/2 completed successfully!";
const char kFailure[] = "Installation of Vandrel for OS/2 failed!";

void InstallerTest::SetUp() {
  TempPrefix::SetUp();
  medium_ = Medium(prefix() + "/medium");
  writeDriveMap("D: " + medium_.host() + "\n");
}

InstallerRun InstallerTest::runScript(const UserScript& script, const std::vector<std::string>& args,
                                      const std::string& hostDirectory) {
  InstallerOptions options;
  options.hostDirectory = hostDirectory.empty() ? medium_.host() : hostDirectory;
  options.args = args;
  options.script = script.text();
  if (unprivileged_) {
    EXPECT_TRUE(handOverToUnprivileged(prefix()));
    options.unprivileged = true;
  }
  InstallerRun run = runInstaller(options);
  EXPECT_FALSE(run.timedOut) << "the installer did not end\n" << run.transcript << run.errors;
  return run;
}

StartedInstaller InstallerTest::startDesktop(const UserScript& script) {
  InstallerOptions options;
  options.program = toolPath("desktop");
  options.hostDirectory = prefix();
  options.script = script.text();
  return startInstaller(options);
}

InstallerRun InstallerTest::stopDesktopAfter(const StartedInstaller& started, const std::string& text) {
  // The result is held back until the desktop has been stopped: the program is ended even when the
  // text never comes, and the failure can print the transcript.
  bool seen = waitForText(started.transcriptPath, text, 60);
  InstallerRun run = stopProgram(started, 30);
  EXPECT_TRUE(seen) << "no " << text << " in\n" << run.transcript << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  return run;
}

std::vector<StoredObject> InstallerTest::desktopObjects() const {
  std::vector<StoredObject> objects;
  std::ifstream in(prefix() + "/desktop/objects.ini");
  std::string line;
  StoredObject* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("[0x", 0) == 0) {
      objects.push_back({});
      // A push_back may move the vector's elements, so the pointer is taken anew after each one.
      // Lines before the first object header find it null and are skipped.
      current = &objects.back();
      continue;
    }
    size_t equals = line.find('=');
    if (current == nullptr || equals == std::string::npos) continue;
    // The split is at the first equals sign, so a value may hold more of them.
    std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "Class") current->className = value;
    if (key == "Title") current->title = value;
    if (key == "ObjectID") current->objectId = value;
    if (key == "Location") current->location = value;
    if (key.rfind("Setup.", 0) == 0) {
      // Entries join in file order without their six-character prefix: Setup.A=1 and then
      // Setup.B=2 give "A=1;B=2".
      current->setup += (current->setup.empty() ? "" : ";") + key.substr(6) + "=" + value;
    }
  }
  std::vector<StoredObject> installed;
  for (const StoredObject& object : objects) {
    // The desktop itself is left out, so an empty result means that the store lists no other
    // object.
    if (object.className != "WPDesktop") installed.push_back(object);
  }
  return installed;
}

std::string InstallerTest::setupLog() const {
  std::string path = medium_.host() + "/setup.log";
  return hostExists(path) ? readHostFile(path) : "<none>";
}

UserScript& acceptDefaults(UserScript& script, const std::string& finalMessage) {
  return script.waitWindow("Select Installation Directory")
      .waitText(1280, "C:\\VNDRL")
      .press(1)
      .waitMessage("The specified path does not exist, would you like to create it?")
      .reply("yes")
      .waitMessage(finalMessage)
      .reply("ok");
}

UserScript acceptDefaults(const std::string& finalMessage) {
  UserScript script;
  acceptDefaults(script, finalMessage);
  return script;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string shown(const std::string& text) {
  std::string out;
  // A single pass, so a backslash added by an escape is not escaped again: C:\A and a tab become
  // C:\\A\t.
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '"')
      out += "\"\"";
    else
      out += c;
  }
  return out;
}
