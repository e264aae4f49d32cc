// The address of the page a browser shows, for recording where captured text came from. Two
// ways of asking: a conversation with the browser (topic "WWW_GetWindowInfo"), and the text of
// the address box among a browser window's child windows. The caller picks the way and the
// service name; an empty result means "none". GUI thread; both wait for their answer.
#pragma once

#include <string>

#include "platform/desktop/dde_client.h"
#include "platform/desktop/window_system.h"

// The first field of the browser's answer about its active window: the part before the first
// comma outside double quotes, trimmed, without its enclosing quotes. Empty without an answer.
std::string Kvb_GetBrowserUrlByDde(desktop::DdeClient& dde, const std::string& service);

// The text of the window's child of class "Chrome_OmniboxView", or else of its first child's
// next sibling; at most 1023 characters. Empty for no window or no such child.
std::string Kvb_GetChromeUrl(const desktop::WindowSystem& windows, desktop::WindowHandle window);
