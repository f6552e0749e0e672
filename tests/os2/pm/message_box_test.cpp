// Message boxes: the buttons of each style, the reply, the transcript, and
// the owner disabled while the box is up.
#include <algorithm>
#include <thread>
#include <vector>

#include "pm_fixture.h"
#include "test_program.h"

namespace {

using namespace pmtest;

class MessageBoxTest : public PmTest {};

struct BoxSeen {
  std::vector<ULONG> buttons;  // IDs, left to right
  ULONG defaultButton = 0;
  std::string text;
};

// Waits for the box, notes what it shows, then gives it `answer`: a button
// ID to click, or a key name.
BoxSeen answer(const std::string& title, ULONG button, const std::string& key = "") {
  BoxSeen seen;
  HWND box = waitForWindow(title);
  for (auto& w : os2::pm::desktopView().windows()) {
    if (w.parent != box) continue;
    if (w.className == "button") {
      seen.buttons.push_back(w.id);
      if (w.style & BS_DEFAULT) seen.defaultButton = w.id;
    } else if (w.text.size() > 1) {
      seen.text = w.text;
    }
  }
  if (!key.empty()) {
    pressKey(box, key);
    if (key == "Esc") pressKey(box, "Enter");  // where Esc does nothing, Enter ends it
  } else {
    clickAt(WinWindowFromID(box, button), 2, 2);
  }
  return seen;
}

TEST_F(MessageBoxTest, EachStyleHasItsButtonsAndAnswersThePressedOne) {
  struct Case {
    ULONG style;
    std::vector<ULONG> buttons;
    ULONG press;
    ULONG defaultButton;
  };
  const Case cases[] = {
      {MB_OK, {MBID_OK}, MBID_OK, MBID_OK},
      {MB_OKCANCEL, {MBID_OK, MBID_CANCEL}, MBID_CANCEL, MBID_OK},
      {MB_RETRYCANCEL, {MBID_RETRY, MBID_CANCEL}, MBID_RETRY, MBID_RETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {MBID_ABORT, MBID_RETRY, MBID_IGNORE}, MBID_ABORT, MBID_IGNORE},
      {MB_YESNO | MB_ICONEXCLAMATION, {MBID_YES, MBID_NO}, MBID_NO, MBID_YES},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, {MBID_YES, MBID_NO, MBID_CANCEL}, MBID_YES, MBID_NO},
      {MB_CANCEL, {MBID_CANCEL}, MBID_CANCEL, MBID_CANCEL},
      {MB_ENTER, {MBID_ENTER}, MBID_ENTER, MBID_ENTER},
      {MB_ENTERCANCEL, {MBID_ENTER, MBID_CANCEL}, MBID_CANCEL, MBID_ENTER},
  };
  for (const Case& c : cases) {
    BoxSeen seen;
    std::thread user([&] { seen = answer("Question", c.press); });
    ULONG reply = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Go on?", "Question", 0, c.style);
    joinPumping(user);
    EXPECT_EQ(reply, c.press) << "style 0x" << std::hex << c.style;
    EXPECT_EQ(seen.buttons, c.buttons) << "style 0x" << std::hex << c.style;
    EXPECT_EQ(seen.defaultButton, c.defaultButton) << "style 0x" << std::hex << c.style;
  }
}

TEST_F(MessageBoxTest, KeysAnswerAsInADialog) {
  struct Case {
    ULONG style;
    std::string key;
    ULONG reply;
  };
  const Case cases[] = {
      {MB_OKCANCEL, "Esc", MBID_CANCEL},
      {MB_YESNO, "Esc", MBID_YES},  // no Cancel button: Esc does nothing, the Enter after it presses Yes
      {MB_YESNO, "n", MBID_NO},     // the mnemonic of ~No
      {MB_YESNO | MB_DEFBUTTON2, "Enter", MBID_NO},
  };
  for (const Case& c : cases) {
    std::thread user([&] { answer("Keys", 0, c.key); });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Keys?", "Keys", 0, c.style), c.reply) << c.key;
    joinPumping(user);
  }
}

TEST_F(MessageBoxTest, TheTranscriptShowsTheBoxAndTheReplyAndTheOwnerWaits) {
  HWND owner = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Owner", WS_VISIBLE, 0, 0, 100, 100, NULLHANDLE,
                               HWND_TOP, 5, nullptr, nullptr);
  Recorder::instance().take();
  BOOL ownerEnabled = TRUE;
  HWND chainAnswer = NULLHANDLE, box = NULLHANDLE;
  BoxSeen seen;
  std::thread user([&] {
    box = waitForWindow("Bad Path");
    ownerEnabled = WinIsWindowEnabled(owner);
    // The owner's focus chain leads to the box while it is up.
    chainAnswer = HWNDFROMMP(WinSendMsg(owner, WM_QUERYFOCUSCHAIN, MPFROMSHORT(QFC_SELECTACTIVE), nullptr));
    seen = answer("Bad Path", MBID_YES);
  });
  const char* text = "The specified path does not exist, please enter another.";
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, owner, text, "Bad Path", 0, MB_YESNO | MB_ICONEXCLAMATION),
            ULONG(MBID_YES));
  user.join();
  EXPECT_FALSE(ownerEnabled);
  EXPECT_EQ(chainAnswer, box);
  EXPECT_TRUE(WinIsWindowEnabled(owner));
  EXPECT_EQ(HWNDFROMMP(WinSendMsg(owner, WM_QUERYFOCUSCHAIN, MPFROMSHORT(QFC_SELECTACTIVE), nullptr)), owner);
  EXPECT_EQ(seen.text, text);
  std::vector<std::string> lines = Recorder::instance().take();
  std::vector<std::string> expected = {"msgbox \"Bad Path\" \"" + std::string(text) + "\" 0x0024",
                                       "alarm warning", "reply \"Bad Path\" yes"};
  EXPECT_EQ(lines, expected);
  WinDestroyWindow(owner);
}

TEST_F(MessageBoxTest, BadOwnerGivesError) {
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 0xBAD0BAD0, "x", "y", 0, MB_OK), ULONG(MBID_ERROR));
  EXPECT_EQ(lastError(), PMERR_INVALID_HWND);
}

}  // namespace
