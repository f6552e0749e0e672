// The Workplace Shell's desktop: the objects whose location is the desktop,
// as icons on the screen's background. A thread of its own reads the object
// store when the display opens and again whenever the store's file changes
// (in this process or another of the prefix), and handles the desktop's
// input: click selects, a double click or Enter opens.
#include "os2/pm/desktop_shell.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "os2/dos/platform.h"
#include "os2/gpi/screen.h"
#include "os2/pm/paint.h"
#include "os2/win.h"
#include "os2/wp/folder_window.h"
#include "os2/wp/object_openers.h"
#include "os2/wp/program_start.h"
#include "os2/wp/shell.h"
#include "os2/wp/shell_frame.h"
#include "os2/wp/text_viewer.h"

namespace os2::wp {
namespace {

constexpr PCSZ kDesktopClass = "WPDesktop";
constexpr ULONG kStoreChanged = WM_USER + 1;
constexpr ULONG kOpenObject = WM_USER + 2;      // mp1: the object's handle
constexpr ULONG kObjectsChanged = WM_USER + 3;  // mp1: the store's new objects, being saved
constexpr ULONG kProgramEnded = WM_USER + 4;    // mp1: the object's handle
constexpr std::chrono::milliseconds kStorePoll{200};
constexpr uint32_t kTitleColour = 0xFFFFFF;
constexpr uint32_t kBackground = 0x008080;

// What identifies one version of the store's file: a change replaces it.
struct FileStamp {
  ino_t inode = 0;
  timespec modified{};
  off_t size = -1;
  bool operator==(const FileStamp& o) const {
    return inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileStamp stampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) stamp = {st.st_ino, st.st_mtim, st.st_size};
  return stamp;
}

class Shell : public os2::pm::DesktopShell {
 public:
  // The desktop is read and painted before this returns; its thread makes
  // the input window meanwhile, which inputWindow() waits for.
  void start() override {
    std::call_once(started_, [this] {
      desktop_.setArea(os2::gpi::desktopScreen().bounds());
      reload();
      starting_ = true;
      std::thread([this] { run(); }).detach();
    });
  }

  void paint(os2::gpi::PresentationSpace& ps) override { desktop_.paint(ps, kTitleColour, kBackground); }

  HWND inputWindow() override {
    if (starting_ && !input_) ready_.wait();
    return input_;
  }

  std::vector<os2::drivers::IconInfo> icons() override {
    std::vector<os2::drivers::IconInfo> out = desktop_.icons(NULLHANDLE, {0, 0});
    for (auto& icon : folderWindowIcons()) out.push_back(std::move(icon));
    return out;
  }

