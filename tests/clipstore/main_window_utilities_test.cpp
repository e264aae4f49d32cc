// The main window's small utilities: the newest clip's menu excerpt, the favourite searches,
// the size text of a database file and the database details of a clip row.
#include "clipstore/main_window_utilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "clip_store_fixture.h"

namespace clipstore {
namespace {

// The limit is two thirds of the size, rounded down: 100 gives 66 characters, and ".." is added
// when something was cut. Sizes 0 and 1 stand for a limit of 999, taken whole and not by two
// thirds. An image shows its description in place of its text, and an empty text gives an empty
// excerpt without the leading dash. CR LF and tab become the visible "\n" and "\t".
TEST(LastClipMenuExcerptTest, Cases) {
  // 200 characters are over the limit of 66 but under 999, so one text serves both the cut and the
  // uncut case.
  const std::string long_text(200, 'x');
  const struct {
    const char* name;
    std::string kind, text, description;
    std::int64_t max_size;
    std::string excerpt;
  } cases[] = {
      {"short text", "text", "hello", "", 100, "  -  hello"},
      {"cut to two thirds", "text", long_text, "", 100, "  -  " + std::string(66, 'x') + ".."},
      {"exactly the limit", "text", std::string(66, 'y'), "", 100,
       "  -  " + std::string(66, 'y')},
      {"size 1 means 999", "text", long_text, "", 1, "  -  " + long_text},
      {"size 0 means 999", "text", std::string(1000, 'z'), "", 0,
       "  -  " + std::string(999, 'z') + ".."},
      {"image", "image", "ignored", "PNG 20x10", 100, "  -  [ image PNG 20x10 ]"},
      {"lines and a tab", "text", "a\r\nb\r\nc\td", "", 100, "  -  a\\nb\\nc\\td"},
      {"a lone LF stays", "text", "a\nb", "", 100, "  -  a\nb"},
      {"empty text", "text", "", "", 100, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(BuildLastClipMenuExcerpt(row.kind, row.text, row.description, row.max_size),
              row.excerpt);
  }
}

// The result tells whether the list changed. A search that already stands first, compared without
// regard to case, leaves the list and its spelling alone. One found further down is moved, not
// added twice. Blanks, tabs and line ends are trimmed before anything else, so a blank search
// changes nothing.
TEST(FavoriteSearchesTest, TheSearchGoesFirstOnce) {
  const struct {
    const char* name;
    std::vector<std::string> before;
    std::string search;
    bool changed;
    std::vector<std::string> after;
  } cases[] = {
      {"already first", {"one", "two", "three"}, "one", false, {"one", "two", "three"}},
      {"first in another case", {"one", "two"}, "ONE", false, {"one", "two"}},
      {"third moves to the top", {"one", "two", "three"}, "three", true,
       {"three", "one", "two"}},
      {"new, trimmed", {"one"}, "  \tfresh \r\n", true, {"fresh", "one"}},
      {"blank", {"one"}, " \t ", false, {"one"}},
      {"into an empty list", {}, "x", true, {"x"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> favorites = row.before;
    EXPECT_EQ(AddFavoriteSearch(favorites, row.search), row.changed);
    EXPECT_EQ(favorites, row.after);
  }
  // The combo box list starts with an empty entry, which is not part of the favourites themselves.
  EXPECT_EQ(FavoriteSearchesComboItems({"a", "b"}), (std::vector<std::string>{"", "a", "b"}));
}

// Sizes below 1024 are shown in bytes and larger ones in kb with two decimals: 1536 / 1024 gives
// "1.50kb".
TEST(DatabaseFileSizeTextTest, MissingAndEmptyFilesAreNA) {
  testing_support::TempDir folder;
  // The folder name keeps its trailing slash because the paths below are made by plain joining.
  const std::string config = folder / "cfg/";
  std::filesystem::create_directories(config + "Database");
  // The stream is a temporary, closed at the end of the statement, so the file has its full size
  // on disk before it is measured.
  std::ofstream(config + "Database/empty.dat");
  std::ofstream(config + "Database/small.dat") << std::string(512, 'a');
  std::ofstream(config + "Database/big.dat") << std::string(1536, 'a');
  EXPECT_EQ(DatabaseFileSizeText(config, "missing.dat"), "N/A");
  EXPECT_EQ(DatabaseFileSizeText(config, "empty.dat"), "N/A");
  EXPECT_EQ(DatabaseFileSizeText(config, "small.dat"), "512b");
  EXPECT_EQ(DatabaseFileSizeText(config, "big.dat"), "1.50kb");
}

class DatabaseDetailsTest : public ClipStoreTest {};

TEST_F(DatabaseDetailsTest, TheListShowsTheCurrentRowsFieldsInOrder) {
  Start();
  AddClip({.title = "shown", .parent = 5, .favorite = true});
  // Nothing is located first, so the details come from the row the table stands on after AddClip.
  const DbInfoRows rows = DatabaseDetailsOfCurrentClip(Store().TableClips);
  ASSERT_EQ(rows.size(), 28u);
  EXPECT_EQ(rows.front().first, "Index");
  EXPECT_EQ(rows.back().first, "BlobSize");
  // Gives a text of its own for a field that is absent, so that a field left out can be told from
  // one listed with an empty value. ClipText and ClipBlob must be left out.
  const auto value = [&](const std::string& name) {
    for (const auto& [field, text] : rows) {
      if (field == name) return text;
    }
    return std::string("(not listed)");
  };
  EXPECT_EQ(value("Title"), "shown");
  EXPECT_EQ(value("ParentId"), "5");
  EXPECT_EQ(value("ClipText"), "(not listed)");
  EXPECT_EQ(value("ClipBlob"), "(not listed)");
}

}  // namespace
}  // namespace clipstore
