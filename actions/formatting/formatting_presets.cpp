// TFormattingForm's presets: every saved control under its property path in the section
// "FormattingForm.rsPropSaver1", and the tool arguments once more in "MyCustomToolArgs".
#include <system_error>

#include "actions/formatting/formatting_form.h"
#include "actions/formatting/formatting_preset_keys.h"
#include "platform/classlib/ini_value.h"
#include "platform/classlib/rs_prop_saver.h"
#include "platform/classlib/rs_storage.h"
#include "platform/desktop/message_box.h"
#include "util/kv_text.h"

namespace formatting {
namespace {

// Saving through a dialog that appends its default extension may double it.
std::string WithSingleExtension(std::string path) {
  Kvb_ReplaceAll(path, ".preset.format.preset.format", ".preset.format");
  return path;
}

// The saver's list: every property path, then the user property that keeps the arguments.
std::vector<std::string> PresetSaverList() {
  std::vector<std::string> list;
  for (const char* key : kPresetPropertyKeys) list.emplace_back(key);
  list.emplace_back(std::string(kToolArgsUserProperty) + ",\"\",\"" + kToolArgsUserProperty + "\",EUD");
  return list;
}

}  // namespace

std::unique_ptr<classlib::TrsPropSaver> TFormattingForm::MakePropSaver(classlib::TrsStorage& storage) {
  auto saver = std::make_unique<classlib::TrsPropSaver>(storage, kPresetSection, components_, PresetSaverList());
  saver->OnGetUserProperty = [this](const std::string&) -> std::optional<classlib::TPropertyValue> {
    return classlib::TPropertyValue(std::string("(") + LabeledEditToolArgs.Text() + ")");
  };
  saver->OnSetUserProperty = [this](const std::string&, std::string_view stored) {
    // A missing key gives the empty default: the arguments read from their own key stay.
    const std::optional<std::string> args = classlib::DecodeIniText(stored);
    if (args && args->size() >= 2) LabeledEditToolArgs.SetText(args->substr(1, args->size() - 2));
  };
  return saver;
}

void TFormattingForm::LoadThrough(classlib::TrsPropSaver& saver) {
  const LoadingScope loading(loading_);
  saver.Load();
}

void TFormattingForm::SavePreset(const std::string& path) {
  classlib::TrsStorage storage;
  storage.SetFileName(path);
  MakePropSaver(storage)->Save();
  storage.Save();
}

void TFormattingForm::LoadPreset(const std::string& path) {
  const LoadingScope loading(loading_);
  FormatterHotKey.SetHotKey(0);
  LabeledEditToolPath.SetText("");
  acCheckGroupBoxRunTool.SetChecked(false);
  ComboBoxToolio_Input.SetItemIndex(0);
  ComboBoxToolio_Output.SetItemIndex(0);
  FindEdit2.SetText("");
  FindEdit3.SetText("");
  FindEdit4.SetText("");
  classlib::TrsStorage storage;
  storage.SetFileName(path);
  storage.Load();
  LoadThrough(*MakePropSaver(storage));
}

void TFormattingForm::SaveSettingsItemClick() {
  desktop::FileDialogRequest request;
  request.kind = desktop::FileDialogKind::kSave;
  request.title = "Save Format Presets File As..";
  request.filter = "Formatting Preset Files (*.preset.format)|*.preset.format";
  request.default_ext = "preset.format";
  request.initial_dir = MakeConfigPath("PresetFormats");
  const std::optional<std::string> chosen = host_.ChooseFile(request);
  if (!chosen) return;
  try {
    SavePreset(WithSingleExtension(*chosen));
  } catch (const std::system_error& error) {
    desktop::ShowMessageBox("ERROR: Could not save preset file: " + *chosen + "\r\n" + error.what(), "Quillvane",
                            desktop::MessageBoxButtons::kOk);
    return;
  }
  host_.BuildFormattingPresetMenus();
}

}  // namespace formatting
