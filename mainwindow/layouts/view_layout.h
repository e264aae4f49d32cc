// The main window's arrangement as a view preset keeps it: the docking panels, the clip grid's
// view (columns, sorting, grouping, filter, summary) and the group tree's open nodes, each with
// the text form of its preset companion file. Readers take what they can from a damaged file
// and never fail; writers give the exact bytes the readers take back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/db_grid.h"
#include "platform/classlib/docking_manager.h"

namespace mainwindow {

// One docking panel: where it sits, whether it shows and its size across its side.
using DockPanelState = classlib::TDockPanelState;

struct DockLayout {
  std::vector<DockPanelState> Panels;
  bool operator==(const DockLayout&) const = default;
};

struct GridColumnState {
  std::string FieldName;
  bool Visible = true;
  std::int32_t Width = 0;  // pixels; 0: the grid shares the width
  bool operator==(const GridColumnState&) const = default;
};

// The clip grid's layout: its columns (their order is the order of Columns) and how the view
// shows its rows.
struct GridLayout {
  std::vector<GridColumnState> Columns;
  classlib::TGridViewSettings View;
  bool operator==(const GridLayout&) const = default;
};

// The first line of each text form: what the file is and the form's version.
inline constexpr char kDockLayoutTag[] = "QVN-DOCK-LAYOUT 1";
inline constexpr char kGridLayoutTag[] = "QVN-GRID-LAYOUT 1";
// A companion file is read up to this size; anything further is left unread.
inline constexpr std::size_t kMaxLayoutFileBytes = 1 << 20;
// More entries than any window has are ignored.
inline constexpr std::size_t kMaxLayoutEntries = 256;

// The text forms, CR LF line ends.
std::string DockLayoutText(const DockLayout& layout);
std::string GridLayoutText(const GridLayout& layout);
// A text without the tag line (another program's file, another version) gives nothing;
// unreadable lines are skipped.
DockLayout ParseDockLayout(const std::string& text);
GridLayout ParseGridLayout(const std::string& text);

// The group-node lines: "*" + the current group's Index, "*" + the current clip's Index (either
// may be a bare "*"), then one expanded group's Index a line. Lines that are not of that form
// are dropped (a bad first or second line becomes a bare "*"), so the restore never sees text
// where it expects a number.
std::vector<std::string> ParseGroupNodeLines(const std::string& text);
std::string GroupNodeLinesText(const std::vector<std::string>& lines);

}  // namespace mainwindow
