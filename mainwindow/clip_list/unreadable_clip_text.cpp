/*
 * Builds one status line from an error code, an optional row and field, and the reason given.
 */
#include "mainwindow/clip_list/unreadable_clip_text.h"

namespace mainwindow {

std::string UnreadableClipText(const std::string& code, int row, const std::string& field,
                               const std::string& message) {
  // Row 4 with field "Title" reads "The clip in row 5 of the list (Title) could not be read"; for
  // a negative row the field is left out.
  std::string what = row < 0 ? std::string("The clip list could not be read in full")
                             : "The clip in row " + std::to_string(row + 1) + " of the list" +
                                   (field.empty() ? "" : " (" + field + ")") +
                                   " could not be read";
  return "Error " + code + ": " + what + ": " + message +
         ". The other clips stay usable; repairing the database (Options dialog, "
         "Backup/Maintenance tab) mends it.";
}

}  // namespace mainwindow
