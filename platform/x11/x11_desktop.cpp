/*
 * Builds the keyboard, screen and window backends over one shared X connection and hands them out
 * by reference, so those references are valid only while the X11Desktop lives.
 */
#include "x11_desktop.h"

#include "x11_connection.h"
#include "x11_keyboard.h"
#include "x11_screen.h"
#include "x11_window_system.h"

namespace x11 {
namespace {

class NoConversations : public desktop::DdeClient {
 public:
  std::optional<std::string> Request(const std::string&, const std::string&,
                                     const std::string&) override {
    return std::nullopt;
  }
};

}  // namespace

struct X11Desktop::Parts {
  explicit Parts(const std::string& display_name)
      : connection(display_name), keyboard(connection), screen(connection), windows(connection) {}

  // Declared first, so it is opened before the backends constructed from it and closed after they
  // are destroyed.
  Connection connection;
  X11Keyboard keyboard;
  X11Screen screen;
  X11WindowSystem windows;
  NoConversations dde;
};

X11Desktop::X11Desktop(const std::string& display_name)
    : parts_(std::make_unique<Parts>(display_name)) {}

// Defined here because unique_ptr needs the complete Parts to delete it.
X11Desktop::~X11Desktop() = default;

desktop::Keyboard& X11Desktop::keyboard() { return parts_->keyboard; }
desktop::Screen& X11Desktop::screen() { return parts_->screen; }
desktop::WindowSystem& X11Desktop::windows() { return parts_->windows; }
desktop::DdeClient& X11Desktop::dde() { return parts_->dde; }

}  // namespace x11
