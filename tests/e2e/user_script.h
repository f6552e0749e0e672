// The scripted user's steps, built in C++ so the tests read as what a person does.
#pragma once

#include <string>

class UserScript {
 public:
  // Each wait allows 60 s, for slow machines and sanitizer builds; a run never hangs.
  UserScript() : text_("timeout 60\n") {}

  UserScript& waitWindow(const std::string& title);
  UserScript& waitMessage(const std::string& text);
  // Until the window waited for last has gone.
  UserScript& waitGone();
  // Until the control shows the text.
  UserScript& waitText(unsigned controlId, const std::string& text);
  // Types into a control of the window waited for last, after clearing it.
  UserScript& type(unsigned controlId, const std::string& text);
  UserScript& press(unsigned buttonId);
  UserScript& key(const std::string& key);      // Enter, Esc, Tab
  UserScript& reply(const std::string& reply);  // ok, yes, no
  UserScript& post(unsigned command);           // WM_COMMAND to the window waited for last
  UserScript& minimise();
  UserScript& restore();
  UserScript& close();  // the system menu's Close of the window waited for last
  // Double-clicks the desktop object's icon with this title (see the open step).
  UserScript& open(const std::string& title);
  UserScript& click();
  UserScript& clickAt(unsigned x, unsigned y);  // relative to the current window
  UserScript& menu(const std::string& item);    // an item of the current window's menu, by its text
  // Writes a picture of the screen as a PNG file.
  UserScript& snapshot(const std::string& path);
  // The waits that follow allow this many seconds.
  UserScript& timeout(unsigned seconds);

  const std::string& text() const { return text_; }

 private:
  UserScript& line(const std::string& line);
  std::string text_;
};
