// What the clip store needs from the main window: its message boxes and status reports, the
// option controls it reads and adjusts, the clocks and the group tree. The main window
// implements it; tests use a recording double, so the clip store runs headless.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/classlib/date_time.h"

namespace clipstore {

class ClipStoreHost {
 public:
  virtual ~ClipStoreHost() = default;

  // A plain modal message box (no caption, OK only).
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void ShowInformationMessage(const std::string& caption, const std::string& text) = 0;
  // The main window's tagged error report; show: beep, red status text, log and the box.
  virtual void ShowStatusMessageError(const std::string& text, bool show) = 0;
  // Ends the process at once with the status; under test it returns.
  virtual void ExitProcess(int status) = 0;
  enum class BoxIcon { kNone, kInformation, kWarning, kQuestion, kError };
  // A box with an OK button.
  virtual void ShowBox(const std::string& text, const std::string& caption, BoxIcon icon) = 0;
  // A Yes/No box captioned "Confirmation Request/Warning.."; true for Yes.
  virtual bool Confirm(const std::string& text, BoxIcon icon) = 0;

  // Option controls of the options dialog, by control name.
  virtual std::int64_t OptionNumber(const std::string& name) const = 0;
  virtual void SetOptionNumber(const std::string& name, std::int64_t value) = 0;
  virtual bool OptionChecked(const std::string& name) const = 0;
  virtual void SetOptionChecked(const std::string& name, bool checked) = 0;

  // The time stamp of a new record and the present moment (the virtual clock under test).
  virtual classlib::TDateTime GetNewRecordDateTime() const = 0;
  virtual classlib::TDateTime GetCurrentDateTime() const = 0;

  // The group tree: an update bracket (no repaint in between) and its enabled state.
  virtual void BeginGroupTreeUpdate() {}
  virtual void EndGroupTreeUpdate() {}
  virtual bool GroupTreeEnabled() const { return true; }
  virtual void SetGroupTreeEnabled(bool) {}
  // The tree's drop-target highlight and the group hotkeys, after the tree changed.
  virtual void ForgetDragTargetNode() {}
  virtual void UpdateHotkeys() {}

  // The clip grid: update bracket, selection, focused row and the delayed filter rebuild.
  virtual void BeginClipGridUpdate() {}
  virtual void EndClipGridUpdate() {}
  virtual int SelectedClipCount() const = 0;
  // Appends the Index of every selected grid row, in selection order.
  virtual void CollectSelectedClipIds(std::deque<std::int32_t>& ids) const = 0;
  virtual void RememberFocusedGridRow() {}
  virtual void ForgetFocusedGridRow() {}
  virtual void SetClearSelectionAfterFilter(bool) {}
  virtual void RequestFilterUpdate(int delay_ms, bool keep_position) = 0;
  // The current group changed: the status bar shows its title.
  virtual void UpdateStatusBar() {}

  // The folder under which clips keep their external image files (the date sub-folders
  // included); files named by a clip row elsewhere are never deleted.
  virtual std::string ExternalImageRoot() const = 0;
};

}  // namespace clipstore
