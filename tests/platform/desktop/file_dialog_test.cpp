// The file dialogs' shared rules: a filter's entries and the default extension.
#include "platform/desktop/file_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using desktop::FileFilterEntry;

TEST(FileDialogFilter, EntriesComeInPairsOfDescriptionAndPatterns) {
  // Bars alone separate the parts; the patterns that a description shows in brackets are not read.
  // Blanks around a part are dropped, a semicolon separates patterns, and a description without a
  // partner matches everything.
  const struct {
    const char* name;
    const char* filter;
    std::vector<std::pair<std::string, std::vector<std::string>>> entries;
  } cases[] = {
      {"empty", "", {}},
      {"two entries", "CSV files (*.csv)|*.csv|all files(*.*)|*.*",
       {{"CSV files (*.csv)", {"*.csv"}}, {"all files(*.*)", {"*.*"}}}},
      {"blanks around the bar", "data (*.data) | *.data", {{"data (*.data)", {"*.data"}}}},
      {"several patterns", "Pictures|*.png; *.jpg|All|*", {{"Pictures", {"*.png", "*.jpg"}}, {"All", {"*"}}}},
      {"a description without patterns", "Anything", {{"Anything", {"*"}}}},
      {"a description ending in a blank", "all files (exe,py,perl,etc.) |*.*",
       {{"all files (exe,py,perl,etc.)", {"*.*"}}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // The entries are copied into pairs because those compare and print without further help.
    std::vector<std::pair<std::string, std::vector<std::string>>> parsed;
    for (const FileFilterEntry& entry : desktop::ParseFileFilter(row.filter)) {
      parsed.emplace_back(entry.description, entry.patterns);
    }
    EXPECT_EQ(parsed, row.entries);
  }
}

TEST(FileDialogDefaultExtension, OnlyANameWithoutExtensionGetsIt) {
  // Only a dot in the last path component counts, so the one in /a.d/b does not stop the
  // extension. A dot at the end counts as an extension, a dot that starts the name does not. The
  // default may come with or without its own dot and may have two parts. An empty default, an
  // empty path and a path that ends in a slash leave the path as it is.
  const struct {
    const char* path;
    const char* extension;
    const char* result;
  } cases[] = {
      {"/a/b", "csv", "/a/b.csv"},
      {"/a/b", ".bkp", "/a/b.bkp"},
      {"/a/b.txt", "csv", "/a/b.txt"},
      {"/a/b.", "csv", "/a/b."},
      {"/a.d/b", "preset", "/a.d/b.preset"},
      {"/a/Mine.preset.format", "preset.format", "/a/Mine.preset.format"},
      {"/a/Mine", "preset.format", "/a/Mine.preset.format"},
      {"/a/.hidden", "csv", "/a/.hidden.csv"},
      {"/a/b", "", "/a/b"},
      {"/a/", "csv", "/a/"},
      {"", "csv", ""},
  };
  for (const auto& row : cases) {
    // Both inputs go into the trace because several rows share the same path.
    SCOPED_TRACE(std::string(row.path) + " + " + row.extension);
    EXPECT_EQ(desktop::WithDefaultExtension(row.path, row.extension), row.result);
  }
}

}  // namespace
