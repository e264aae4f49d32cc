// The settings file "Quillvane.ini" in the configuration folder, and how the forms' property
// savers go through it: loading reads the file anew and then loads the main window's, the
// options dialog's, the formatting dialog's and the quick-note form's savers in that order;
// saving saves them in the same order and then writes the file once, whole. The main
// window's savers are built here over its fields (main_form_settings_fields.h).
#pragma once

#include <memory>
#include <string>

#include "mainwindow/settings/main_form_settings_fields.h"
#include "platform/classlib/rs_prop_saver.h"

namespace mainwindow {

inline constexpr char kSettingsFileName[] = "Quillvane.ini";

// Where the settings storage points (TMainForm::SetIniFileLocation).
std::string SettingsFilePath(const std::string& config_dir);

// The main window's saver: its placement, size and state and its 17 entries; the user
// properties come from the fields. Everything passed must outlive the saver.
std::unique_ptr<classlib::TrsPropSaver> MakeMainFormSaver(classlib::TrsStorage& storage,
                                                          const classlib::TComponents& components,
                                                          classlib::TFormPlacement& placement,
                                                          MainFormSettingsFields& fields);
// The quick-note form's saver: its size, "CheckBoxMarkQuickAddAsFave.Checked" and
// "LastGroupId" from the main window's LastNoteGroupId.
std::unique_ptr<classlib::TrsPropSaver> MakeQuickNoteSaver(classlib::TrsStorage& storage,
                                                           const classlib::TComponents& components,
                                                           classlib::TFormPlacement& placement,
                                                           MainFormSettingsFields& fields);

// The savers of the settings file in their order. The formatting dialog's saver joins when
// that dialog exists. The savers and the storage must outlive this.
class TSettingsSavers {
 public:
  TSettingsSavers(classlib::TrsStorage& storage, classlib::TrsPropSaver& main_form,
                  classlib::TrsPropSaver& options, classlib::TrsPropSaver& quick_note)
      : storage_(storage), main_form_(main_form), options_(options), quick_note_(quick_note) {}

  void SetFormattingSaver(classlib::TrsPropSaver* formatting) { formatting_ = formatting; }

  // Reads the file and loads every saver from it.
  void Load();
  // Saves every saver and writes the file whole; throws std::system_error when it cannot be
  // written, leaving the old file as it was.
  void Save();

 private:
  classlib::TrsStorage& storage_;
  classlib::TrsPropSaver& main_form_;
  classlib::TrsPropSaver& options_;
  classlib::TrsPropSaver& quick_note_;
  classlib::TrsPropSaver* formatting_ = nullptr;
};

}  // namespace mainwindow
