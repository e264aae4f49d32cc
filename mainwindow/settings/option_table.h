// The options dialog's content as one table: every option control with its caption, its page,
// its design default and its place in the options saver's property list (the table's order is the
// list's order, so nothing is typed twice), the entries that name controls the dialog does
// not have (phantoms, which store nothing), the user property, and the dialog's pages with
// their places in the page tree. The build generates the dialog's typed members from it
// (option_controls.h); the dialog model builds its saver list, pages and tree from it.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mainwindow {

enum class OptionKind {
  kCheckBox,
  kCheckGroupBox,
  kNumberEdit,
  kEdit,
  kMemo,
  kComboBox,
  kRadioGroup,
  kHotKey,
  kColorPickCombo,
  kFontButton,     // one row, the eight Font.* entries of the list
  kPhantom,        // a list entry whose control the dialog does not have
  kUserProperty,   // a list entry the dialog's user-property handlers serve
};

// OptionRow::flags bits.
inline constexpr std::uint8_t kHidden = 1;
inline constexpr std::uint8_t kDisabled = 2;

inline constexpr std::int64_t kNoMaximum = std::numeric_limits<std::int64_t>::max();
// A number option's bounds unless its row says otherwise: every one is a count, a size, a
// duration or a moment, none negative, and the program reads them as 32-bit values. A stored
// value outside its row's bounds is refused on load and the control keeps its default.
inline constexpr std::int64_t kNumberMaximum = std::numeric_limits<std::int32_t>::max();
// Day and hour counts that are subtracted from now: a century back is still a date the
// engine writes and reads.
inline constexpr std::int64_t kMaxAgeDays = 36500;
inline constexpr std::int64_t kMaxAgeHours = kMaxAgeDays * 24;

struct OptionRow {
  OptionKind kind;
  std::string_view name;
  // The text beside or on the control, with any "&" accelerator; empty where the control has
  // none of its own.
  std::string_view caption = {};
  std::string_view page = {};   // the sheet holding the control
  std::string_view group = {};  // the check group box around it, if any
  // The control whose line it shares, shown after it (a hotkey's Win-key box); empty for none.
  std::string_view beside = {};
  // Check state (0, 1), number, item index, hotkey (16-bit shortcut) or colour.
  std::int64_t value = 0;
  // An edit's text; a phantom's property path.
  std::string_view text = {};
  // A memo's lines or a list control's items.
  std::span<const std::string_view> lines = {};
  // A number edit's bounds.
  std::int64_t min_value = 0;
  std::int64_t max_value = kNumberMaximum;
  std::uint8_t flags = 0;
};

struct OptionSheetRow {
  std::string_view name;
  std::string_view caption;
  // The tree: a root node of its own ("" parent), a child of the named parent node, or none.
  bool in_tree;
  std::string_view tree_parent;
};

// In the options saver's list order.
std::span<const OptionRow> OptionRows();
// In page order.
std::span<const OptionSheetRow> OptionSheetRows();

inline constexpr std::string_view kOptionsSection = "OptionsForm.rsPropSaver1";
inline constexpr std::string_view kMissingNodeSheet = "TabSheetDefaultMissingNodePage";

// The options saver's property list (258 lines) as the table gives it.
std::vector<std::string> OptionsSaverProperties();

}  // namespace mainwindow
