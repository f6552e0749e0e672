// Mouse pointers (system shapes and icons from resources) and the alarm.
#include "os2/pm/pointer.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "os2/dos/trace.h"
#include "os2/gpi/bitmap_array.h"
#include "os2/pm/display.h"
#include "os2/pm/last_error.h"
#include "os2/pm/resources.h"
#include "os2/pm/system_icons.h"
#include "os2/win.h"

using namespace os2::pm;

namespace {

// The top byte of a handle tells its kind. Below it a system pointer carries its SPTR_ number and
// a loaded one a running number, so the two kinds cannot be mistaken for each other.
constexpr ULONG kSystemPointerTag = 0x31000000u;
constexpr ULONG kLoadedPointerTag = 0x32000000u;

// State shared by all threads; every field is read and written with `lock` held.
struct Pointers {
  std::mutex lock;
  std::map<HPOINTER, std::string> loaded;  // handle -> its name in the transcript
  // The images of each icon, by size; system icons are decoded on first use.
  std::map<HPOINTER, std::map<ULONG, std::shared_ptr<const os2::gpi::Bitmap>>> pictures;
  // Starts at 1 and only counts up, so the number of a destroyed pointer is not handed out again
  // straight away.
  ULONG next = 1;
  HPOINTER current = kSystemPointerTag | SPTR_ARROW;
};

Pointers& pointers() {
  // Allocated once and not destroyed, so a thread still running while the process exits finds the
  // lock and the maps intact.
  static auto* all = new Pointers;
  return *all;
}

// Serves as the range check too: a null result means that no system pointer has this number.
const char* systemName(LONG iptr) {
  switch (iptr) {
    case SPTR_ARROW:
      return "arrow";
    case SPTR_TEXT:
      return "text";
    case SPTR_WAIT:
      return "wait";
    case SPTR_SIZE:
      return "size";
    case SPTR_MOVE:
      return "move";
    case SPTR_SIZENWSE:
      return "sizenwse";
    case SPTR_SIZENESW:
      return "sizenesw";
    case SPTR_SIZEWE:
      return "sizewe";
    case SPTR_SIZENS:
      return "sizens";
    case SPTR_ILLEGAL:
      return "illegal";
    case SPTR_ICONINFORMATION:
      return "information";
    case SPTR_ICONQUESTION:
      return "question";
    case SPTR_ICONERROR:
      return "error";
    case SPTR_ICONWARNING:
      return "warning";
    default:
      return nullptr;
  }
}

// The pointer's name, or empty for a handle that names none; needs the lock.
std::string nameOf(Pointers& all, HPOINTER hptr) {
  if ((hptr & 0xFF000000u) == kSystemPointerTag) {
    const char* name = systemName(LONG(hptr & 0xFFFF));
    return name ? name : "";
  }
  auto it = all.loaded.find(hptr);
  return it == all.loaded.end() ? "" : it->second;
}

// The images of the icon array chosen for each height, each decoded once; the pictures a handle shows.
std::map<ULONG, std::shared_ptr<const os2::gpi::Bitmap>> picturesOf(std::span<const uint8_t> file) {
  std::vector<os2::gpi::IconImage> images;
  std::string error;
  std::map<ULONG, std::shared_ptr<const os2::gpi::Bitmap>> pictures;
  if (!os2::gpi::listIconImages(file, &images, &error)) return pictures;
  // Keyed by address within `images`, which holds good because that vector does not change once it
  // is filled.
  std::map<const os2::gpi::IconImage*, std::shared_ptr<const os2::gpi::Bitmap>> decoded;
  for (ULONG size : {16u, 20u, 32u, 40u}) {
    const os2::gpi::IconImage* image = os2::gpi::pickIcon(images, size, 0, 0);
    if (!image) continue;
    auto& picture = decoded[image];
    if (!picture) {
      // Decoding works on a copy, whose bitmap is then moved out; the entry in `images` stays as
      // pickIcon needs it for the next height.
      os2::gpi::IconImage chosen = *image;
      if (!os2::gpi::decodeIconImage(file, &chosen, &error)) continue;
      picture = std::make_shared<const os2::gpi::Bitmap>(std::move(chosen.image));
    }
    pictures[size] = picture;
  }
  return pictures;
}

}  // namespace

