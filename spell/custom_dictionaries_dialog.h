// TCustomDictionariesDialog, the list of custom dictionaries (and Word custom dictionaries)
// with a check box each saying whether it is used, the session dictionary's row when Ignore
// All or Change All added something, and Edit, Delete and New; a name edited in place renames
// the file. Every change takes effect at once through the spell component; closing undoes
// nothing. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "configuration_dialog_ctrl.h"
#include "platform/classlib/button.h"
#include "platform/classlib/form.h"
#include "platform/classlib/list_box.h"

namespace spell {

class TCustomDictionariesDialog : public classlib::TForm {
 public:
  explicit TCustomDictionariesDialog(classlib::TViewFactory* views,
                                     classlib::MessageLoop& loop = classlib::MainLoop());

  TConfigurationDialogCtrl DialogControl{this};
  // The rows' captions; RowChecked(row) is each row's check box.
  classlib::TListBox CustomDictionaries{"CustomDictionaries"};
  classlib::TButton EditButton{"EditButton"};
  classlib::TButton DeleteButton{"DeleteButton"};
  classlib::TButton NewButton{"NewButton"};
  classlib::TButton HelpButton{"HelpButton"};
  classlib::TButton OK{"OK"};

  // The list and buttons, for a view that lays the dialog out from them.
  const classlib::TComponents* ContentPart() override { return &components_; }

  bool RowChecked(int row) const;
  bool IsSessionRow(int row) const;
  // The user's actions on the rows.
  void SelectRow(int row);
  void CheckRow(int row, bool checked);
  // Whether the row's caption may be edited in place: only a plain name can be renamed.
  bool CanEditCaption(int row) const;
  // The in-place edit ended with the text; a refused rename keeps the row as it was.
  void EditCaption(int row, const std::string& text);

 private:
  struct ListEntry {
    bool was_checked = true;
    bool is_session = false;
    bool is_word = false;
    bool can_rename = false;
    std::string file_name;
  };

  void ConfigurationAvailable();
  void Fill();
  void DeleteClick();
  void NewClick();
  void EditClick();
  bool ValidRow(int row) const { return row >= 0 && row < static_cast<int>(entries_.size()); }

  std::vector<ListEntry> entries_;  // beside the rows
  bool shown_ = false;
  bool populate_pending_ = false;
  classlib::TComponents components_;
};

}  // namespace spell
