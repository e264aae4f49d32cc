// TEditGroupForm ("Edit Group Properties"): the group row's fields as the group commands of the
// clip store fill and read them back: title, icon, order weight, description, hotkey and the
// virtual folder's condition and sorting. The form has no logic of its own beyond closing with
// its button's result. GUI thread only.
#pragma once

#include "platform/classlib/button.h"
#include "platform/classlib/check_box.h"
#include "platform/classlib/component.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/form.h"
#include "platform/classlib/hot_key.h"
#include "platform/classlib/image_combo_box.h"
#include "platform/classlib/number_edit.h"

namespace mainwindow {

class TEditGroupForm : public classlib::TForm {
 public:
  // The group image list's pictures, as the tree draws them.
  static constexpr int kGroupImageCount = 25;

  explicit TEditGroupForm(classlib::TViewFactory* views,
                          classlib::MessageLoop& loop = classlib::MainLoop());

  classlib::TEdit EditTitle{"EditTitle", ""};
  classlib::TImageComboBox acImagesComboBoxGroupIcons{"acImagesComboBoxGroupIcons"};
  classlib::TNumberEdit acNumberEditOrderWeight{"acNumberEditOrderWeight", 0, 100000, 0};
  classlib::TNumberEdit acNumberEditGroupId{"acNumberEditGroupId", 0};
  classlib::TMemo MemoDescription{"MemoDescription", {}};
  classlib::TCheckBox CheckBoxGroupQpRoot{"CheckBoxGroupQpRoot", false};
  classlib::TCheckBox CheckBoxGroupQpSubmenu{"CheckBoxGroupQpSubmenu", false};
  classlib::THotKey GroupHotKey{"GroupHotKey", 0};
  classlib::TCheckBox CheckBoxIsVirtual{"CheckBoxIsVirtual", false};
  classlib::TMemo MemoSqlFilter{"MemoSqlFilter", {}};
  classlib::TMemo MemoSqlHelp{"MemoSqlHelp", {}};
  classlib::TEdit EditCustomSortSql{"EditCustomSortSql", ""};
  classlib::TButton ButtonCancel{"ButtonCancel"};
  classlib::TButton ButtonOk{"ButtonOk"};

  const classlib::TComponents* ContentPart() override { return &components_; }

 private:
  void CloseWith(classlib::TModalResult result);

  classlib::TComponents components_;
};

}  // namespace mainwindow
