// TGetFilenameForm ("Filename to Use?"), the dialog that asks for the file name a clip is
// pasted as: a base name and an extension (the extension locked for pictures), placed by the
// mouse pointer inside its monitor. Shown modally; the chosen name is kept even on Cancel.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/component.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/form.h"
#include "platform/desktop/screen.h"

namespace mainwindow {

class TGetFilenameForm : public classlib::TForm {
 public:
  explicit TGetFilenameForm(classlib::TViewFactory* views,
                            classlib::MessageLoop& loop = classlib::MainLoop());

  classlib::TControl LabelInfo{"LabelInfo"};
  classlib::TEdit Edit_Filename_base{"Edit_Filename_base", ""};
  classlib::TEdit Edit_Filename_ext{"Edit_Filename_ext", ""};

  // Fills the edits from the default name, shows the dialog by the pointer and answers true
  // on OK. An empty prompt asks the standard question.
  bool AskForFilename(const std::string& default_file_name, const std::string& prompt,
                      bool lock_extension, std::int32_t pointer_x, std::int32_t pointer_y,
                      const desktop::Rect& monitor);
  // Base + "." + extension, as the edits held when the dialog closed.
  const std::string& ChosenFileName() const { return chosen_; }
  const std::string& DefaultFileName() const { return default_; }

  const classlib::TComponents* ContentPart() override { return &components_; }

 private:
  classlib::TComponents components_;
  std::string default_;
  std::string chosen_;
};

}  // namespace mainwindow
