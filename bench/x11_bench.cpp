// The X11 driver on an Xvfb of its own:
//  - present of the whole screen through the driver against a bare
//    XShmPutImage (or XPutImage where the server has no MIT-SHM) of the same
//    pixels, each waited for with XSync;
//  - input latency: from a button press made with XTest to the window
//    procedure of the window under the pointer.
// Prints min and median of each, and the ratio of the medians.
//
//   x11_bench           500 presents, 300 presses
//   x11_bench --quick   50 presents, 30 presses
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/command_line.h"
#include "os2/gpi/screen.h"
#include "os2/os2.h"
#include "os2/pm/display.h"
#include "support/xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double min = 0, median = 0;  // milliseconds
};

Figures summarise(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples.front(), samples[samples.size() / 2]};
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A pattern that is not one colour, so nothing can be skipped.
void paintPattern(os2::gpi::Screen& screen) {
  for (LONG y = 0; y < screen.height(); y += 16) {
    for (LONG x = 0; x < screen.width(); x += 16) {
      RECTL cell{x, y, x + 16, y + 16};
      screen.fill(cell, uint32_t(x * 977 + y * 131) & 0xFFFFFF, screen.bounds());
    }
  }
}

// The bare put: a window and an image of its own on a connection of its own.
class BarePut {
 public:
  BarePut(const std::string& display, const os2::gpi::Screen& screen) {
    x_ = XOpenDisplay(display.c_str());
    width_ = int(screen.width());
    height_ = int(screen.height());
    int number = DefaultScreen(x_);
    Visual* visual = DefaultVisual(x_, number);
    int depth = DefaultDepth(x_, number);
    // Beside the driver's window, so that neither covers the other.
    window_ = XCreateSimpleWindow(x_, RootWindow(x_, number), width_, 0, unsigned(width_), unsigned(height_),
                                  0, 0, 0);
    XMapWindow(x_, window_);
    gc_ = XCreateGC(x_, window_, 0, nullptr);
    shm_ = XShmQueryExtension(x_);
    if (shm_) {
      image_ = XShmCreateImage(x_, visual, unsigned(depth), ZPixmap, nullptr, &segment_, unsigned(width_),
                               unsigned(height_));
      segment_.shmid =
          shmget(IPC_PRIVATE, size_t(image_->bytes_per_line) * unsigned(height_), IPC_CREAT | 0600);
      segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
      XShmAttach(x_, &segment_);
      XSync(x_, False);
      shmctl(segment_.shmid, IPC_RMID, nullptr);
    } else {
      image_ = XCreateImage(x_, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(width_),
                            unsigned(height_), 32, 0);
      image_->data = static_cast<char*>(std::malloc(size_t(image_->bytes_per_line) * unsigned(height_)));
    }
    screen.read([&](const uint32_t* pixels, LONG, LONG, size_t stride) {
      for (int row = 0; row < height_; ++row)
        std::memcpy(image_->data + size_t(row) * size_t(image_->bytes_per_line),
                    pixels + size_t(row) * stride, size_t(width_) * 4);
    });
    XSync(x_, False);
  }
  ~BarePut() {
    if (shm_) {
      XShmDetach(x_, &segment_);
      XSync(x_, False);
      shmdt(segment_.shmaddr);
      image_->data = nullptr;
    }
    XDestroyImage(image_);
    XCloseDisplay(x_);
  }
  bool shm() const { return shm_; }

  void put() {
    if (shm_) {
      XShmPutImage(x_, window_, gc_, image_, 0, 0, 0, 0, unsigned(width_), unsigned(height_), False);
    } else {
      XPutImage(x_, window_, gc_, image_, 0, 0, 0, 0, unsigned(width_), unsigned(height_));
    }
    XSync(x_, False);
  }

 private:
  Display* x_;
  int width_, height_;
  Window window_;
  GC gc_;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
  bool shm_ = false;
};

std::atomic<int64_t> heardAt{0};  // steady clock ticks when the procedure saw the press

MRESULT targetProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
    heardAt = Clock::now().time_since_epoch().count();
    return MRFROMSHORT(TRUE);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Presses and releases button 1 over the window with XTest, each press