  // On the shell's thread.
  const DesktopModel& model() const { return model_; }
  MRESULT handle(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
  bool inUse(HOBJECT handle) const { return inUse_.count(handle) > 0; }
  void markInUse(HOBJECT handle) {
    inUse_.insert(handle);
    showIcons();
  }

 private:
  void run();
  // From the store's file, or from the objects this process is saving.
  void reload(const std::vector<DesktopObject>* saving = nullptr);
  // Shows the icons again where they look otherwise (the model unchanged).
  void showIcons();
  void open(HOBJECT handle);
  void watchStore(HWND notify);

  std::multiset<HOBJECT> inUse_;  // objects whose program runs or whose window is open
  std::once_flag started_;
  std::atomic<bool> starting_{false};
  std::promise<void> readyPromise_;
  std::shared_future<void> ready_ =
      readyPromise_.get_future().share();  // told once the thread got as far as it can
  std::atomic<HWND> input_{NULLHANDLE};
  IconView desktop_;
  bool painted_ = false;  // by the first reload, on the thread that starts the shell
  DesktopModel model_;
  ProblemLog problems_;
};

Shell& shell() {
  static Shell* instance = new Shell;  // never destroyed: its thread outlives main
  return *instance;
}

// The shell is there in every program of the platform.
[[maybe_unused]] const bool registered = (os2::pm::registerDesktopShell(&shell()), true);

MRESULT desktopWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return shell().handle(hwnd, msg, mp1, mp2);
}

void Shell::run() {
  // `ready_` is told once, however far this gets.
  HAB hab = WinInitialize(0);
  if (!hab || !WinCreateMsgQueue(hab, 0)) return readyPromise_.set_value();
  WinRegisterClass(hab, kDesktopClass, desktopWndProc, 0, 0);
  registerFolderWindowClass(hab);
  registerTextViewerClass(hab);
  const RECTL screen = os2::gpi::desktopScreen().bounds();
  HWND input = WinCreateWindow(HWND_OBJECT, kDesktopClass, "Desktop", 0, 0, 0, screen.xRight, screen.yTop,
                               NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
  if (!input) return readyPromise_.set_value();
  input_ = input;
  readyPromise_.set_value();
  std::thread([this, input] { watchStore(input); }).detach();
  QMSG qmsg;
  for (;;) {
    if (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
      WinDispatchMsg(hab, &qmsg);
    } else if (qmsg.hwnd && qmsg.hwnd != input && WinIsWindow(hab, qmsg.hwnd)) {
      // A shell window's frame was closed: its WM_CLOSE asks its thread to quit.
      WinDestroyWindow(qmsg.hwnd);
    }
  }
}

void Shell::reload(const std::vector<DesktopObject>* saving) {
  model_.read(problems_, saving);
  showIcons();
}

void Shell::showIcons() {
  // The desktop paints again only where its icons look otherwise.
  const RECTL changed = desktop_.setItems(iconsOf(kDesktopId));
  if (!painted_)
    os2::pm::invalidate(NULLHANDLE);
  else if (changed.xLeft < changed.xRight && changed.yBottom < changed.yTop)
    os2::pm::invalidateArea(changed);
  painted_ = true;
  refreshFolderWindows();
}

void Shell::watchStore(HWND notify) {
  FileStamp seen = stampOf(os2::dos::prefixPath() + "/desktop/objects.ini");
  for (;;) {
    std::this_thread::sleep_for(kStorePoll);
    FileStamp now = stampOf(os2::dos::prefixPath() + "/desktop/objects.ini");
    if (now == seen) continue;
    seen = now;
    WinPostMsg(notify, kStoreChanged, nullptr, nullptr);
  }
}

// A message box may come of it: never inside the input that asked.
void Shell::open(HOBJECT handle) {
  const ShellObject* object = model_.byHandle(handle);
  if (!object) return;  // gone from the store since the click
  if (object->folder()) {
    openFolderWindow(*object);
  } else if (object->stored.className == "WPProgram") {
    startProgram(*object);
  } else if (ObjectOpener opener = objectOpener(object->stored.className)) {
    opener(*object);
  } else {
    WinMessageBox(HWND_DESKTOP, NULLHANDLE, "This object opens on the screen of the desktop program.",
                  object->title().c_str(), 0, MB_OK | MB_INFORMATION | MB_MOVEABLE);
  }
}

MRESULT Shell::handle(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case kStoreChanged:
      reload();
      return nullptr;
    case kObjectsChanged:
      reload(static_cast<const std::vector<DesktopObject>*>(PVOIDFROMMP(mp1)));
      return nullptr;
    case kOpenObject:
      open(HOBJECT(LONGFROMMP(mp1)));
      return nullptr;
    case kProgramEnded:
      if (auto it = inUse_.find(HOBJECT(LONGFROMMP(mp1))); it != inUse_.end()) inUse_.erase(it);
      showIcons();
      return nullptr;
    case WM_BUTTON1DOWN:
      WinSetFocus(HWND_DESKTOP, hwnd);  // the desktop is active now: its keys come here
      if (desktop_.selectAt(mousePoint(mp1))) os2::pm::invalidate(NULLHANDLE);
      return MRFROMSHORT(TRUE);
    case WM_BUTTON1DBLCLK:
      if (HOBJECT object = desktop_.objectAt(mousePoint(mp1))) openObject(object);
      return MRFROMSHORT(TRUE);
    case WM_CHAR: {
      USHORT flags = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
      if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) return MRFROMSHORT(FALSE);
      if (vk == VK_NEWLINE || vk == VK_ENTER) {
        if (HOBJECT object = desktop_.selectedObject()) openObject(object);
      } else if (desktop_.moveSelection(vk)) {
        os2::pm::invalidate(NULLHANDLE);
      }
      return MRFROMSHORT(TRUE);
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

const DesktopModel& shellModel() { return shell().model(); }

void storeChangedHere() {
  if (HWND input = shell().inputWindow()) WinSendMsg(input, kStoreChanged, nullptr, nullptr);
}

ShowingObjects::ShowingObjects(const std::vector<DesktopObject>& objects) {
  if (HWND input = shell().inputWindow())
    note_.emplace(input, kObjectsChanged, MPFROMP(const_cast<std::vector<DesktopObject>*>(&objects)),
                  nullptr);
}

std::vector<IconItem> iconsOf(const std::string& folderId) {
  std::vector<IconItem> items;
  for (const ShellObject* object : shellModel().contentsOf(folderId))
    items.push_back(
        {object->stored.handle, object->title(), object->icon, shell().inUse(object->stored.handle)});
  return items;
}

void programStarted(HOBJECT handle) { shell().markInUse(handle); }

void programEnded(HOBJECT handle) {
  WinPostMsg(shell().inputWindow(), kProgramEnded, MPFROMLONG(handle), nullptr);
}

void openObject(HOBJECT handle) {
  WinPostMsg(shell().inputWindow(), kOpenObject, MPFROMLONG(handle), nullptr);
}

}  // namespace os2::wp
