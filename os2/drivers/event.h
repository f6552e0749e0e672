// What a person would see or hear, as the window manager reports it to the driver.
#pragma once

#include <string>

#include "os2/os2def.h"

namespace os2::drivers {

struct Event {
  enum class Kind {
    windowShown,      // a frame or dialog became visible: title
    windowDestroyed,  // a frame or dialog that was shown went away: title
    messageBox,       // a message box appeared: title, text, value = its MB_ style
    messageBoxReply,  // a message box ended: title, value = the MBID_ reply
    textChanged,      // a visible control's text changed: title = its window's title, text, value = its ID
    pointer,          // the mouse pointer changed: text = the shape's name ("arrow", "wait", ...)
    alarm,            // WinAlarm: value = its WA_ type
    foreground,       // a request to bring a window to the foreground: title
    systemMenu,       // a frame's system menu opened: title = the frame's title
  };
  Kind kind;
  std::string title;
  std::string text;
  ULONG value = 0;
};

}  // namespace os2::drivers
