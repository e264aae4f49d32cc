/*
 * Fakes mouse input through XTest on a connection of its own. Each action sends one event and then
 * syncs, so actions take effect in the order of the calls. A click or a drag is made by the caller
 * from Press, MoveTo and Release.
 */
#include "x11_pointer.h"

#include <X11/extensions/XTest.h>

#include <stdexcept>

#include "x11_connection.h"

namespace x11 {

struct X11Pointer::Parts {
  explicit Parts(const std::string& display_name) : connection(display_name) {}
  Connection connection;
};

X11Pointer::X11Pointer(const std::string& display_name)
    : parts_(std::make_unique<Parts>(display_name)) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(parts_->connection.display(), &event_base, &error_base, &major,
                           &minor)) {
    throw std::runtime_error("The X server has no XTest extension: the mouse cannot be moved");
  }
}

// Defined here because unique_ptr needs the complete Parts type to delete it.
X11Pointer::~X11Pointer() = default;

void X11Pointer::MoveTo(int x, int y) {
  Display* display = parts_->connection.display();
  // Screen -1: the screen the pointer is on.
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);
}

void X11Pointer::Press(Button button) {
  Display* display = parts_->connection.display();
  // The enumerators of Button are the X button numbers themselves, so the cast is the whole
  // mapping.
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, CurrentTime);
  XSync(display, False);
}

void X11Pointer::Release(Button button) {
  Display* display = parts_->connection.display();
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
  XSync(display, False);
}

}  // namespace x11
