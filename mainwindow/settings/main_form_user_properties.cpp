/*
 * Maps saved property names to fields of the main window through two tables, one for each settings
 * section. A lookup finds the row by name, the row's function returns a typed pointer to the
 * field, and a visitor reads it or decodes stored text into it. The same tables supply some of the
 * names in the saver lists, so a property's name must agree between list and table to be saved and
 * restored. No values are kept here; every read and write goes straight to the caller's fields.
 */
#include "main_form_user_properties.h"

#include <limits>
#include <span>
#include <variant>

#include "platform/classlib/convert_error.h"
#include "platform/classlib/ini_value.h"

namespace mainwindow {
namespace {

using FieldRef = std::variant<classlib::TDateTime*, std::string*, std::uint32_t*, std::int32_t*>;
using FieldOf = FieldRef (*)(MainFormSettingsFields&);

// One row: the name in the settings file and a function that picks the field. The lambdas capture
// nothing, so they convert to plain function pointers and the tables can be constexpr.
struct UserProperty {
  std::string_view name;
  FieldOf field;
};

// The first four rows must stay the move times in this order, because MainFormSaverProperties
// takes them by position.
constexpr UserProperty kMainFormProperties[] = {
    {"LastRecycleMoveTime", [](MainFormSettingsFields& f) -> FieldRef { return &f.LastRecycleMoveTimeField(); }},
    {"LastBackupMoveTime", [](MainFormSettingsFields& f) -> FieldRef { return &f.LastBackupMoveTimeField(); }},
    {"LastClipboardMoveTime", [](MainFormSettingsFields& f) -> FieldRef { return &f.LastClipboardMoveTimeField(); }},
    {"LastClipboardMoveTime2", [](MainFormSettingsFields& f) -> FieldRef { return &f.LastClipboardMoveTime2Field(); }},
    {"LastPrinterName", [](MainFormSettingsFields& f) -> FieldRef { return &f.LastPrinterNameField(); }},
    {"ClipEventsCaptured_AddedTextClip_Persistent",
     [](MainFormSettingsFields& f) -> FieldRef { return &f.ClipsAddedTotalField(); }},
    {"ClipEventsCaptured_AddedTextClipBytes_Persistent",
     [](MainFormSettingsFields& f) -> FieldRef { return &f.ClipsAddedBytesTotalField(); }},
    {"ClipEventsCaptured_AddedImageClip_Persistent",
     [](MainFormSettingsFields& f) -> FieldRef { return &f.ImagesStoredTotalField(); }},
    {"ClipEventsCaptured_AddedImageClipBytes_Persistent",
     [](MainFormSettingsFields& f) -> FieldRef { return &f.ImagesStoredBytesTotalField(); }},
    {"ClipEventsCaptured_zqEvents_Persistent",
     [](MainFormSettingsFields& f) -> FieldRef { return &f.ClipEventsTriggeredTotalField(); }},
    {"PasteEventCount_Persistent", [](MainFormSettingsFields& f) -> FieldRef { return &f.PasteCountTotalField(); }},
};

constexpr UserProperty kQuickNoteProperties[] = {
    {"LastGroupId", [](MainFormSettingsFields& f) -> FieldRef { return &f.LastNoteGroupIdField(); }},
};

// Builds one saver entry, with the name both first and third: "LastGroupId" with default "-1"
// gives LastGroupId,"-1","LastGroupId",EUD. Nothing is escaped, so neither argument may contain a
// quote.
std::string UserPropertyLine(std::string_view name, std::string_view default_value) {
  const std::string text(name);
  return text + ",\"" + std::string(default_value) + "\",\"" + text + "\",EUD";
}

// The match is exact, including case; null means the table has no such property.
const UserProperty* Find(std::span<const UserProperty> table, const std::string& name) {
  for (const UserProperty& property : table) {
    if (property.name == name) return &property;
  }
  return nullptr;
}

// Reads a field into a property value. Both integer kinds widen to 64 bits, so an unsigned count
// above the signed 32-bit range keeps its value.
struct Reader {
  classlib::TPropertyValue operator()(const classlib::TDateTime* date) const { return *date; }
  classlib::TPropertyValue operator()(const std::string* text) const { return *text; }
  classlib::TPropertyValue operator()(const std::uint32_t* count) const { return std::int64_t{*count}; }
  classlib::TPropertyValue operator()(const std::int32_t* number) const { return std::int64_t{*number}; }
};

// Turns the range check's exception into a yes or no, so that a bad stored date is skipped instead
// of ending the load.
bool IsValidDate(double value) {
  try {
    classlib::CheckDateTimeRange(value);
    return true;
  } catch (const classlib::EConvertError&) {
    return false;
  }
}

// Stores a decoded number only if it fits the field: -1 is accepted for a signed field but leaves
// an unsigned one unchanged, as does 4294967296. The value must hold a 64-bit integer when
// present, or std::get throws.
template <typename Integer>
void StoreInteger(Integer* field, const std::optional<classlib::TPropertyValue>& value) {
  if (!value) return;
  const std::int64_t number = std::get<std::int64_t>(*value);
  if (number >= std::numeric_limits<Integer>::min() && number <= std::numeric_limits<Integer>::max()) {
    *field = static_cast<Integer>(number);
  }
}

// Decodes the stored text according to the type of the field it is visited with. A new field type
// in FieldRef needs an overload here and in Reader, or std::visit will not compile.
struct Writer {
  std::string_view stored;

