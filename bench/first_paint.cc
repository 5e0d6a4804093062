// Times a window program's start from outside: starts the command given as
// arguments on the X display of $DISPLAY and waits for the first drawing
// into one of its top-level windows (an X DAMAGE report), then ends the program
// with SIGTERM. Prints the milliseconds from the start to that drawing, the
// program's peak resident memory in KiB and the CPU milliseconds it used up
// to its end. Run it where no window manager
// reparents the windows, so that a program's windows are children of the root.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

int Fail(const char* what) {
  std::fprintf(stderr, "first_paint: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: first_paint COMMAND [ARG...]");
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (const int error = xcb_connection_has_error(x); error != 0) {
    std::fprintf(stderr, "first_paint: no X display (%d)\n", error);
    return 1;
  }
  Reply<xcb_damage_query_version_reply_t> version(
      xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr), &std::free);
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(x, &xcb_damage_id);
  if (!version || damage == nullptr || !damage->present) return Fail("no DAMAGE extension");
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return Fail("fork failed");
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }

  // A damage record is put on every top-level window as it is created,
  // before it can be mapped and drawn, so that no drawing is missed. Windows
  // are made without a background, so the first report is the program's own
  // first drawing.
  double elapsed_ms = -1;
  while (elapsed_ms < 0) {
    Reply<xcb_generic_event_t> event(xcb_wait_for_event(x), &std::free);
    if (!event) break;
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
      const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
      if (!created->override_redirect) {
        xcb_damage_create(x, xcb_generate_id(x), created->window,
                          XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(x);
      }
    } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
      elapsed_ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
    }
  }
  kill(child, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  xcb_disconnect(x);
  if (elapsed_ms < 0) return Fail("the program drew nothing");
  const double cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  std::printf("%.3f %ld %.3f\n", elapsed_ms, usage.ru_maxrss, cpu_ms);
  return 0;
}
