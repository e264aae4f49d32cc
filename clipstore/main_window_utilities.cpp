// The main window's small utilities over the clip store.
#include "clipstore/main_window_utilities.h"

#include <algorithm>

#include "dbengine/components/table_component.h"
#include "platform/classlib/text_compare.h"
#include "util/kv_byte_size.h"
#include "util/kv_file_ops.h"
#include "util/kv_text.h"

namespace clipstore {
namespace {

// The clip table's fields the details list shows, in its order. The clip's text, blob and a
// few rarely used fields are left out.
constexpr const char* kDetailFields[] = {
    "Index",          "UserKeywords",  "ParentId",         "ParentGroup",  "Application",
    "FullApplicationPath", "WindowTitle", "Title",         "Description",  "ImageIndex",
    "ExcerptText",    "CreationDateTime", "ModificationDateTime", "ViewDateTime",
    "MarkDateTime",   "IsFavorite",    "UserFlag",         "UserRating",   "Protected",
    "Ordering",       "ClipFormatNum", "DataSize",         "FileList",     "FileCount",
    "HashText",       "ClipBlobInfo",  "Formats",          "BlobSize"};

// Stands in for the limit when two thirds of the given size comes to zero or less.
constexpr std::int64_t kExcerptLimitWithoutSize = 999;

}  // namespace

std::string BuildLastClipMenuExcerpt(const std::string& kind, const std::string& text,
                                     const std::string& image_description,
                                     std::int64_t max_excerpt_size) {
  // The image form is never empty because of its brackets, so the empty result below arises only
  // from an empty text.
  std::string excerpt = kind == "image" ? "[ image " + image_description + " ]" : text;
  if (excerpt.empty()) return {};
  // Multiplied before dividing, in whole numbers: 100 gives 66, while 1 gives 0 and so falls back
  // to 999.
  std::int64_t limit = max_excerpt_size * 2 / 3;
  if (limit <= 0) limit = kExcerptLimitWithoutSize;
  // The limit applies to the raw text, before the marks and the prefix are added. With a limit of
  // 66, 70 plain characters become 66 plus "..", and each tab kept then grows from one character
  // to two.
  if (static_cast<std::int64_t>(excerpt.size()) > limit) {
    excerpt.resize(static_cast<std::size_t>(limit));
    excerpt += "..";
  }
  Kvb_ReplaceAll(excerpt, "\r\n", "\\n");
  Kvb_ReplaceAll(excerpt, "\t", "\\t");
  return "  -  " + excerpt;
}

bool AddFavoriteSearch(std::vector<std::string>& favorites, const std::string& search_text) {
  const std::string text = util::TrimSpaceAndControls(search_text);
  if (text.empty()) return false;
  const auto found = std::find_if(favorites.begin(), favorites.end(), [&](const std::string& line) {
    return classlib::AnsiCompareText(line, text) == 0;
  });
  // The second test matters for an empty list, where begin() equals end(): without it the first
  // favourite could never be added. A match already in front keeps its old spelling.
  if (found == favorites.begin() && found != favorites.end()) return false;
  // Erased before the insertion, which would invalidate the iterator. Adding "bar" to "foo", "Bar"
  // gives "bar", "foo", so the newly typed spelling wins.
  if (found != favorites.end()) favorites.erase(found);
  favorites.insert(favorites.begin(), text);
  return true;
}

// The leading empty entry shifts the positions by one: favourite 0 is combo item 1.
std::vector<std::string> FavoriteSearchesComboItems(const std::vector<std::string>& favorites) {
  std::vector<std::string> items{std::string()};
  items.insert(items.end(), favorites.begin(), favorites.end());
  return items;
}

// The folder name is joined on directly, so config_dir must end with a path separator.
std::string DatabaseFileSizeText(const std::string& config_dir, const std::string& file_name) {
  const std::int64_t size = KV_GetFileSize((config_dir + "Database/" + file_name).c_str());
  return size <= 0 ? "N/A" : Kvb_FormatByteSize(static_cast<double>(size), false);
}

DbInfoRows DatabaseDetailsOfCurrentClip(dbc::TLEDRATable& clips) {
  DbInfoRows rows;
  for (const char* name : kDetailFields) {
    rows.emplace_back(name, clips.FieldByName(name).AsString());
  }
  return rows;
}

}  // namespace clipstore
