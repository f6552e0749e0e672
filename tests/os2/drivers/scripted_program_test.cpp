// The tests' own PM program, run as a process of its own with the headless
// driver: a script plays the user, the transcript and the exit status tell
// what happened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "os2/drivers/scripted_user.h"
#include "os2/drivers/transcript.h"
#include "os2/os2.h"
#include "os2/pm/test_program.h"

namespace {

using namespace pmtest;

// A small PM program and the tests that drive it share this one binary. A test writes a script,
// forks, and executes the binary again with OS2_TEST_PROGRAM set, which makes it run the dialog
// instead of the tests. The child finds its script, display and transcript through environment
// variables, and its stderr goes to a file. The parent polls until the child ends, then compares
// exit status, transcript and error text. start() and finish() are separate so that several
// programs can run side by side.
MRESULT childDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Each way out of the dialog has its own result, which becomes the exit status: 40 for answering
// Yes, 41 for Cancel, 42 for closing the window. A test can thus tell from the status alone which
// path the script took.
MRESULT programDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      WinSendDlgItemMsg(hwnd, IDC_ENTRY, EM_SETTEXTLIMIT, MPFROMSHORT(20), nullptr);
      WinSetDlgItemText(hwnd, IDC_ENTRY, "C:\\VNDRL");
      return MRFROMSHORT(FALSE);
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK: {
          // The entry field is limited to 20 characters, so its text and the terminating zero fit
          // into 32 bytes.
          char text[32];
          WinQueryDlgItemText(hwnd, IDC_ENTRY, sizeof text, text);
          ULONG reply = WinMessageBox(HWND_DESKTOP, hwnd, text, "You typed", 0, MB_YESNO | MB_ICONQUESTION);
          // Any other answer leaves the dialog open, so a script can say no, press the button
          // again and get a second box.
          if (reply == MBID_YES) WinDismissDlg(hwnd, 40);
          return nullptr;
        }
        case IDC_HIDDEN: {
          // WinDlgBox returns only when the child is dismissed, so the text below changes after
          // the child is gone. A script can wait for that text to know that the modal call has
          // returned.
          ULONG result = WinDlgBox(HWND_DESKTOP, hwnd, childDlgProc, NULLHANDLE, IDD_CHILD, nullptr);
          WinSetDlgItemText(hwnd, IDT_PERCENT, result == DID_OK ? "child ok" : "child other");
          return nullptr;
        }
        case DID_CANCEL:
          WinDismissDlg(hwnd, 41);
          return nullptr;
      }
      return nullptr;
    case WM_MINMAXFRAME:
      // The title follows the frame's state, which gives the script something to wait for:
      // minimising sets "Minimised", and a frame change without that flag puts the first title
      // back.
      WinSetWindowText(
          hwnd, (static_cast<PSWP>(PVOIDFROMMP(mp1))->fl & SWP_MINIMIZE) ? "Minimised" : "Test Dialog");
      return nullptr;
    case WM_BUTTON1DOWN:
      // The alarm leaves a line in the transcript, the only trace that the click reached the
      // dialog.
      WinAlarm(HWND_DESKTOP, WA_NOTE);
      return MRFROMSHORT(TRUE);
    case WM_SYSCOMMAND:
      // Only closing is handled here. Other system commands leave the switch and reach
      // WinDefDlgProc, which minimising and restoring depend on.
      if (SHORT1FROMMP(mp1) == SC_CLOSE) {
        WinDismissDlg(hwnd, 42);
        return nullptr;
      }
      break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Returns 1 when WinInitialize fails, which is what the tests with a bad script or no display look
// for; otherwise the value given to WinDismissDlg. The queue must exist before the dialog, and is
// destroyed before the anchor block is given up.
int runProgram() {
  HAB hab = WinInitialize(0);
  if (!hab) return 1;
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  registerTestResources();
  // This gives the transcript its first line, "pointer wait", before the dialog is shown.
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
  ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, programDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return int(result);
}

// Started as the program, this test binary runs it instead of the tests.
const bool kIsProgram = [] {
  // This runs while the globals are being initialised, before main, so in the child gtest never
  // starts.
  if (!std::getenv("OS2_TEST_PROGRAM")) return false;
  int status = runProgram();
  // _exit does not flush the stdio buffers, so whatever is still held in them would be lost
  // without this.
  std::fflush(nullptr);
  _exit(status);
}();

struct Outcome {
  // Stays -1 when the program was ended by a signal and so has no exit status.
  int status = -1;
  std::string transcript;
  std::string errors;
};

