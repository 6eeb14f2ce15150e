// press_key KEYCODE: presses and releases the key at that keycode through
// XTest, as a keyboard does, whatever symbol the layout gives it. xdotool
// only presses keys by their symbol.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: press_key KEYCODE\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "press_key: cannot open the display\n");
    return 1;
  }
  int event, error, major, minor;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "press_key: the display has no XTest\n");
    return 1;
  }
  const unsigned keycode = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 0));
  XTestFakeKeyEvent(display, keycode, True, CurrentTime);
  XSync(display, False);
  XTestFakeKeyEvent(display, keycode, False, 50);  // released 50 ms later
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
