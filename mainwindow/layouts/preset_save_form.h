// TPresetSaveForm ("Save a Preset Configuration View of Docks+Grid Columns"): which parts of
// the window's layout a view preset keeps, and the button that asks for the preset's file and
// saves it. The dialog stays open for further saves until "Done." closes it. GUI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/classlib/button.h"
#include "platform/classlib/check_box.h"
#include "platform/classlib/component.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/form.h"
#include "platform/desktop/file_dialog.h"

namespace mainwindow {

class TPresetSaveForm : public classlib::TForm {
 public:
  explicit TPresetSaveForm(classlib::TViewFactory* views,
                           classlib::MessageLoop& loop = classlib::MainLoop());

  classlib::TMemo MemoInfo;
  classlib::TCheckBox CheckBoxSaveDock{"CheckBoxSaveDock", true};
  classlib::TCheckBox CheckBoxSaveColumns{"CheckBoxSaveColumns", true};
  classlib::TCheckBox CheckBoxSaveTree{"CheckBoxSaveTree", false};
  classlib::TButton ButtonSave{"ButtonSave"};
  classlib::TButton ButtonDone{"ButtonDone"};

  // The desktop's file dialogs (none: the save is cancelled), and what saving the chosen file
  // does (file, dock, grid, group nodes).
  desktop::FileDialogs* ConfigSaveDialog = nullptr;
  std::function<void(const std::string&, bool, bool, bool)> Save;
  // The save dialog's first folder, ending with a delimiter.
  std::string InitialFolder;

  void ButtonSaveClick();

  const classlib::TComponents* ContentPart() override { return &components_; }

 private:
  classlib::TComponents components_;
};

}  // namespace mainwindow
