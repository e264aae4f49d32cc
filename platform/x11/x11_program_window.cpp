/*
 * Acts on another program's window, or on the screen's picture, from outside that program. The
 * functions share no state: each opens a connection by display name and works through it alone.
 * The two that send something build on SendClientMessage; WindowRect and SaveScreenPng only read
 * from the server and report failure in their result.
 */
#include "platform/x11/x11_program_window.h"

#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/x11/x11_connection.h"

namespace x11 {
namespace {

// With an empty event mask and no propagation, the server hands the event to the client that
// created the window, whatever events that client selected. Success means only that the server has
// dealt with the request, not that the program has acted on it.
void SendClientMessage(const Connection& connection, Window window, Atom type, long data0,
                       long data1, long data2) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  // Format 32 sends the low 32 bits of each long. A wparam with its top bit set can therefore
  // reach the receiver as a negative long and has to be cast back to 32 bits there.
  event.xclient.format = 32;
  event.xclient.data.l[0] = data0;
  event.xclient.data.l[1] = data1;
  event.xclient.data.l[2] = data2;
  event.xclient.data.l[3] = CurrentTime;
  XSendEvent(connection.display(), window, False, NoEventMask, &event);
  XSync(connection.display(), False);
}

// XDestroyImage is a macro.
struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void PostProgramMessage(const std::string& display_name, desktop::WindowHandle window,
                        std::uint32_t msg, std::uint32_t wparam, std::int32_t lparam) {
  Connection connection(display_name);
  SendClientMessage(connection, static_cast<Window>(window), connection.Intern(kProgramMessageAtom),
                    static_cast<long>(msg), static_cast<long>(wparam), lparam);
}

void RequestWindowClose(const std::string& display_name, desktop::WindowHandle window) {
  Connection connection(display_name);
  // This is a request: the program decides what to do about it, and the window may still be open
  // when the call returns.
  SendClientMessage(connection, static_cast<Window>(window), connection.Intern("WM_PROTOCOLS"),
                    static_cast<long>(connection.Intern("WM_DELETE_WINDOW")), 0, 0);
}

std::optional<desktop::Rect> WindowRect(const std::string& display_name,
                                        desktop::WindowHandle window) {
  Connection connection(display_name);
  // The window belongs to another program and can vanish at any time. Without the trap, the
  // BadWindow error would reach Xlib's default handler, which ends the process.
  ErrorTrap trap(connection.display());
  XWindowAttributes attributes{};
  const Status status =
      XGetWindowAttributes(connection.display(), static_cast<Window>(window), &attributes);
  int x = 0;
  int y = 0;
  // The position in the attributes is relative to the parent, which may be a window manager's
  // frame. Translating the window's own corner (0, 0) to the root gives its place on the screen. A
  // window 200 wide at x = 100 yields left 100 and right 300.
  Window child = 0;
  XTranslateCoordinates(connection.display(), static_cast<Window>(window), connection.root(), 0, 0,
                        &x, &y, &child);
  if (trap.Failed() || status == 0) return std::nullopt;
  return desktop::Rect{x, y, x + attributes.width, y + attributes.height};
}

bool SaveScreenPng(const std::string& display_name, desktop::Rect rect, const std::string& path) {
  Connection connection(display_name);
  Display* display = connection.display();
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  const int screen_height = DisplayHeight(display, DefaultScreen(display));
  // XGetImage fails with an X error when the area reaches past the root window, so the clipping
  // must come first. On a screen 1920 wide, 1900 to 2000 becomes 1900 to 1920; a rectangle wholly
  // outside ends up with no width or height and is refused.
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, screen_width);
  rect.bottom = std::min(rect.bottom, screen_height);
  if (rect.Width() <= 0 || rect.Height() <= 0) return false;
  std::unique_ptr<XImage, ImageDestroyer> image(
      XGetImage(display, connection.root(), rect.left, rect.top,
                static_cast<unsigned>(rect.Width()), static_cast<unsigned>(rect.Height()),
                AllPlanes, ZPixmap));
  if (!image) return false;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // libpng reports a later error by jumping back to this setjmp, which then returns non-zero and
  // leads to the same clean-up. The test of info comes first because png may be null, and
  // png_jmpbuf must not be used on it then.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  const int width = rect.Width();
  const int height = rect.Height();
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Plain pointers in the per-pixel loop: a sanitized unoptimised build pays for every accessor
  // call, and a screen holds a million pixels.
  XImage* const pixels = image.get();
  // One row of three bytes a pixel, used again for each line: 1920 pixels take 5760 bytes.
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    png_byte* out = row.data();
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(pixels, x, y);
      *out++ = static_cast<png_byte>((pixel & pixels->red_mask) >> 16);
      *out++ = static_cast<png_byte>((pixel & pixels->green_mask) >> 8);
      *out++ = static_cast<png_byte>(pixel & pixels->blue_mask);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace x11
