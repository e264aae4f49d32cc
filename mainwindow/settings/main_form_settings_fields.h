// The main window's fields that the settings file keeps as user properties of the main
// window's saver and of the quick-note form's saver. TMainForm implements this, handing out
// its own fields, so the settings code reads and writes them without knowing the window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/date_time.h"

namespace mainwindow {

class MainFormSettingsFields {
 public:
  virtual ~MainFormSettingsFields() = default;

  virtual classlib::TDateTime& LastRecycleMoveTimeField() = 0;
  virtual classlib::TDateTime& LastBackupMoveTimeField() = 0;
  virtual classlib::TDateTime& LastClipboardMoveTimeField() = 0;
  virtual classlib::TDateTime& LastClipboardMoveTime2Field() = 0;
  virtual std::string& LastPrinterNameField() = 0;
  virtual std::uint32_t& ClipsAddedTotalField() = 0;
  virtual std::uint32_t& ClipsAddedBytesTotalField() = 0;
  virtual std::uint32_t& ImagesStoredTotalField() = 0;
  virtual std::uint32_t& ImagesStoredBytesTotalField() = 0;
  virtual std::uint32_t& ClipEventsTriggeredTotalField() = 0;
  virtual std::uint32_t& PasteCountTotalField() = 0;
  // The quick-note form's "LastGroupId".
  virtual std::int32_t& LastNoteGroupIdField() = 0;
};

}  // namespace mainwindow