namespace os2::pm {

// The caller shares ownership of the picture, so it stays valid if the pointer is destroyed
// meanwhile.
std::shared_ptr<const os2::gpi::Bitmap> pointerPicture(HPOINTER hptr, ULONG size) {
  Pointers& all = pointers();
  std::lock_guard guard(all.lock);
  auto it = all.pictures.find(hptr);
  if (it == all.pictures.end() && (hptr & 0xFF000000u) == kSystemPointerTag) {
    std::span<const uint8_t> file = systemIconFile(LONG(hptr & 0xFFFF));
    if (file.empty()) return nullptr;
    // An empty result is stored as well, so a system icon without a usable image is not decoded
    // again at each call.
    it = all.pictures.emplace(hptr, picturesOf(file)).first;
  }
  if (it == all.pictures.end() || it->second.empty()) return nullptr;
  auto at = it->second.lower_bound(size);  // that size, else the next larger one
  // With pictures for 16, 20, 32 and 40, a size of 24 gives 32, and 64 gives the largest, 40.
  return at == it->second.end() ? it->second.rbegin()->second : at->second;
}

HPOINTER pointerFromIconFile(std::span<const uint8_t> file, const std::string& name) {
  // Decoded before the lock is taken, so other threads can use the pointers meanwhile.
  auto pictures = picturesOf(file);
  if (pictures.empty()) return NULLHANDLE;
  Pointers& all = pointers();
  std::lock_guard guard(all.lock);
  HPOINTER hptr = kLoadedPointerTag | all.next++;
  all.loaded[hptr] = name;
  all.pictures[hptr] = std::move(pictures);
  return hptr;
}

}  // namespace os2::pm

HPOINTER WinQuerySysPointer([[maybe_unused]] HWND hwndDesktop, LONG iptr, [[maybe_unused]] BOOL fCopy) {
  OS2_TRACE(pm, WinQuerySysPointer, hwndDesktop, iptr, fCopy);
  if (!systemName(iptr)) {
    setLastError(PMERR_PARAMETER_OUT_OF_RANGE);
    return NULLHANDLE;
  }
  // The handle is computed, not registered: the same number gives the same handle each time,
  // whatever fCopy says, and there is nothing to destroy.
  return kSystemPointerTag | ULONG(iptr);
}

BOOL WinSetPointer([[maybe_unused]] HWND hwndDesktop, HPOINTER hptrNew) {
  OS2_TRACE(pm, WinSetPointer, hwndDesktop, hptrNew);
  Pointers& all = pointers();
  std::string name;
  {
    std::lock_guard guard(all.lock);
    // NULLHANDLE is a valid choice here and goes into the transcript as "none"; another handle
    // must have a name or the current pointer stays as it is.
    if (hptrNew != NULLHANDLE) {
      name = nameOf(all, hptrNew);
      if (name.empty()) {
        setLastError(PMERR_INVALID_HPTR);
        return FALSE;
      }
    } else {
      name = "none";
    }
    // Setting the pointer that is already current succeeds without a second event.
    if (all.current == hptrNew) return TRUE;
    all.current = hptrNew;
  }
  // The name was copied under the lock, so the event can be reported after its release.
  report(os2::drivers::Event::Kind::pointer, "", name);
  return TRUE;
}

HPOINTER WinQueryPointer([[maybe_unused]] HWND hwndDesktop) {
  OS2_TRACE(pm, WinQueryPointer, hwndDesktop);
  std::lock_guard guard(pointers().lock);
  return pointers().current;
}

HPOINTER WinLoadPointer([[maybe_unused]] HWND hwndDesktop, HMODULE hmod, ULONG idres) {
  OS2_TRACE(pm, WinLoadPointer, hwndDesktop, hmod, idres);
  const RESOURCEDEF* res = findResource(hmod, RT_POINTER, idres);
  if (!res) return NULLHANDLE;
  auto pictures = picturesOf({static_cast<const uint8_t*>(res->pData), res->cbData});
  // A resource that exists but yields no picture is reported like one that is not there.
  if (pictures.empty()) {
    setLastError(PMERR_RESOURCE_NOT_FOUND);
    return NULLHANDLE;
  }
  Pointers& all = pointers();
  std::lock_guard guard(all.lock);
  // Loading the same resource twice gives two handles, each with its own pictures and each to be
  // destroyed separately.
  HPOINTER hptr = kLoadedPointerTag | all.next++;
  all.loaded[hptr] = "icon " + std::to_string(idres);
  all.pictures[hptr] = std::move(pictures);
  return hptr;
}

BOOL WinDestroyPointer(HPOINTER hptr) {
  OS2_TRACE(pm, WinDestroyPointer, hptr);
  Pointers& all = pointers();
  std::lock_guard guard(all.lock);
  // For a system pointer this drops only the decoded pictures, which the next pointerPicture call
  // makes anew; the call still returns FALSE, since such a handle is not in `loaded`.
  all.pictures.erase(hptr);
  if (!all.loaded.erase(hptr)) {
    setLastError(PMERR_INVALID_HPTR);
    return FALSE;
  }
  return TRUE;
}

BOOL WinAlarm([[maybe_unused]] HWND hwndDesktop, ULONG rgfType) {
  OS2_TRACE(pm, WinAlarm, hwndDesktop, rgfType);
  // rgfType is unsigned, so this one comparison covers the whole range.
  if (rgfType > WA_ERROR) {
    setLastError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  report(os2::drivers::Event::Kind::alarm, "", "", rgfType);
  return TRUE;
}