std::string readFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, not an error, so a run that wrote no
  // transcript compares equal to "".
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ScriptedProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be an array that can be changed,
    // not a pointer to a literal.
    char pattern[] = "/tmp/os2-scripted-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // How the program is started: OS2_SCRIPT (unset when empty), OS2_DISPLAY
  // (unset when null), OS2_TRANSCRIPT; stderr goes to `errors`.
  struct Launch {
    std::string scriptPath;
    const char* display = nullptr;
    std::string transcriptPath;
    std::string errorPath;
  };

  // Derives all paths of a run from one name: "user" gives user.script, user.transcript and
  // user.stderr in the test's directory. Runs that overlap need different names, or they would
  // overwrite each other's files.
  Launch launch(const std::string& name) const {
    return {dir_ + "/" + name + ".script", nullptr, dir_ + "/" + name + ".transcript",
            dir_ + "/" + name + ".stderr"};
  }

  // Runs the program with the script (none when empty); kills it after 30 s.
  Outcome run(const std::string& script, bool withScript = true, const char* display = nullptr) {
    Launch how = launch("user");
    std::ofstream(how.scriptPath) << script;
    // An empty path tells start() to unset OS2_SCRIPT. That differs from an empty script, whose
    // file exists and whose variable is set.
    if (!withScript) how.scriptPath.clear();
    how.display = display;
    return finish(start(how), how);
  }

  // A regular file of the test's directory: not a device made there.
  bool isOwnFile(const std::string& path) const {
    struct stat info;
    // lstat does not follow links, so a link is not taken for a regular file. The check keeps
    // start() from deleting a device node a test has made, and finish() from reading one: a full
    // device yields zero bytes without end.
    return path.rfind(dir_, 0) == 0 && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }

  // Starts the program and returns at once with its process ID; the caller must pass that to
  // finish(), which reaps it.
  pid_t start(const Launch& how) {
    const std::string &scriptPath = how.scriptPath, &transcriptPath = how.transcriptPath,
                      &errorPath = how.errorPath;
    const char* display = how.display;
    bool withScript = !scriptPath.empty();
    // A test may run several scripts under the same name, and a transcript left by an earlier run
    // must not be mistaken for this one's.
    if (isOwnFile(transcriptPath)) std::remove(transcriptPath.c_str());
    pid_t pid = fork();
    if (pid == 0) {
      // The variable sends the executed binary into runProgram() instead of the tests.
      setenv("OS2_TEST_PROGRAM", "1", 1);
      // The prefix and the cache both lie in the test's directory, so TearDown removes what the
      // program puts there.
      setenv("OS2_PREFIX", dir_.c_str(), 1);
      setenv("XDG_CACHE_HOME", (dir_ + "/host-cache").c_str(), 1);
      // A DISPLAY inherited from the developer's desktop would change the outcome; the x11 case
      // expects it to be unset.
      unsetenv("DISPLAY");
      if (display) {
        setenv("OS2_DISPLAY", display, 1);
      } else {
        unsetenv("OS2_DISPLAY");
      }
      if (withScript) {
        setenv("OS2_SCRIPT", scriptPath.c_str(), 1);
      } else {
        unsetenv("OS2_SCRIPT");
      }
      setenv("OS2_TRANSCRIPT", transcriptPath.c_str(), 1);
      int fd = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // Descriptor 2 survives the exec, so even messages from the program's initialisation reach
      // the error file.
      dup2(fd, 2);
      execl("/proc/self/exe", "scripted_program", static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit keeps this copy of the test process from running the
      // parent's exit handlers or flushing its buffers a second time.
      _exit(127);
    }
    return pid;
  }

  Outcome finish(pid_t pid, const Launch& how) {
    Outcome result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    // With WNOHANG waitpid returns 0 as long as the child runs; once it has ended, the call reaps
    // it and fills in status.
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        // The killed child still has to be reaped. Its status then shows a signal, so the
        // outcome's status becomes -1.
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program hung";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (isOwnFile(how.transcriptPath)) result.transcript = readFile(how.transcriptPath);
    result.errors = readFile(how.errorPath);
    return result;
  }

  std::string dir_;
};

// Goes through the message box twice, first answering no, then yes. The second box is opened by
// the keyboard alone, which shows where the focus went when the first box closed.
TEST_F(ScriptedProgramTest, TypingAndAnsweringRunTheProgramThrough) {
  Outcome r =
      run("timeout 10\n"
          "wait window \"Test Dialog\"\n"
          "clear 10\n"
          "type 10 \"D:\\APPS\"\n"
          "press \"Install\"\n"
          "wait msgbox \"D:\\APPS\"\n"
          "reply no\n"
          "key Shift+Tab\n"  // the focus went back to Install; from there to the entry field
          "key Enter\n"      // which leaves Enter to the default button
          "wait msgbox \"You typed\"\n"
          "reply yes\n");
  EXPECT_EQ(r.status, 40) << r.errors;
  // The style 0x0014 is MB_YESNO (0x04) with MB_ICONQUESTION (0x10). Transcript texts escape
  // backslashes, so D:\APPS is written with two.
  EXPECT_EQ(r.transcript,
            "pointer wait\n"
            "shown \"Test Dialog\"\n"
            "msgbox \"You typed\" \"D:\\\\APPS\" 0x0014\n"
            "alarm note\n"
            "reply \"You typed\" no\n"
            "msgbox \"You typed\" \"D:\\\\APPS\" 0x0014\n"
            "alarm note\n"
            "reply \"You typed\" yes\n"
            "destroyed \"Test Dialog\"\n");
}

