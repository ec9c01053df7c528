// Waits, asleep, for a top-level window whose title contains TEXT to be
// mapped on the X display, then prints the wall-clock time of that moment in
// milliseconds since the Unix epoch and exits. Prints "ready" once it is
// listening, so that the caller starts the program only then. Exits 1 after
// TIMEOUT seconds (default 10) without such a window.
// Usage: map_watch TEXT [TIMEOUT]
// For bench/startup_bench.sh: a watcher that sleeps in the X server's event
// queue takes no processor time from the programs it times, as polling would.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string property_text(Display* d, Window w, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(d, w, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    if (format == 8) text.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return text;
}

double now_ms() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: map_watch TEXT [TIMEOUT]\n");
    return 2;
  }
  const char* wanted = argv[1];
  const double deadline = now_ms() + 1000.0 * (argc > 2 ? std::atof(argv[2]) : 10.0);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "map_watch: no display\n");
    return 2;
  }
  const Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    while (XPending(d)) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type != MapNotify) continue;
      const double at = now_ms();
      const Window w = ev.xmap.window;
      std::string title = property_text(d, w, net_name);
      if (title.empty()) title = property_text(d, w, XA_WM_NAME);
      if (title.find(wanted) != std::string::npos) {
        std::printf("%.0f\n", at);
        return 0;
      }
    }
    const double left = deadline - now_ms();
    if (left <= 0) return 1;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left) + 1);
  }
}
