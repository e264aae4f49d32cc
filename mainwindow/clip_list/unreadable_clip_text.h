// The status line's words for a row of the clip list that a damaged database cannot give back:
// which row, the engine's reason, and what mends it.
#pragma once

#include <string>

namespace mainwindow {

// A row of the clip list (counted from 0; -1 when not one row's) and its field ("" for the
// whole record) that could not be read; code tags the reporting site ("EX70").
std::string UnreadableClipText(const std::string& code, int row, const std::string& field,
                               const std::string& message);

}  // namespace mainwindow
