// Window and screen helpers of the forms and menus: keeping a form on the visible desktop,
// sizes scaled to the screen's pixel density, the monitor under a point, bringing a form to
// the front, and the Windows-key mark of a stored hot-key. GUI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/desktop/screen.h"
#include "platform/desktop/window_system.h"

// Moves a form that lies wholly beyond the right or bottom end of the desktop (all monitors)
// back inside, then one left of or above the desktop to its left or top edge. A form only
// partly off the desktop stays. formBounds is the form's rectangle; its size is kept.
void Kvb_KeepFormOnDesktop(const desktop::Screen& screen, desktop::Rect& formBounds);

// pixels x (pixels per inch / 96), the factor in single precision, truncated toward zero.
std::int32_t Kvb_ScaleForDpi(const desktop::Screen& screen, std::int32_t pixels);

// Every panel width scaled by Kvb_ScaleForDpi, and the bar's height with scaleHeight.
void Kvb_ScaleStatusBarForDpi(const desktop::Screen& screen, std::int32_t& height,
                              std::vector<std::int32_t>& panelWidths, bool scaleHeight);

// The bounds of the first monitor whose bounds hold the point, edges included; else the
// primary monitor's bounds (an empty rectangle when the screen has no monitor).
desktop::Rect Kvb_GetMonitorRectAt(const desktop::Screen& screen, std::int32_t x, std::int32_t y);

// Asks for the form's window to come to the front unless it is there already; with force in
// any case.
void Kvb_BringFormToFront(desktop::WindowSystem& windows, desktop::WindowHandle form, bool force);

// The program's mark for the Windows key in a stored hot-key value.
inline constexpr std::int32_t kWinKeyHotKeyFlag = 0x10000;

// hotKey with kWinKeyHotKeyFlag set when withWinKey, unchanged otherwise.
std::int32_t Kvb_AddWinKeyModifier(std::int32_t hotKey, bool withWinKey);
