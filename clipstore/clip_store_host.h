// What the clip store needs from the main window: its message boxes and status reports, the
// option controls it reads and adjusts, the clocks and the group tree. The main window
// implements it; tests use a recording double, so the clip store runs headless.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "clipstore/group_edit_values.h"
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

  // --- Maintenance, backup and restore: dialogs and the main window's records -----------------
  // A line in the status bar.
  virtual void ShowStatusMessage(const std::string&) {}
  // A step of a backup or restore that holds the GUI thread: shown at once.
  virtual void ShowProgressMessage(const std::string& text) { ShowStatusMessage(text); }
  // A line in the operations log.
  virtual void WriteLogLine(const std::string&) {}
  // A Yes/No box with its own caption; true for Yes. Nothing that asks goes ahead unanswered.
  virtual bool AskYesNo(const std::string&, const std::string&, BoxIcon) { return false; }
  // The open dialog for a backup to restore, starting in the folder; nothing when cancelled.
  virtual std::optional<std::string> ChooseBackupFile(const std::string&) { return std::nullopt; }
  // The options dialog's statistics page is rebuilt.
  virtual void UpdateStatisticsText() {}
  // The clip grid's enabled state (off while the tables are away during a restore).
  virtual void SetClipGridEnabled(bool) {}
  // The last-run times of the scheduled maintenance, kept with the main window's settings.
  enum class MaintenanceStep { kRecyclePurge, kOldToRecycle, kNewToOld, kBackup };
  virtual classlib::TDateTime LastRunTime(MaintenanceStep) const { return classlib::TDateTime(0); }
  virtual void SetLastRunTime(MaintenanceStep, classlib::TDateTime) {}
  // Text option controls of the options dialog, by control name.
  virtual std::string OptionText(const std::string&) const { return {}; }

  // --- The group tree's commands and the new groups of the clip view ---------------------------
  virtual void Beep() {}
  // The box that tells a command is not built ("Beta Release Information").
  virtual void ShowNotImplementedMessage() {}
  // The group hotkeys let go, so that the dialog's hotkey control can take any key.
  virtual void UnregisterHotkeys() {}
  // The edit-group dialog, modal: true on OK with the values as the user left them.
  virtual bool EditGroup(GroupEditValues&) { return false; }
  // The clip view's current filter (the quick search joined to the group's condition).
  virtual std::string CurrentClipViewFilter() const { return {}; }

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