  void operator()(classlib::TDateTime* date) const {
    // The 0.0 asks for a floating-point value, which the std::get calls below rely on; the integer
    // overloads pass a 64-bit zero for the same reason.
    const auto value = classlib::DecodeIniValue(stored, 0.0);
    if (value && IsValidDate(std::get<double>(*value))) *date = std::get<double>(*value);
  }
  void operator()(std::string* text) const {
    if (auto value = classlib::DecodeIniText(stored)) *text = std::move(*value);
  }
  void operator()(std::uint32_t* count) const { StoreInteger(count, classlib::DecodeIniValue(stored, std::int64_t{0})); }
  void operator()(std::int32_t* number) const { StoreInteger(number, classlib::DecodeIniValue(stored, std::int64_t{0})); }
};

// Returns nothing for a name outside the given table, which keeps that apart from a field that is
// merely zero or empty.
std::optional<classlib::TPropertyValue> Get(std::span<const UserProperty> table, MainFormSettingsFields& fields,
                                            const std::string& name) {
  const UserProperty* property = Find(table, name);
  if (property == nullptr) return std::nullopt;
  return std::visit(Reader{}, property->field(fields));
}

// An unknown name is ignored without an error.
void Set(std::span<const UserProperty> table, MainFormSettingsFields& fields, const std::string& name,
         std::string_view stored) {
  if (const UserProperty* property = Find(table, name)) std::visit(Writer{stored}, property->field(fields));
}

}  // namespace

std::vector<std::string> MainFormSaverProperties() {
  std::vector<std::string> properties = {"acSplitterPanel_MainForm.SplitterPos",
                                         "acSplitterPanelRightMain.SplitterPos"};
  // Takes rows 0 to 3 of the table, the four move times; a row inserted before them would change
  // which names are saved.
  for (std::size_t i = 0; i < 4; ++i) properties.push_back(UserPropertyLine(kMainFormProperties[i].name, ""));
  for (const char* control : {"CheckBoxItemBandBoxView.Checked", "WordWrapToggleItem.Checked",
                              "Item_OnTopToggle.Checked"}) {
    properties.emplace_back(control);
  }
  properties.push_back(UserPropertyLine("LastPrinterName", ""));
  properties.emplace_back("SaveDialogExportClips.InitialDir");
  // The counters in the list's order, which is not the table's: the paste count comes fifth.
  for (const char* counter : {"ClipEventsCaptured_AddedTextClip_Persistent",
                              "ClipEventsCaptured_AddedTextClipBytes_Persistent",
                              "ClipEventsCaptured_AddedImageClip_Persistent",
                              "ClipEventsCaptured_AddedImageClipBytes_Persistent", "PasteEventCount_Persistent",
                              "ClipEventsCaptured_zqEvents_Persistent"}) {
    // The counter names above are spelled out again, so renaming a table row means renaming it
    // there too.
    properties.push_back(UserPropertyLine(counter, ""));
  }
  return properties;
}

std::vector<std::string> QuickNoteSaverProperties() {
  // Row 0 is the only quick-note property; the -1 is its default text in the saver entry, not a
  // value written to the field here.
  return {"CheckBoxMarkQuickAddAsFave.Checked", UserPropertyLine(kQuickNoteProperties[0].name, "-1")};
}

std::optional<classlib::TPropertyValue> GetMainFormUserProperty(MainFormSettingsFields& fields,
                                                                const std::string& name) {
  return Get(kMainFormProperties, fields, name);
}

void SetMainFormUserProperty(MainFormSettingsFields& fields, const std::string& name, std::string_view stored) {
  Set(kMainFormProperties, fields, name, stored);
}

std::optional<classlib::TPropertyValue> GetQuickNoteUserProperty(MainFormSettingsFields& fields,
                                                                 const std::string& name) {
  return Get(kQuickNoteProperties, fields, name);
}

void SetQuickNoteUserProperty(MainFormSettingsFields& fields, const std::string& name, std::string_view stored) {
  Set(kQuickNoteProperties, fields, name, stored);
}

}  // namespace mainwindow
