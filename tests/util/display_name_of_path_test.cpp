/*
 * Runs KV_DisplayNameOfPath over a table of path, base and mode and compares the name it returns.
 * The rows fix that the base is taken off with or without its closing delimiter and that the name
 * ends at its first dot, not its last.
 */
#include "util/display_name_of_path.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayNameOfPathTest, NamesAFileByItsPathBelowTheBase) {
  struct Case {
    const char* name;
    const char* path;
    const char* base;
    int mode;
    const char* display_name;
  };
  // Trace of the sub-folder row: /cfg/P/v1.2/x.preset below /cfg/P leaves v1.2/x.preset, and the
  // cut at the first dot leaves v1.
  const Case cases[] = {
      {"nested", "/cfg/PresetViews/Work/Small.view.preset", "/cfg/PresetViews", 0, "Work/Small"},
      {"base with delimiter", "/cfg/P/Work/Small.preset", "/cfg/P/", 0, "Work/Small"},
      {"stored backslashes", "C:\\Cfg\\P\\Work\\Small.preset", "C:\\Cfg\\P", 0, "Work\\Small"},
      {"dot in sub-folder", "/cfg/P/v1.2/x.preset", "/cfg/P", 0, "v1"},
      {"mode 1 appends", "/cfg/P/a.preset", "/cfg/P", 1, "a/"},
      {"mode 2 from base", "/cfg/P/Work/a.preset", "/cfg/P", 2, "P/Work/a"},
      {"mode 2 base with delimiter", "/cfg/P/Work/a.preset", "/cfg/P/", 2, "P/Work/a"},
      {"path is the base", "/cfg/P/a.preset", "/cfg/P/a.preset", 0, ""},
      {"no base: last part", "/cfg/P/v1.2/x.y.preset", "", 0, "x"},
      {"no base, no delimiter", "plain.txt", "", 0, "plain"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(KV_DisplayNameOfPath(row.path, row.base, row.mode), row.display_name);
  }
}

}  // namespace
