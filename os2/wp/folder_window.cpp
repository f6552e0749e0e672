/*
 * Keeps one FolderView per open folder window, found by its client window handle. openFolderWindow
 * makes the frame, enters the view in the map and then fills it; from there folderViewProc turns
 * paint, mouse, key and size messages into IconView calls. viewsLock guards only the map and is
 * held just long enough to find, add, remove or copy entries, so painting and window calls run
 * without it. Views are shared pointers, so one in use outlives its removal at WM_DESTROY.
 */
#include "os2/wp/folder_window.h"

#include <map>
#include <memory>
#include <mutex>

#include "os2/gpi/handles.h"
#include "os2/gpi/presentation_space.h"
#include "os2/pm/painter.h"
#include "os2/pm/tree.h"
#include "os2/pm/windows.h"
#include "os2/wp/shell.h"
#include "os2/wp/shell_frame.h"

namespace os2::wp {
namespace {

constexpr PCSZ kFolderClass = "WPFolderView";
constexpr LONG kWidth = 420, kHeight = 260;

struct FolderView {
  HWND frame = NULLHANDLE;
  std::string folderId;
  IconView icons;
};

std::mutex viewsLock;                                   // guards views(); a view's icons guard themselves
std::map<HWND, std::shared_ptr<FolderView>>& views() {  // by client window
  static auto* all = new std::map<HWND, std::shared_ptr<FolderView>>;
  return *all;
}

std::shared_ptr<FolderView> viewOf(HWND client) {
  std::lock_guard guard(viewsLock);
  auto it = views().find(client);
  return it == views().end() ? nullptr : it->second;
}

// The view's contents also go to the driver as the client's text: a
// transcript shows what the window holds.
void show(HWND client, FolderView& view) {
  RECTL area{};
  WinQueryWindowRect(client, &area);
  view.icons.setArea(area);
  // Must come before titles() below, which reads the new items. The changed area that setItems
  // returns is not needed, since the whole client is invalidated.
  view.icons.setItems(iconsOf(view.folderId));
  announceContents(client, view.icons.titles());
  WinInvalidateRect(client, nullptr, FALSE);
}

MRESULT onChar(HWND client, FolderView& view, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
  // Key releases are left out, or letting go of Enter would open the object a second time.
  bool plain = !(flags & (KC_KEYUP | KC_ALT | KC_CTRL)) && (flags & KC_VIRTUALKEY);
  if (plain && (vk == VK_NEWLINE || vk == VK_ENTER)) {
    if (HOBJECT object = view.icons.selectedObject()) openObject(object);
    return MRFROMSHORT(TRUE);
  }
  if (plain &&
      (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END)) {
    if (view.icons.moveSelection(vk)) WinInvalidateRect(client, nullptr, FALSE);
    return MRFROMSHORT(TRUE);
  }
  return WinDefWindowProc(client, WM_CHAR, mp1, mp2);  // on to the frame: Alt+F4 and the like
}

MRESULT folderViewProc(HWND client, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::shared_ptr<FolderView> view = viewOf(client);
  // Messages that come before openFolderWindow has entered the client in the map, or after
  // WM_DESTROY has removed it, get the default handling.
  if (!view) return WinDefWindowProc(client, msg, mp1, mp2);
  switch (msg) {
    case WM_PAINT: {
      os2::pm::Painter painter(client);
      if (!painter.ok()) return nullptr;
      painter.fill(painter.bounds(), os2::pm::colour::kWhite);
      auto ps = os2::gpi::presentationSpaces().find(painter.hps());
      if (ps) view->icons.paint(*ps, os2::pm::colour::kBlack, os2::pm::colour::kWhite);
      return nullptr;
    }
    case WM_BUTTON1DOWN:
      WinSetFocus(HWND_DESKTOP, client);
      if (view->icons.selectAt(mousePoint(mp1))) WinInvalidateRect(client, nullptr, FALSE);
      return MRFROMSHORT(TRUE);
    case WM_BUTTON1DBLCLK:
      if (HOBJECT object = view->icons.objectAt(mousePoint(mp1))) openObject(object);
      return MRFROMSHORT(TRUE);
    case WM_CHAR:
      return onChar(client, *view, mp1, mp2);
    case WM_SIZE:  // sized with its frame: the icons flow into the new width
      show(client, *view);
      return nullptr;
    case WM_DESTROY: {
      // `view` above still holds a reference, so the FolderView is not freed before this guard has
      // released viewsLock.
      std::lock_guard guard(viewsLock);
      views().erase(client);
      return nullptr;
    }
    default:
      return WinDefWindowProc(client, msg, mp1, mp2);
  }
}

}  // namespace

void registerFolderWindowClass(HAB hab) { WinRegisterClass(hab, kFolderClass, folderViewProc, 0, 0); }

void openFolderWindow(const ShellObject& folder) {
  HWND openFrame = NULLHANDLE, openClient = NULLHANDLE;
  {
    // The handles are copied out so that the lock is free before any window call: folderViewProc
    // takes viewsLock for each message, and one thread cannot lock a std::mutex twice.
    std::lock_guard guard(viewsLock);
    for (auto& [client, view] : views()) {
      if (view->folderId == folder.stored.objectId) {
        openFrame = view->frame;
        openClient = client;
      }
    }
  }
  if (openFrame) return bringForward(openFrame, openClient);
  HWND client = NULLHANDLE;
  HWND frame = openShellFrame(folder.title(), kFolderClass, kWidth, kHeight, folder.pointer, &client);
  if (!frame) return;
  auto view = std::make_shared<FolderView>();
  view->frame = frame;
  view->folderId = folder.stored.objectId;
  {
    std::lock_guard guard(viewsLock);
    views()[client] = view;
  }
  // A WM_SIZE sent while the frame was being made would have found no view, so the first fill is
  // done here.
  show(client, *view);
}

void refreshFolderWindows() {
  std::vector<std::pair<HWND, std::shared_ptr<FolderView>>> all;
  {
    std::lock_guard guard(viewsLock);
    // A copy, because show() makes window calls; a view whose window closes meanwhile stays alive
    // until the loop ends.
    all.assign(views().begin(), views().end());
  }
  for (auto& [client, view] : all) show(client, *view);
}

std::vector<os2::drivers::IconInfo> folderWindowIcons() {
  std::vector<std::pair<HWND, std::shared_ptr<FolderView>>> all;
  {
    std::lock_guard guard(viewsLock);
    all.assign(views().begin(), views().end());
  }
  std::vector<os2::drivers::IconInfo> out;
  for (auto& [client, view] : all) {
    POINTL origin{};
    {
      // Covers only the lookup and ends before icons() takes the view's own lock, so the two are
      // not held together here.
      os2::pm::Locked tree;
      os2::pm::Window* window = tree->find(client);
      if (!window || !tree->visible(*window)) continue;
      origin = tree->screenOrigin(*window);
    }
    for (auto& icon : view->icons.icons(client, origin)) out.push_back(std::move(icon));
  }
  return out;
}

}  // namespace os2::wp