TEST_F(ScriptedProgramTest, HiddenCommandsModalChildrenMinimiseAndClose) {
  Outcome r =
      run("wait window \"Test Dialog\"\n"
          "post 30\n"  // the hidden Abort button's command
          "wait window \"Child Dialog\"\n"
          "press \"OK\"\n"
          "wait window \"Test Dialog\"\n"
          "wait text 50 \"child ok\"\n"
          "minimize\n"
          "wait window \"Minimised\"\n"
          "restore\n"
          "wait window \"Test Dialog\"\n"
          "click 5 5\n"
          "snapshot \"" +
          dir_ +
          "/screen.png\"\n"
          "close\n");
  EXPECT_EQ(r.status, 42) << r.errors;
  // The window whose text changes here is the dialog itself, so the new title stands both as the
  // window's name and as the text. The alarm line comes from the click.
  EXPECT_EQ(r.transcript,
            "pointer wait\n"
            "shown \"Test Dialog\"\n"
            "shown \"Child Dialog\"\n"
            "destroyed \"Child Dialog\"\n"
            "text \"Test Dialog\" 50 \"child ok\"\n"
            "text \"Minimised\" 100 \"Minimised\"\n"
            "text \"Test Dialog\" 100 \"Test Dialog\"\n"
            "alarm note\n"
            "destroyed \"Test Dialog\"\n");
  // A PNG file begins with a byte that is no letter, followed by the letters PNG, hence the offset
  // of 1.
  EXPECT_EQ(readFile(dir_ + "/screen.png").substr(1, 3), "PNG");
}

TEST_F(ScriptedProgramTest, ADisabledOwnerTakesNoInput) {
  Outcome r =
      run("wait window \"Test Dialog\"\n"
          "post 30\n"
          "wait window \"Child Dialog\"\n"
          "wait window \"Test Dialog\"\n"
          "press \"Cancel\"\n");
  EXPECT_EQ(r.status, os2::drivers::kStepFailed);
  EXPECT_NE(r.errors.find("script line 5: the button takes no input (disabled?)"), std::string::npos)
      << r.errors;
  EXPECT_NE(r.errors.find("\"Test Dialog\" visible disabled"), std::string::npos) << r.errors;
}

TEST_F(ScriptedProgramTest, WaitsThatNeverEndTimeOutWithTheWindowTree) {
  struct Case {
    const char* script;
    const char* says;
  };
  // The first two scripts stop at a wait that cannot be met. In the third each step succeeds, but
  // nothing closes the dialog, and that too counts as a time-out.
  const Case cases[] = {
      {"timeout 1\nwait window \"Never\"\n", "script line 2: timed out waiting for window \"Never\""},
      {"timeout 1\nwait window \"Test Dialog\"\nwait msgbox \"Never\"\n",
       "script line 3: timed out waiting for message box"},
      {"timeout 1\nwait window \"Test Dialog\"\n", "the program did not end after the script"},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.script);
    EXPECT_EQ(r.status, os2::drivers::kTimedOut) << c.script;
    EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("window tree:\n  dialog "), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("\"Test Dialog\" visible"), std::string::npos) << r.errors;
  }
}

