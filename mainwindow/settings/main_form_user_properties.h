// The settings sections of the main window ("MainForm.rsPropSaver1") and of the quick-note
// form ("QuickNoteForm.rsPropSaver1"): their saver property lists and the user properties
// they keep, served from the main window's fields. TMainForm's
// rsPropSaver1GetUserProperty and rsPropSaver1SetUserProperty forward here; a name neither
// knows is neither read nor written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/settings/main_form_settings_fields.h"
#include "platform/classlib/property_value.h"

namespace mainwindow {

inline constexpr std::string_view kMainFormSection = "MainForm.rsPropSaver1";
inline constexpr std::string_view kQuickNoteSection = "QuickNoteForm.rsPropSaver1";

// The main window's 17 entries, in order (two of them name splitter panels the window does
// not have, so they store nothing).
std::vector<std::string> MainFormSaverProperties();
// "CheckBoxMarkQuickAddAsFave.Checked" and the user property "LastGroupId" (default -1).
std::vector<std::string> QuickNoteSaverProperties();

std::optional<classlib::TPropertyValue> GetMainFormUserProperty(MainFormSettingsFields& fields,
                                                                const std::string& name);
// A stored value that does not decode as the field's kind (or, for a date, lies outside the
// date-time range) leaves the field as it is.
void SetMainFormUserProperty(MainFormSettingsFields& fields, const std::string& name,
                             std::string_view stored);

std::optional<classlib::TPropertyValue> GetQuickNoteUserProperty(MainFormSettingsFields& fields,
                                                                 const std::string& name);
void SetQuickNoteUserProperty(MainFormSettingsFields& fields, const std::string& name,
                              std::string_view stored);

}  // namespace mainwindow
