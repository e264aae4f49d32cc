// What a test or a helper asks of another program's window on an X display: the program's
// private window message (an X client message "_QUILLVANE_MESSAGE" carrying the message number
// and its two parameters), the window manager's close request, the window's place, and a PNG
// picture of part of the screen. Each call opens its own connection; throws std::runtime_error
// when the display cannot be opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/desktop/screen.h"
#include "platform/desktop/window_system.h"

namespace x11 {

inline constexpr char kProgramMessageAtom[] = "_QUILLVANE_MESSAGE";

void PostProgramMessage(const std::string& display_name, desktop::WindowHandle window,
                        std::uint32_t msg, std::uint32_t wparam, std::int32_t lparam);
// As the close box does: WM_PROTOCOLS with WM_DELETE_WINDOW.
void RequestWindowClose(const std::string& display_name, desktop::WindowHandle window);
// In root coordinates; nothing for a window that is gone.
std::optional<desktop::Rect> WindowRect(const std::string& display_name,
                                        desktop::WindowHandle window);
// The screen's rectangle (clipped to the screen) as an RGB PNG file; false when it could not be
// read or written.
bool SaveScreenPng(const std::string& display_name, desktop::Rect rect, const std::string& path);

}  // namespace x11
