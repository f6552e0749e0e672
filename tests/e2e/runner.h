// Runs the real installer program headless, with a scripted user, and
// collects what a person would have seen.
#pragma once

#include <string>
#include <vector>

struct InstallerRun {
  int status = -1;         // exit status; -1 when it did not exit by itself
  bool timedOut = false;   // killed after the time limit
  int signal = 0;          // the signal that ended it, if one did
  std::string transcript;  // one line per thing a person would see
  std::string errors;      // standard error
};

struct InstallerOptions {
  std::string hostDirectory;      // the host directory it is started in
  std::vector<std::string> args;  // command-line arguments
  std::string script;             // the scripted user's steps
  int timeLimitSeconds = 90;      // never waits longer
  // The X display (":N", a server of the test's own) for the X11 driver;
  // empty for headless. With it the transcript goes to OS2_TRANSCRIPT and
  // an empty script means no scripted user.
  std::string x11Display;
  std::string program;  // another program than the installer, when set
  // A program the installer runs under (its path and arguments, the
  // installer's command line after them), e.g. a tracer; empty for none.
  std::vector<std::string> wrapper;
  // Runs as the user whom permissions stop (support/unprivileged.h); hand
  // the prefix over to it first. The program is run from a place that user
  // can reach, wherever the build is.
  bool unprivileged = false;
  // Stopped (SIGSTOP) just before it starts the program, to be let go
  // with SIGCONT: copies started at the same moment.
  bool stoppedAtStart = false;
};

// The program's path: build/bin/install of the build that runs the tests.
std::string installerPath();
std::string toolPath(const std::string& name);

// Runs it with OS2_DISPLAY=headless (or x11, see x11Display) in the current
// OS2_PREFIX; the host's DISPLAY never reaches it.
InstallerRun runInstaller(const InstallerOptions& options);

// Starts it without waiting; Finish collects it.
struct StartedInstaller {
  int pid = -1;
  std::string transcriptPath, errorsPath, scriptPath;
};
StartedInstaller startInstaller(const InstallerOptions& options);
InstallerRun finishInstaller(const StartedInstaller& started, int timeLimitSeconds);
// Asks a program that runs until it is told to end (the desktop) to end, and collects it.
InstallerRun stopProgram(const StartedInstaller& started, int timeLimitSeconds);

// Waits (bounded) until the file holds the text; TRUE when it did.
bool waitForText(const std::string& path, const std::string& text, int timeLimitSeconds);
