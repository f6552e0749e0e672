// The Workplace Shell's thread: it owns the desktop's input window, the
// folder and viewer windows, and the desktop model they show. Everything
// here but storeChangedHere and ShowingObjects runs on that thread.
#pragma once

#include <optional>
#include <vector>

#include "os2/os2def.h"
#include "os2/pm/send_ahead.h"
#include "os2/wp/desktop_model.h"
#include "os2/wp/icon_view.h"
#include "os2/wp/object_store.h"

namespace os2::wp {

// This process changed the store: the desktop shows it before this returns
// (from any thread; other processes' changes show within the store's poll).
void storeChangedHere();

// This process is storing `objects`, the store's whole new contents: the
// desktop takes them from there at once, while they go to the disk, and
// shows them before this object ends (`objects` must live as long). A save
// that fails is undone by storeChangedHere() afterwards.
class ShowingObjects {
 public:
  explicit ShowingObjects(const std::vector<DesktopObject>& objects);
  ShowingObjects(const ShowingObjects&) = delete;
  ShowingObjects& operator=(const ShowingObjects&) = delete;

 private:
  std::optional<os2::pm::SendAhead> note_;
};

const DesktopModel& shellModel();
// Opens the object as a double click does, once the input at hand is handled:
// a folder into its window, a program started.
void openObject(HOBJECT handle);
// The icons of a folder's contents, as a view shows them.
std::vector<IconItem> iconsOf(const std::string& folderId);
// The object is in use from programStarted (on the shell's thread: its
// program started, its window opened) to programEnded (from any thread):
// its icons show it meanwhile. Two starts take two ends.
void programStarted(HOBJECT handle);
void programEnded(HOBJECT handle);

}  // namespace os2::wp
