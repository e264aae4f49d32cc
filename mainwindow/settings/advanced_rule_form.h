// TAdvancedRuleForm, the modal editor of one format rule: the applications and clipboard
// formats it covers, its size window and its action, with a popup of the format names the
// capture has met. It holds no rule of its own: a rule is read into the controls and written
// back from them. The options dialog's rule list opens it. GUI thread only.
#pragma once

#include <string>

#include "capture/blob_rule.h"
#include "platform/classlib/button.h"
#include "platform/classlib/component.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/form.h"
#include "platform/classlib/item_list_control.h"
#include "platform/classlib/menu.h"
#include "platform/classlib/number_edit.h"

namespace capture {
class KvClipBlob;
}

namespace mainwindow {

class TAdvancedRuleForm : public classlib::TForm {
 public:
  // The blob whose table of format names the popup offers (the main window's capture blob)
  // must outlive the form.
  TAdvancedRuleForm(const capture::KvClipBlob& capture_blob, classlib::TViewFactory* views,
                    classlib::MessageLoop& loop = classlib::MainLoop());

  classlib::TEdit EditApplications{"EditApplications", ""};
  classlib::TLabel LabelApplicationsHelp{"LabelApplicationsHelp"};
  classlib::TEdit EditFormats{"EditFormats", ""};
  classlib::TButton ButtonShowFormats{"ButtonShowFormats"};
  classlib::TLabel LabelFormatsHelp{"LabelFormatsHelp"};
  classlib::TNumberEdit NumberEditMinSize{"NumberEditMinSize", 0, 0xFFFFFFFF, 0};
  classlib::TLabel LabelMinSizeHelp{"LabelMinSizeHelp"};
  classlib::TNumberEdit NumberEditMaxSize{"NumberEditMaxSize", 0, 0xFFFFFFFF, 0};
  classlib::TLabel LabelMaxSizeHelp{"LabelMaxSizeHelp"};
  classlib::TComboBox ComboBoxRuleAction{
      "ComboBoxRuleAction",
      {"Store the format", "Reject the format", "Perform default action", "Store format but ignore hash"},
      0};
  classlib::TLabel LabelActionHelp{"LabelActionHelp"};
  classlib::TButton ButtonAccept{"ButtonAccept"};
  classlib::TButton BitBtn1{"BitBtn1"};
  classlib::TButton ButtonHelp{"ButtonHelp"};
  classlib::TMenu PopupMenuFormats{"PopupMenuFormats", ""};

  void ResetForNewRule();
  void LoadRule(const capture::BlobRule& rule);
  // The controls into the rule (format names resolved through the blob); its enabled flag
  // stays.
  void StoreRule(const capture::KvClipBlob& blob, capture::BlobRule& rule) const;

  // Rebuilds the popup from the capture blob's known format names; the view pops it up.
  void ButtonShowFormatsClick();
  // Appends the chosen item's name to the format list.
  void formatItemClick(const classlib::TMenuItem& sender);

  const classlib::TComponents* ContentPart() override { return &components_; }

 private:
  const capture::KvClipBlob& capture_blob_;
  classlib::TComponents components_;
};

}  // namespace mainwindow
