/*
 * Keeps the viewer's bytes and, apart from that, lays out any byte string as dump text: replacing
 * the bytes only refreshes the view.
 */
#include "platform/classlib/hex_editor.h"

#include <algorithm>
#include <cstdio>

namespace classlib {

void THexEditor::LoadFromBytes(std::string bytes) {
  bytes_ = std::move(bytes);
  if (view_) view_->Refresh();
}

std::vector<std::string> HexDumpLines(const std::string& bytes, std::size_t bytes_per_row) {
  // With a width of 0 the row loop would never advance.
  bytes_per_row = std::max<std::size_t>(bytes_per_row, 1);
  std::vector<std::string> lines;
  for (std::size_t row = 0; row < bytes.size(); row += bytes_per_row) {
    char offset[24];
    std::snprintf(offset, sizeof offset, "%08zX ", row);
    std::string hex = offset;
    std::string chars;
    for (std::size_t i = row; i < row + bytes_per_row; ++i) {
      if (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        char cell[4];
        std::snprintf(cell, sizeof cell, " %02X", byte);
        hex += cell;
        chars += byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.';
      } else {
        // As wide as one " XX" cell, so the character column of a short last row stays aligned.
        hex += "   ";
      }
    }
    lines.push_back(hex + "  " + chars);
  }
  return lines;
}

}  // namespace classlib
