/*
 * Works out a dialog's position from the pointer, then passes it through KeepInsideMonitor. Only
 * Left and Top change.
 */
#include "mainwindow/form/small_dialog_placement.h"

namespace mainwindow {
namespace {

constexpr std::int32_t kPointerOffset = 25;
constexpr std::int32_t kNoteLeftOfPointer = 70;
constexpr std::int32_t kNoteAbovePointer = 77;

}  // namespace

void KeepInsideMonitor(classlib::TFormPlacement& form, const desktop::Rect& monitor) {
  if (form.Left < monitor.left) form.Left = monitor.left + kMonitorMargin;
  if (form.Top < monitor.top) form.Top = monitor.top + kMonitorMargin;
  // Checked after the left edge, so the right one wins for a form too wide to fit: 900 wide on a
  // monitor from 0 to 800, it ends at -140.
  if (form.Left + form.Width > monitor.right) form.Left = monitor.right - form.Width - kMonitorMargin;
  if (form.Top + form.Height > monitor.bottom) form.Top = monitor.bottom - form.Height - kMonitorMargin;
}

void PlaceBottomRightNearPointer(classlib::TFormPlacement& form, std::int32_t pointer_x,
                                 std::int32_t pointer_y, const desktop::Rect& monitor) {
  // A pointer at 500 and a width of 300 give a left of 225 and a right edge at 525.
  form.Left = pointer_x - form.Width + kPointerOffset;
  form.Top = pointer_y - form.Height + kPointerOffset;
  KeepInsideMonitor(form, monitor);
}

void PlaceNoteNearPointer(classlib::TFormPlacement& form, std::int32_t pointer_x,
                          std::int32_t pointer_y, const desktop::Rect& monitor) {
  form.Left = pointer_x - kNoteLeftOfPointer;
  form.Top = pointer_y - kNoteAbovePointer;
  KeepInsideMonitor(form, monitor);
}

}  // namespace mainwindow