// Nobody gives input: the run ends like the end of a script, after the
// time-out (10 s), with the window tree. All cases run at once.
TEST_F(ScriptedProgramTest, RunsWithoutStepsEndAfterTheTimeOut) {
  struct Case {
    const char* name;
    const char* script;  // null: no OS2_SCRIPT
    const char* display;
  } cases[] = {
      {"empty", "", nullptr},
      {"comments", "# nothing to do\n\n   # at all\n", nullptr},
      {"device", nullptr, nullptr},  // a script that is a device that reads empty, like /dev/null
      {"headless", nullptr, "headless"},
      {"null", nullptr, "null"},
  };
  using Clock = std::chrono::steady_clock;
  // What starting and ending the program takes by itself (much more in a
  // sanitizer build): a run that closes its dialog at once.
  auto quick = Clock::now();
  ASSERT_EQ(run("wait window \"Test Dialog\"\nclose\n").status, 42);
  auto overhead = Clock::now() - quick;
  std::vector<std::pair<pid_t, Launch>> started;
  std::vector<Clock::time_point> began;
  for (const Case& c : cases) {
    Launch how = launch(c.name);
    how.display = c.display;
    if (c.script) {
      std::ofstream(how.scriptPath) << c.script;
    } else if (std::string(c.name) == "device") {
      // Device 1, 3 is the null device on Linux. Where mknod is not permitted the case is left out
      // before anything is added, so began and started keep matching indexes.
      if (mknod(how.scriptPath.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) continue;
    } else {
      how.scriptPath.clear();
    }
    began.push_back(Clock::now());
    started.emplace_back(start(how), how);
  }
  // Each run's own length, from its start to its end, seen without reaping it.
  std::vector<Clock::duration> lasted(started.size(), Clock::duration::max());
  for (auto deadline = Clock::now() + std::chrono::seconds(30); Clock::now() < deadline;) {
    size_t ended = 0;
    for (size_t i = 0; i < started.size(); ++i) {
      siginfo_t info = {};
      // WNOWAIT leaves the ended child to be reaped by finish(), which needs its status. waitid
      // also returns 0 when nothing has ended yet, so only the process ID in the zeroed info tells
      // the two apart.
      if (lasted[i] == Clock::duration::max() &&
          waitid(P_PID, started[i].first, &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == started[i].first)
        lasted[i] = Clock::now() - began[i];
      ended += lasted[i] != Clock::duration::max();
    }
    if (ended == started.size()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (size_t i = 0; i < started.size(); ++i) {
    auto& [pid, how] = started[i];
    // Five runs start at once, each slower than the one measured alone (a
    // sanitizer build on a busy machine took 26 ms past one overhead): a run
    // that waits for its time-out twice, or hangs, is still far past this.
    EXPECT_LT(lasted[i], std::chrono::seconds(12) + 2 * overhead) << how.errorPath;
    Outcome r = finish(pid, how);
    SCOPED_TRACE(how.errorPath);
    EXPECT_EQ(r.status, os2::drivers::kTimedOut) << r.errors;
    EXPECT_NE(r.errors.find("script: no steps to run"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("set OS2_SCRIPT"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("within 10 s\nwindow tree:\n  dialog "), std::string::npos) << r.errors;
  }
}

TEST_F(ScriptedProgramTest, AScriptThatIsADirectoryIsRefused) {
  Launch how = launch("user");
  ASSERT_EQ(mkdir(how.scriptPath.c_str(), 0755), 0);
  // The path is not empty, so OS2_SCRIPT is set and the program tries to read the directory as a
  // script.
  Outcome r = finish(start(how), how);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "PM: cannot read the script " + how.scriptPath + ": Is a directory\n");
}

// A transcript that cannot be written stops the run at once, and says so.
TEST_F(ScriptedProgramTest, ATranscriptThatCannotBeWrittenEndsTheRun) {
  Launch how = launch("user");
  std::ofstream(how.scriptPath) << "timeout 10\nwait window \"Test Dialog\"\nclose\n";
  // A device like /dev/full, made here: it opens for appending, and every write fails.
  how.transcriptPath = dir_ + "/full";
  // Device 1, 7 is the full device on Linux. Creating a device node usually needs privileges, so
  // the test is skipped where that is refused.
  if (mknod(how.transcriptPath.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0)
    GTEST_SKIP() << "no full device: mknod is not allowed here (" << std::strerror(errno) << ")";
  Outcome r = finish(start(how), how);
  EXPECT_EQ(r.status, os2::drivers::kTranscriptFailed) << r.errors;
  // The whole error text is compared, so a second message or a window tree after the first would
  // fail the test.
  EXPECT_EQ(r.errors, "PM: cannot write the transcript: No space left on device\n");
}

TEST_F(ScriptedProgramTest, WithoutADisplayOrAGoodScriptInitialisationFails) {
  Outcome noDisplay = run("", false);
  EXPECT_EQ(noDisplay.status, 1);
  EXPECT_EQ(noDisplay.errors,
            "PM: no display: set DISPLAY for X11, or OS2_SCRIPT for a scripted headless run\n");
  Outcome x11 = run("", false, "x11");
  EXPECT_EQ(x11.status, 1);
  EXPECT_EQ(x11.errors, "PM: no X display: DISPLAY is not set\n");
  Outcome badScript = run("wait window \"Test Dialog\"\nprss \"OK\"\n");
  EXPECT_EQ(badScript.status, 1);
  EXPECT_NE(badScript.errors.find("user.script line 2: unknown command 'prss'\n"), std::string::npos)
      << badScript.errors;
  // One newline means one message: a script that does not parse is reported once, without a window
  // tree.
  EXPECT_EQ(std::count(badScript.errors.begin(), badScript.errors.end(), '\n'), 1);
  EXPECT_EQ(badScript.transcript, "");
}

}  // namespace
