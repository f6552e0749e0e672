// The tests' own PM program, run as a process of its own with the headless
// driver: a script plays the user, the transcript and the exit status tell
// what happened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "os2/drivers/scripted_user.h"
#include "os2/os2.h"
#include "os2/pm/test_program.h"

namespace {

using namespace pmtest;

MRESULT ChildDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT ProgramDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      WinSendDlgItemMsg(hwnd, IDC_ENTRY, EM_SETTEXTLIMIT, MPFROMSHORT(20), nullptr);
      WinSetDlgItemText(hwnd, IDC_ENTRY, "C:\\VNDRL");
      return MRFROMSHORT(FALSE);
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK: {
          char text[32];
          WinQueryDlgItemText(hwnd, IDC_ENTRY, sizeof text, text);
          ULONG reply = WinMessageBox(HWND_DESKTOP, hwnd, text, "You typed", 0, MB_YESNO | MB_ICONQUESTION);
          if (reply == MBID_YES) WinDismissDlg(hwnd, 40);
          return nullptr;
        }
        case IDC_HIDDEN: {
          ULONG result = WinDlgBox(HWND_DESKTOP, hwnd, ChildDlgProc, NULLHANDLE, IDD_CHILD, nullptr);
          WinSetDlgItemText(hwnd, IDT_PERCENT, result == DID_OK ? "child ok" : "child other");
          return nullptr;
        }
        case DID_CANCEL:
          WinDismissDlg(hwnd, 41);
          return nullptr;
      }
      return nullptr;
    case WM_MINMAXFRAME:
      WinSetWindowText(
          hwnd, (static_cast<PSWP>(PVOIDFROMMP(mp1))->fl & SWP_MINIMIZE) ? "Minimised" : "Test Dialog");
      return nullptr;
    case WM_BUTTON1DOWN:
      WinAlarm(HWND_DESKTOP, WA_NOTE);
      return MRFROMSHORT(TRUE);
    case WM_SYSCOMMAND:
      if (SHORT1FROMMP(mp1) == SC_CLOSE) {
        WinDismissDlg(hwnd, 42);
        return nullptr;
      }
      break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

int runProgram() {
  HAB hab = WinInitialize(0);
  if (!hab) return 1;
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  registerTestResources();
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
  ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, ProgramDlgProc, NULLHANDLE, IDD_ASK, nullptr);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return int(result);
}

// Started as the program, this test binary runs it instead of the tests.
const bool kIsProgram = [] {
  if (!std::getenv("OS2_TEST_PROGRAM")) return false;
  int status = runProgram();
  std::fflush(nullptr);
  _exit(status);
}();

struct Outcome {
  int status = -1;
  std::string transcript;
  std::string errors;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ScriptedProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/os2-scripted-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // Runs the program with the script (none when empty); kills it after 30 s.
  Outcome run(const std::string& script, bool withScript = true, const char* display = nullptr) {
    std::string scriptPath = dir_ + "/user.script", transcriptPath = dir_ + "/transcript",
                errorPath = dir_ + "/stderr";
    std::ofstream(scriptPath) << script;
    std::remove(transcriptPath.c_str());
    pid_t pid = fork();
    if (pid == 0) {
      setenv("OS2_TEST_PROGRAM", "1", 1);
      setenv("OS2_PREFIX", dir_.c_str(), 1);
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
      dup2(fd, 2);
      execl("/proc/self/exe", "scripted_program", static_cast<char*>(nullptr));
      _exit(127);
    }
    Outcome result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program hung";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.transcript = readFile(transcriptPath);
    result.errors = readFile(errorPath);
    return result;
  }

  std::string dir_;
};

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
  EXPECT_EQ(r.transcript,
            "pointer wait\n"
            "shown \"Test Dialog\"\n"
            "msgbox \"You typed\" \"D:\\APPS\" 0x0014\n"
            "alarm note\n"
            "reply \"You typed\" no\n"
            "msgbox \"You typed\" \"D:\\APPS\" 0x0014\n"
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
  EXPECT_EQ(std::count(badScript.errors.begin(), badScript.errors.end(), '\n'), 1);
  EXPECT_EQ(badScript.transcript, "");
}

}  // namespace
