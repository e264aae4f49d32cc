// Builds each option control, and each page of the options dialog, from its row of the
// option table with its design default; the generated members (option_controls.h) call
// these with their row's index.
#pragma once

#include <cstddef>

#include "platform/classlib/check_box.h"
#include "platform/classlib/color_pick_combo.h"
#include "platform/classlib/edit.h"
#include "platform/classlib/font_button.h"
#include "platform/classlib/hot_key.h"
#include "platform/classlib/item_list_control.h"
#include "platform/classlib/number_edit.h"
#include "platform/classlib/page_control.h"

namespace mainwindow {

// Requires: the index is a row of the table of the right kind.
classlib::TTabSheet MakeSheet(classlib::TPageControl& pages, std::size_t sheet_row);
classlib::TCheckBox MakeCheckBox(std::size_t row);
classlib::TCheckGroupBox MakeCheckGroupBox(std::size_t row);
classlib::TNumberEdit MakeNumberEdit(std::size_t row);
classlib::TEdit MakeEdit(std::size_t row);
classlib::TMemo MakeMemo(std::size_t row);
classlib::TComboBox MakeComboBox(std::size_t row);
classlib::TRadioGroup MakeRadioGroup(std::size_t row);
classlib::THotKey MakeHotKey(std::size_t row);
classlib::TColorPickCombo MakeColorPickCombo(std::size_t row);
classlib::TFontButton MakeFontButton(std::size_t row);

}  // namespace mainwindow
