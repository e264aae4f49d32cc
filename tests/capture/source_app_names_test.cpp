/*
 * Checks how a program's display names are built from its version strings and file name, which
 * programs are refused as a source, and how a file name is cut from a path. The opened flag
 * decides whether the version strings count at all; when it is false, the file name replaces them.
 * The tests share no state.
 */
#include "capture/source_app_names.h"

#include <gtest/gtest.h>

namespace capture {
namespace {

TEST(SourceAppNames, NiceNameFromTheVersionStrings) {
  struct Case {
    const char* name;
    bool opened;
    SourceAppVersion version;
    std::string nice;
    std::string product;
  };
  // The full form is product, description in parentheses, file in brackets. A description equal to
  // the product is dropped. An empty product is left out of the nice name, while product_name
  // itself falls back to the file name.
  const Case cases[] = {
      {"product, description and file", true, {"Foo Editor Main", "", "", "", "Foo Editor", ""},
       "Foo Editor (Foo Editor Main) [foo.exe]", "Foo Editor"},
      {"no version resource", false, {"ignored", "", "", "", "ignored", ""}, "foo.exe", "foo.exe"},
      {"empty product name", true, {"Tool", "", "", "", "", ""}, "(Tool) [foo.exe]", "foo.exe"},
      {"description equal to the product", true, {"Foo", "", "", "", "Foo", ""},
       "Foo [foo.exe]", "Foo"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const SourceAppNames names = BuildSourceAppNames(row.opened, row.version, "foo.exe");
    EXPECT_EQ(names.nice_name, row.nice);
    EXPECT_EQ(names.version.product_name, row.product);
  }
}

TEST(SourceAppNames, WithoutVersionResourceTheNamesAreTheFileName) {
  const SourceAppNames names = BuildSourceAppNames(false, {}, "gedit");
  EXPECT_EQ(names.version.description, "gedit");
  EXPECT_EQ(names.version.internal_name, "gedit");
  EXPECT_EQ(names.version.product_name, "gedit");
  EXPECT_EQ(names.version.company, "");
  EXPECT_EQ(names.nice_name, "gedit");
}

TEST(SourceAppNames, RefusedProgramsCompareWithLetterCase) {
  EXPECT_TRUE(IsRefusedSourceProgram("quillvane"));
  EXPECT_TRUE(IsRefusedSourceProgram("explorer.exe"));
  EXPECT_TRUE(IsRefusedSourceProgram("Explorer.EXE"));
  // Only certain spellings are refused, so case is not simply ignored.
  EXPECT_FALSE(IsRefusedSourceProgram("EXPLORER.EXE"));
  EXPECT_FALSE(IsRefusedSourceProgram("gedit"));
}

TEST(SourceAppNames, FileNamePartAfterTheLastDelimiter) {
  EXPECT_EQ(SourceFileNamePart("/usr/bin/gedit"), "gedit");
  EXPECT_EQ(SourceFileNamePart("C:\\Tools\\foo.exe"), "foo.exe");
  // A colon also counts as a delimiter; text without one comes back whole.
  EXPECT_EQ(SourceFileNamePart("C:foo.exe"), "foo.exe");
  EXPECT_EQ(SourceFileNamePart("Refused process name with pid = 0.000000 from handle=5"),
            "Refused process name with pid = 0.000000 from handle=5");
}

}  // namespace
}  // namespace capture
