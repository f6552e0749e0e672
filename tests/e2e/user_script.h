// The scripted user's steps, built in C++ so the tests read as what a person does.
#pragma once

#include <string>

class UserScript {
 public:
  // Each wait allows 60 s, for slow machines and sanitizer builds; a run never hangs.
  UserScript() : text_("timeout 60\n") {}

  UserScript& WaitWindow(const std::string& title);
  UserScript& WaitMessage(const std::string& text);
  // Until the window waited for last has gone.
  UserScript& WaitGone();
  // Until the control shows the text.
  UserScript& WaitText(unsigned controlId, const std::string& text);
  // Types into a control of the window waited for last, after clearing it.
  UserScript& Type(unsigned controlId, const std::string& text);
  UserScript& Press(unsigned buttonId);
  UserScript& Key(const std::string& key);      // Enter, Esc, Tab
  UserScript& Reply(const std::string& reply);  // ok, yes, no
  UserScript& Post(unsigned command);           // WM_COMMAND to the window waited for last
  UserScript& Minimise();
  UserScript& Restore();
  UserScript& Close();  // the system menu's Close of the window waited for last
  // Double-clicks the desktop object's icon with this title (see the open step).
  UserScript& Open(const std::string& title);
  UserScript& Click();
  UserScript& ClickAt(unsigned x, unsigned y);  // relative to the current window
  UserScript& Menu(const std::string& item);    // an item of the current window's menu, by its text
  // Writes a picture of the screen; to a FIFO it waits until the test reads it.
  UserScript& Snapshot(const std::string& path);

  const std::string& Text() const { return text_; }

 private:
  UserScript& Line(const std::string& line);
  std::string text_;
};
