// TImportForm ("Import Clips"): text to import as one clip per line, the group that receives
// the clips and the title pattern; a text file dropped on the text box replaces its text.
// GUI thread only.
#pragma once

#include <string>

#include "mainwindow/group_tree/group_picker.h"
#include "platform/classlib/button.h"
#include "platform/classlib/component.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/file_dropper.h"
#include "platform/classlib/form.h"

namespace mainwindow {

class TImportForm : public classlib::TForm {
 public:
  explicit TImportForm(classlib::TViewFactory* views,
                       classlib::MessageLoop& loop = classlib::MainLoop());

  classlib::TLabel LabelInfo{"LabelInfo"};
  TGroupPicker cxImageComboBox{"cxImageComboBox"};
  classlib::TEdit LabeledEditTitlePattern{"LabeledEditTitlePattern", ""};
  classlib::TEdit RichEditImportText{"RichEditImportText", ""};
  classlib::TLabel LabelTip{"LabelTip"};
  classlib::TButton ButtonCancel{"ButtonCancel"};
  classlib::TButton ButtonOk{"ButtonOk"};
  classlib::TFileDropper FileDropper;

  // The caller fills the group picker before; true when closed by "&Ok".
  bool Execute(const std::string& start_text);
  // A file dropped on the text box: its lines, each ended by CR LF, or an empty text when it
  // cannot be read.
  void FileDropperDrop(const std::string& file_name);

  const classlib::TComponents* ContentPart() override { return &components_; }
  classlib::TFileDropper* FileDropperPart() override { return &FileDropper; }

 private:
  void Close(classlib::TModalResult result);

  classlib::TComponents components_;
};

}  // namespace mainwindow
