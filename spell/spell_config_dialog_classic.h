// TSpellCheckConfigDialog, the compact spelling options dialog: up to ten option check boxes,
// the main dictionaries with a check box each (and a row that adds a dictionary folder), the
// custom dictionary that receives added words, the custom dictionaries dialog and a reset to
// the defaults. It keeps no working copies: every click changes the configuration at once and
// OK only closes the dialog. GUI thread only.
#pragma once

#include <array>

#include "configuration_dialog_ctrl.h"
#include "platform/classlib/button.h"
#include "platform/classlib/check_box.h"
#include "platform/classlib/form.h"
#include "platform/classlib/item_list_control.h"
#include "platform/classlib/list_view.h"

namespace spell {

class TSpellCheckConfigDialog : public classlib::TForm {
 public:
  static constexpr int kOptionBoxes = 10;
  // The distance between two option check boxes, by which the form shrinks per unused one.
  static constexpr int kOptionStep = 16;
  static constexpr int kClientHeight = 397;

  explicit TSpellCheckConfigDialog(classlib::TViewFactory* views,
                                   classlib::MessageLoop& loop = classlib::MainLoop());

  TConfigurationDialogCtrl DialogControl{this};

  std::array<classlib::TCheckBox, kOptionBoxes> Options{
      classlib::TCheckBox{"Option1", false}, classlib::TCheckBox{"Option2", false},
      classlib::TCheckBox{"Option3", false}, classlib::TCheckBox{"Option4", false},
      classlib::TCheckBox{"Option5", false}, classlib::TCheckBox{"Option6", false},
      classlib::TCheckBox{"Option7", false}, classlib::TCheckBox{"Option8", false},
      classlib::TCheckBox{"Option9", false}, classlib::TCheckBox{"Option10", false}};
  classlib::TListView MainDictionaries{"MainDictionaries", {{"Name", 0}, {"Filename", 0}}};
  classlib::TLabel CustomLabel{"CustomLabel"};
  classlib::TComboBox CustomCombo{"CustomCombo", {}, -1};
  classlib::TButton DictionariesButton{"DictionariesButton"};
  classlib::TButton ResetButton{"ResetButton"};
  classlib::TButton HelpButton{"HelpButton"};
  classlib::TButton OK{"OK"};

  // The option each check box stands for (its tag); -1 for a box left without one.
  int OptionOf(int box) const { return option_of_[static_cast<std::size_t>(box)]; }
  // Whether the list's last row is the one that adds a dictionary folder.
  bool HasLocateRow() const { return has_locate_row_; }

  const classlib::TComponents* ContentPart() override { return &components_; }

 private:
  void ConfigurationAvailable();
  void FillMainDictionaries();
  void FillCustomCombo();
  // Returns the number of check boxes left without an option.
  int FillOptions();
  void OptionClick(int box);
  void MainDictionaryChecked(int row);
  void ResetClick();

  std::array<int, kOptionBoxes> option_of_{};
  bool has_locate_row_ = false;
  bool filling_ = false;
  classlib::TComponents components_;
};

}  // namespace spell