// timed until the procedure has it.
std::vector<double> timePresses(const std::string& display, int rounds) {
  Display* x = XOpenDisplay(display.c_str());
  std::vector<double> samples;
  XTestFakeMotionEvent(x, 0, 300, 300, CurrentTime);
  XSync(x, False);
  for (int i = 0; i < rounds; ++i) {
    heardAt = 0;
    auto start = Clock::now();
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XFlush(x);
    auto deadline = start + std::chrono::seconds(5);
    while (heardAt == 0 && Clock::now() < deadline) std::this_thread::yield();
    if (heardAt == 0) {
      std::fprintf(stderr, "x11_bench: a press never reached the window\n");
      std::exit(1);
    }
    samples.push_back(ms(Clock::duration(heardAt.load()) - start.time_since_epoch()));
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  XCloseDisplay(x);
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick =
      bench::parseCommandLine(argc, argv,
                              "The X11 driver on an Xvfb of its own: presenting the whole screen against a\n"
                              "bare XShmPutImage of the same pixels, and the input latency from a button\n"
                              "press made with XTest to the window procedure.",
                              bench::OtherArguments::kRefuse)
          .quick;
  const int presents = quick ? 50 : 500, presses = quick ? 30 : 300;
  Xvfb server;
  std::string why;
  if (!server.start("2048x768x24", &why)) {
    std::fprintf(stderr, "x11_bench: %s\n", why.c_str());
    return 1;
  }
  std::filesystem::path prefix =
      std::filesystem::temp_directory_path() / ("x11-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(prefix);
  setenv("OS2_PREFIX", prefix.c_str(), 1);
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("OS2_DISPLAY", "x11", 1);
  unsetenv("OS2_SCRIPT");
  unsetenv("OS2_TRANSCRIPT");
  unsetenv("OS2_SCREEN");

  HAB hab = WinInitialize(0);
  if (!hab) return 1;
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  os2::gpi::Screen& screen = os2::gpi::desktopScreen();

  // Present first, while no window paints.
  paintPattern(screen);
  const RECTL whole = screen.bounds();
  std::vector<double> driver, bare;
  bool shm = false;
  {
    BarePut barePut(server.display(), screen);
    shm = barePut.shm();
    // Taken in turns, so that both see the same state of the server.
    for (int i = 0; i < presents; ++i) {
      auto start = Clock::now();
      os2::pm::display().present(screen, whole);
      driver.push_back(ms(Clock::now() - start));
      start = Clock::now();
      barePut.put();
      bare.push_back(ms(Clock::now() - start));
    }
  }

  // Latency: a window over the whole screen, its thread in its message loop.
  WinRegisterClass(hab, "BenchTarget", targetProc, 0, 0);
  HWND target = WinCreateWindow(HWND_DESKTOP, "BenchTarget", "", WS_VISIBLE, 0, 0, screen.width(),
                                screen.height(), NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  std::vector<double> latency;
  std::thread user([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    latency = timePresses(server.display(), presses);
    WinPostMsg(target, WM_QUIT, nullptr, nullptr);
  });
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  user.join();
  WinDestroyWindow(target);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);

  Figures d = summarise(driver), b = summarise(bare), l = summarise(latency);
  const char* put = shm ? "XShmPutImage" : "XPutImage";
  std::printf("present, whole screen %ldx%ld, %d rounds (%s, XSync after each)\n", long(screen.width()),
              long(screen.height()), presents, put);
  std::printf("  driver present   min %7.3f ms   median %7.3f ms\n", d.min, d.median);
  std::printf("  bare %-12s min %7.3f ms   median %7.3f ms\n", put, b.min, b.median);
  std::printf("  ratio of medians %.2f (at most 1.2)\n", d.median / b.median);
  std::printf("input latency, XTest button press to the window procedure, %d presses\n", presses);
  std::printf("  latency          min %7.3f ms   median %7.3f ms (at most 5 ms)\n", l.min, l.median);
  std::filesystem::remove_all(prefix);
  std::fflush(nullptr);
  // The driver's threads live as long as the process.
  _exit(0);
}
