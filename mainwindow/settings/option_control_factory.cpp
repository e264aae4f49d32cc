/*
 * Builds the option dialog's controls from rows of the option table, so names and starting values
 * come from one place. The value column is read according to the control: a checked state, a
 * number, an item index, a shortcut or a color.
 */
#include "option_control_factory.h"

#include "mainwindow/settings/option_table.h"

namespace mainwindow {
namespace {

// The index is used as it comes, so callers must pass the number of an existing row.
const OptionRow& Row(std::size_t row) { return OptionRows()[row]; }

std::string NameOf(std::size_t row) { return std::string(Row(row).name); }

// Copies the row's lines into strings the control can own.
classlib::TStringLines LinesOf(std::size_t row) {
  return classlib::TStringLines(Row(row).lines.begin(), Row(row).lines.end());
}

}  // namespace

classlib::TTabSheet MakeSheet(classlib::TPageControl& pages, std::size_t sheet_row) {
  // This index counts in the sheet table, not in the option rows the other functions use.
  const OptionSheetRow& sheet = OptionSheetRows()[sheet_row];
  return classlib::TTabSheet(std::string(sheet.name), std::string(sheet.caption), pages);
}

classlib::TCheckBox MakeCheckBox(std::size_t row) {
  // Any nonzero value means checked.
  return classlib::TCheckBox(NameOf(row), Row(row).value != 0);
}

classlib::TCheckGroupBox MakeCheckGroupBox(std::size_t row) {
  return classlib::TCheckGroupBox(NameOf(row), Row(row).value != 0);
}

classlib::TNumberEdit MakeNumberEdit(std::size_t row) {
  // The maximum goes before the minimum in this constructor.
  return classlib::TNumberEdit(NameOf(row), Row(row).value, Row(row).max_value,
                               Row(row).min_value);
}

classlib::TEdit MakeEdit(std::size_t row) { return classlib::TEdit(NameOf(row), std::string(Row(row).text)); }

classlib::TMemo MakeMemo(std::size_t row) { return classlib::TMemo(NameOf(row), LinesOf(row)); }

classlib::TComboBox MakeComboBox(std::size_t row) {
  // For a combo box or radio group the value is the index of the selected line, counted from 0.
  return classlib::TComboBox(NameOf(row), LinesOf(row), static_cast<int>(Row(row).value));
}

classlib::TRadioGroup MakeRadioGroup(std::size_t row) {
  return classlib::TRadioGroup(NameOf(row), LinesOf(row), static_cast<int>(Row(row).value));
}

classlib::THotKey MakeHotKey(std::size_t row) {
  return classlib::THotKey(NameOf(row), static_cast<classlib::TShortCut>(Row(row).value));
}

classlib::TColorPickCombo MakeColorPickCombo(std::size_t row) {
  return classlib::TColorPickCombo(NameOf(row), static_cast<TColor>(Row(row).value));
}

// Every font button starts with the dialog's font.
classlib::TFontButton MakeFontButton(std::size_t row) { return classlib::TFontButton(NameOf(row), TFont{}); }

}  // namespace mainwindow
