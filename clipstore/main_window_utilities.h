// Small main-window operations that sit with the clip store: the newest clip's one-line menu
// excerpt, the favourite searches list, the size text of a database file and the database
// details of the current clip row.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dbc {
class TLEDRATable;
}

namespace clipstore {

// The caption of the newest clip in the tray and quick-paste menus: "  -  " + its text (or
// "[ image " + description + " ]"), cut to two thirds of the excerpt size (999 when that is 0)
// with "..", line breaks and tabs shown as \n and \t. Empty for an empty text.
std::string BuildLastClipMenuExcerpt(const std::string& kind, const std::string& text,
                                     const std::string& image_description,
                                     std::int64_t max_excerpt_size);

// Puts the trimmed search text first in the favourites, moving it when it is there already
// (found without regard to case). False when nothing changed.
bool AddFavoriteSearch(std::vector<std::string>& favorites, const std::string& search_text);

// The favourites combo's entries: an empty one, then one per favourite.
std::vector<std::string> FavoriteSearchesComboItems(const std::vector<std::string>& favorites);

// "N/A" for a missing or empty file of the database folder, else its size text.
std::string DatabaseFileSizeText(const std::string& config_dir, const std::string& file_name);

// The rows of the database-details list for the current clip row: field name and value text,
// in the list's order. A missing field raises the class library's field error.
using DbInfoRows = std::vector<std::pair<std::string, std::string>>;
DbInfoRows DatabaseDetailsOfCurrentClip(dbc::TLEDRATable& clips);

}  // namespace clipstore
