/*
 * Builds the property savers of the main window and the quick-note form, and runs all savers of
 * the settings against one storage. Each built saver gets a section name, a property list, a
 * placement and two callbacks that pass user properties by name to and from the shared
 * MainFormSettingsFields. Loading fills the storage before any saver reads it; saving lets every
 * saver finish before the storage is written.
 */
#include "settings_file.h"

#include "mainwindow/settings/main_form_user_properties.h"
#include "util/kv_paths.h"

namespace mainwindow {

std::string SettingsFilePath(const std::string& config_dir) {
  return util::JoinPath(config_dir, kSettingsFileName);
}

std::unique_ptr<classlib::TrsPropSaver> MakeMainFormSaver(classlib::TrsStorage& storage,
                                                          const classlib::TComponents& components,
                                                          classlib::TFormPlacement& placement,
                                                          MainFormSettingsFields& fields) {
  auto saver = std::make_unique<classlib::TrsPropSaver>(storage, std::string(kMainFormSection), components,
                                                        MainFormSaverProperties());
  saver->SetPlacement(placement, classlib::ppPosition | classlib::ppSize | classlib::ppState);
  // The callbacks hold the fields by reference: a save sees their values at that moment, not those
  // at construction.
  saver->OnGetUserProperty = [&fields](const std::string& name) { return GetMainFormUserProperty(fields, name); };
  saver->OnSetUserProperty = [&fields](const std::string& name, std::string_view stored) {
    SetMainFormUserProperty(fields, name, stored);
  };
  return saver;
}

std::unique_ptr<classlib::TrsPropSaver> MakeQuickNoteSaver(classlib::TrsStorage& storage,
                                                           const classlib::TComponents& components,
                                                           classlib::TFormPlacement& placement,
                                                           MainFormSettingsFields& fields) {
  auto saver = std::make_unique<classlib::TrsPropSaver>(storage, std::string(kQuickNoteSection), components,
                                                        QuickNoteSaverProperties());
  // Size only: position and window state are not asked for here.
  saver->SetPlacement(placement, classlib::ppSize);
  saver->OnGetUserProperty = [&fields](const std::string& name) { return GetQuickNoteUserProperty(fields, name); };
  saver->OnSetUserProperty = [&fields](const std::string& name, std::string_view stored) {
    SetQuickNoteUserProperty(fields, name, stored);
  };
  return saver;
}

// A formatting saver set after this call has not been loaded by it.
void TSettingsSavers::Load() {
  storage_.Load();
  main_form_.Load();
  options_.Load();
  if (formatting_ != nullptr) formatting_->Load();
  quick_note_.Load();
}

// The storage comes last: if a saver throws, the exception leaves before the file is written.
void TSettingsSavers::Save() {
  main_form_.Save();
  options_.Save();
  if (formatting_ != nullptr) formatting_->Save();
  quick_note_.Save();
  storage_.Save();
}

}  // namespace mainwindow
