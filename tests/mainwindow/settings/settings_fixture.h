// Stand-ins for the forms that the settings file serves: a main window with the fields and
// controls its saver names, a quick-note form, the options dialog over a capture blob, all
// sharing one storage in a temporary configuration folder.
#pragma once

#include <memory>
#include <string>

#include "capture/clip_blob.h"
#include "mainwindow/settings/main_form_settings_fields.h"
#include "mainwindow/settings/options_form.h"
#include "mainwindow/settings/settings_file.h"
#include "platform/classlib/check_box.h"
#include "platform/classlib/rs_storage.h"
#include "platform/sim/clipboard_format_registry_sim.h"
#include "support/temp_dir.h"

namespace mainwindow::testing {

// A file dialog's remembered folder, the one property the main window's saver reads of it.
class FolderDialogStandIn : public classlib::TComponent {
 public:
  using TComponent::TComponent;
  // An empty optional means that the dialog has no such property, which differs from a folder that
  // is an empty string.
  std::optional<classlib::TPropertyValue> GetPropertyValue(std::string_view path) const override {
    if (path == "InitialDir") return initial_dir;
    return std::nullopt;
  }
  bool SetPropertyValue(std::string_view path, const classlib::TPropertyValue& value) override {
    const std::string* text = std::get_if<std::string>(&value);
    // An unknown path or a value that is not text is refused with false, and the remembered folder
    // stays as it was.
    if (path != "InitialDir" || text == nullptr) return false;
    initial_dir = *text;
    return true;
  }
  std::string initial_dir;
};

class MainFormStandIn : public MainFormSettingsFields {
 public:
  // The members declared below are already built when this body runs, so the list can take their
  // addresses. A control missing from it would not be found by the name its saver uses.
  MainFormStandIn() {
    for (classlib::TComponent* component :
         std::initializer_list<classlib::TComponent*>{&band_box_view, &word_wrap, &on_top, &export_dialog}) {
      components.Add(*component);
    }
  }

  // The accessors hand out references, so what the user property functions read and write is the
  // very field a test inspects.
  classlib::TDateTime& LastRecycleMoveTimeField() override { return last_recycle; }
  classlib::TDateTime& LastBackupMoveTimeField() override { return last_backup; }
  classlib::TDateTime& LastClipboardMoveTimeField() override { return last_clipboard; }
  classlib::TDateTime& LastClipboardMoveTime2Field() override { return last_clipboard2; }
  std::string& LastPrinterNameField() override { return printer; }
  std::uint32_t& ClipsAddedTotalField() override { return clips_added; }
  std::uint32_t& ClipsAddedBytesTotalField() override { return clips_added_bytes; }
  std::uint32_t& ImagesStoredTotalField() override { return images; }
  std::uint32_t& ImagesStoredBytesTotalField() override { return image_bytes; }
  std::uint32_t& ClipEventsTriggeredTotalField() override { return events; }
  std::uint32_t& PasteCountTotalField() override { return pastes; }
  // The field lives in the main window, but its property "LastGroupId" belongs to the quick-note
  // form; this is why the quick-note saver is given main_form as well.
  std::int32_t& LastNoteGroupIdField() override { return note_group; }

  // These starting values end up in the golden file, so changing one means changing that file.
  // Their fractions are exact in binary, and each date differs, so a mix-up between two fields
  // shows.
  classlib::TDateTime last_recycle = 45000.25;
  classlib::TDateTime last_backup = 45001.5;
  classlib::TDateTime last_clipboard = 45002.75;
  classlib::TDateTime last_clipboard2 = 45003.125;
  std::string printer;
  std::uint32_t clips_added = 0;
  std::uint32_t clips_added_bytes = 0;
  std::uint32_t images = 0;
  std::uint32_t image_bytes = 0;
  std::uint32_t events = 0;
  std::uint32_t pastes = 0;
  std::int32_t note_group = -1;

  classlib::TCheckBox band_box_view{"CheckBoxItemBandBoxView", false};
  classlib::TCheckBox word_wrap{"WordWrapToggleItem", true};
  classlib::TCheckBox on_top{"Item_OnTopToggle", false};
  FolderDialogStandIn export_dialog{"SaveDialogExportClips"};
  classlib::TFormPlacement placement{100, 80, 800, 600, classlib::wsNormal};
  classlib::TComponents components;
};

// Everything the settings file holds, over one storage in a temporary folder.
struct SettingsRig {
  // All members, the savers included, exist before this body runs, so the file name is set on a
  // storage they already share. Nothing is loaded here: a test calls Load itself when it wants the
  // file's values.
  explicit SettingsRig(const std::string& config_dir) {
    storage.SetFileName(SettingsFilePath(config_dir));
    quick_note_components.Add(mark_as_favorite);
  }

  // The order of these members matters: each initializer uses members above it, as the blob uses
  // the registry and the dialog uses the storage and the blob. Destruction runs in reverse, so the
  // savers go before what they refer to.
  classlib::TrsStorage storage;
  sim::ClipboardFormatRegistrySim registry;
  capture::KvClipBlob capture_blob{registry};
  MainFormStandIn main_form;
  TOptionsForm options{storage, capture_blob};
  classlib::TCheckBox mark_as_favorite{"CheckBoxMarkQuickAddAsFave", true};
  classlib::TComponents quick_note_components;
  classlib::TFormPlacement quick_note_placement{0, 0, 320, 240, classlib::wsNormal};
  std::unique_ptr<classlib::TrsPropSaver> main_saver =
      MakeMainFormSaver(storage, main_form.components, main_form.placement, main_form);
  std::unique_ptr<classlib::TrsPropSaver> quick_note_saver =
      MakeQuickNoteSaver(storage, quick_note_components, quick_note_placement, main_form);
  // This comes last because it dereferences both saver pointers, which must be filled by then; the
  // options saver belongs to the dialog itself.
  TSettingsSavers savers{storage, *main_saver, options.rsPropSaver1, *quick_note_saver};
};

}  // namespace mainwindow::testing
