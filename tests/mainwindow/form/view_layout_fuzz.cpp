/*
 * Reads arbitrary bytes as the layout file of the given kind, writes the result out and reads it
 * again, and demands that both readings are equal. The input itself need not come back, so text
 * that the reader drops is no failure. Dock and grid layouts must also keep within
 * kMaxLayoutEntries.
 */
#include "view_layout_fuzz.h"

#include <string>

#include "mainwindow/layouts/view_layout.h"

namespace mainwindow::testing {

bool FuzzViewLayoutOnce(LayoutFileKind kind, const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  switch (kind) {
    case LayoutFileKind::kDock: {
      const DockLayout layout = ParseDockLayout(text);
      return layout.Panels.size() <= kMaxLayoutEntries &&
             ParseDockLayout(DockLayoutText(layout)) == layout;
    }
    case LayoutFileKind::kGrid: {
      const GridLayout layout = ParseGridLayout(text);
      return layout.Columns.size() <= kMaxLayoutEntries &&
             ParseGridLayout(GridLayoutText(layout)) == layout;
    }
    case LayoutFileKind::kGroupNodes: {
      const std::vector<std::string> lines = ParseGroupNodeLines(text);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // The first two lines lose their leading mark before the digit check, so "*-12" is tested
        // as "-12"; the guard keeps substr in range on an empty line.
        const std::string digits = i < 2 ? line.substr(line.empty() ? 0 : 1) : line;
        if (i < 2 && (line.empty() || line[0] != '*')) return false;
        if (digits.find_first_not_of("-0123456789") != std::string::npos) return false;
      }
      return ParseGroupNodeLines(GroupNodeLinesText(lines)) == lines;
    }
  }
  return false;
}

}  // namespace mainwindow::testing
