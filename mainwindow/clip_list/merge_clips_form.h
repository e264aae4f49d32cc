// TMergeClipsForm ("Merge Clips"): the separator between merged clips (with the recent choices),
// the order, and an editable preview of the merged text; "&Copy" puts the preview on the
// clipboard without making a clip. GUI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/classlib/button.h"
#include "platform/classlib/check_box.h"
#include "platform/classlib/component.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/form.h"
#include "platform/classlib/item_list_control.h"

namespace mainwindow {

class TMergeClipsForm : public classlib::TForm {
 public:
  explicit TMergeClipsForm(classlib::TViewFactory* views,
                           classlib::MessageLoop& loop = classlib::MainLoop());

  // The separator as typed (with \n and \t escapes); its Choices are the recent ones.
  classlib::TEdit EditSeparator{"EditSeparator", "-----\\n"};
  classlib::TLabel LabelNote{"LabelNote"};
  // The merged text; the user may edit it before "&Ok".
  classlib::TEdit RichEditMergePreview{"RichEditMergePreview", ""};
  classlib::TCheckBox CheckBoxCombineReverseOrder{"CheckBoxCombineReverseOrder", false};
  classlib::TButton ButtonCopy{"ButtonCopy"};
  classlib::TButton ButtonCancel{"ButtonCancel"};
  classlib::TButton ButtonOk{"ButtonOk"};

  // The preview is made again after a change of the separator or the order.
  std::function<void()> OnPreviewWanted;
  // "&Copy": the preview's text as plain text on the clipboard.
  std::function<void(const std::string&)> CopyText;

  // Modal; true only when closed by "&Ok", which moves the separator to the top of the
  // choices.
  bool Execute();

  const classlib::TComponents* ContentPart() override { return &components_; }

 private:
  void Close(classlib::TModalResult result);

  classlib::TComponents components_;
};

// The choices with the separator first: taken out of its old place further down, unchanged when
// it already is first.
classlib::TStringLines MoveChoiceToTop(classlib::TStringLines choices, const std::string& choice);

}  // namespace mainwindow
