// Message boxes: the buttons of each style, the reply, the transcript, the
// owner disabled while the box is up, icons and alarms, place and moving.
#include <algorithm>
#include <thread>
#include <vector>

#include "os2/gpi/screen.h"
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

// Each icon: its picture in the box, and the alarm PM sounds for it.
TEST_F(MessageBoxTest, IconsShowTheirPictureAndSoundTheirAlarm) {
  struct Case {
    ULONG style;
    uint32_t colour;  // one colour the icon's picture has
    const char* alarm;
  };
  const Case cases[] = {
      {MB_ICONEXCLAMATION, 0xFFFF00, "alarm warning"},
      {MB_ICONHAND, 0xFF0000, "alarm error"},
      {MB_ICONQUESTION, 0x0000FF, "alarm note"},
      {MB_INFORMATION, 0x0000FF, "alarm note"},
      {MB_NOICON, 0, nullptr},
  };
  for (const Case& c : cases) {
    Recorder::instance().take();
    bool pictured = false;
    std::thread user([&] {
      HWND box = waitForWindow("Icon");
      // The box's icon is a static at its top left, left of its text.
      for (auto& w : os2::pm::desktopView().windows()) {
        if (w.parent != box || w.className != "static" || (w.style & 0x7F) != SS_SYSICON) continue;
        // The box's thread paints it once it is idle: look for a while.
        for (int i = 0; i < 100 && !pictured; ++i) {
          for (LONG y = w.rect.yBottom; y < w.rect.yTop; ++y)
            for (LONG x = w.rect.xLeft; x < w.rect.xRight; ++x)
              if (os2::gpi::desktopScreen().pixel(x, y) == c.colour) pictured = true;
          if (!pictured) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      pressKey(box, "Enter");
    });
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Look.", "Icon", 0, MB_OK | c.style);
    joinPumping(user);
    std::vector<std::string> lines = Recorder::instance().take();
    EXPECT_EQ(pictured, c.colour != 0) << std::hex << c.style;
    bool alarmed = std::find(lines.begin(), lines.end(), c.alarm ? c.alarm : "") != lines.end();
    EXPECT_EQ(alarmed, c.alarm != nullptr) << std::hex << c.style;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("alarm"); }),
              c.alarm ? 1 : 0);
  }
}

// Centred on its owner, kept on the screen; dragged by its title bar only
// with MB_MOVEABLE.
TEST_F(MessageBoxTest, BoxesAreCentredOnTheirOwnerAndMoveOnlyWhenMoveable) {
  struct Case {
    LONG ownerX, ownerY;
    ULONG style;
    bool moves;
  };
  const Case cases[] = {
      {100, 400, MB_OK, false}, {600, 100, MB_OK | MB_MOVEABLE, true}, {-200, -150, MB_OK, false}};
  for (const Case& c : cases) {
    HWND owner = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Owner", WS_VISIBLE, c.ownerX, c.ownerY, 300, 200,
                                 NULLHANDLE, HWND_TOP, 5, nullptr, nullptr);
    RECTL placed{}, dragged{};
    std::thread user([&] {
      HWND box = waitForWindow("Placed");
      SWP swp;
      WinQueryWindowPos(box, &swp);
      placed = {swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
      auto& view = os2::pm::desktopView();
      LONG y = swp.cy - 10;  // on the title bar
      view.deliver(box, WM_BUTTON1DOWN, MPFROM2SHORT(swp.cx / 2, y), nullptr, std::chrono::seconds(5));
      view.deliver(box, WM_MOUSEMOVE, MPFROM2SHORT(swp.cx / 2 + 30, y + 20), nullptr,
                   std::chrono::seconds(5));
      // The pointer has stayed where it held the box, which moved with it (or not).
      WinQueryWindowPos(box, &swp);
      bool moved = swp.x != placed.xLeft;
      view.deliver(box, WM_BUTTON1UP,
                   moved ? MPFROM2SHORT(swp.cx / 2, y) : MPFROM2SHORT(swp.cx / 2 + 30, y + 20), nullptr,
                   std::chrono::seconds(5));
      WinQueryWindowPos(box, &swp);
      dragged = {swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
      pressKey(box, "Enter");
    });
    WinMessageBox(HWND_DESKTOP, owner, "Where am I?", "Placed", 0, c.style);
    joinPumping(user);
    LONG midX = (placed.xLeft + placed.xRight) / 2, midY = (placed.yBottom + placed.yTop) / 2;
    if (c.ownerX >= 0) {
      EXPECT_NEAR(midX, c.ownerX + 150, 1);
      EXPECT_NEAR(midY, c.ownerY + 100, 1);
    } else {
      EXPECT_EQ(placed.xLeft, 0);  // an owner partly off the screen: the box stays on it
      EXPECT_EQ(placed.yBottom, 0);
    }
    EXPECT_EQ(dragged.xLeft - placed.xLeft, c.moves ? 30 : 0);
    EXPECT_EQ(dragged.yBottom - placed.yBottom, c.moves ? 20 : 0);
    WinDestroyWindow(owner);
  }
}

}  // namespace
