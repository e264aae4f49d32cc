/*
 * Checks functions that turn numeric codes into the names used in SQL text and query plans. A code
 * without a name gives an empty string, not an error, so callers can pass any number.
 */
#include "dbengine/core/base/name_tables.h"

#include <gtest/gtest.h>

namespace dbe {
namespace {

TEST(NameTables, PlanTermsAndOutOfRangeValues) {
  EXPECT_EQ(OptimizationLevelName(0), "UN-OPTIMIZED");
  EXPECT_EQ(OptimizationLevelName(2), "OPTIMIZED");
  EXPECT_EQ(OptimizationLevelName(3), "");
  EXPECT_EQ(JoinTypeName(2), "LEFT OUTER JOIN");
  EXPECT_EQ(JoinTypeName(-1), "");
  EXPECT_EQ(SetOperationName(1), "UNION");
  EXPECT_EQ(SetOperationName(6), "EXCEPT ALL");
  // Set operations are numbered from 1, so 0 lies outside the range just as 7 does.
  EXPECT_EQ(SetOperationName(0), "");
  EXPECT_EQ(SetOperationName(7), "");
}

TEST(NameTables, SqlTypeNames) {
  struct Case {
    int type, subtype, size, scale;
    const char* expected;
  };
  const Case cases[] = {
      {1, 0, 31, 0, "VARCHAR(30)"},
      {1, 31, 11, 0, "CHAR(10)"},
      {1, 32, 21, 0, "WIDECHAR(20)"},
      {1, 50, 39, 0, "GUID"},
      {2, 0, 4, 0, "DATE"},
      {3, 22, 0, 0, "MEMO"},
      {3, 26, 0, 0, "GRAPHIC"},
      {3, 0, 0, 0, "BLOB"},
      {4, 0, 2, 0, "BOOLEAN"},
      {5, 0, 2, 0, "SMALLINT"},
      {6, 29, 4, 0, "AUTOINC"},
      {6, 0, 4, 0, "INTEGER"},
      {7, 21, 8, 0, "MONEY"},
      {7, 0, 8, 0, "FLOAT"},
      {8, 0, 34, 4, "DECIMAL(0,4)"},
      {9, 0, 16, 0, "BYTES(16)"},
      {10, 0, 4, 0, "TIME"},
      {11, 0, 8, 0, "TIMESTAMP"},
      {12, 0, 2, 0, "WORD"},
      {15, 0, 100, 0, "VARBYTES(100)"},
      {18, 0, 8, 0, "LARGEINT"},
      {13, 0, 8, 0, ""},
      {0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // For character types the length shown is one less than the size, so 31 gives VARCHAR(30),
    // while BYTES and VARBYTES show the size unchanged. DECIMAL shows its scale but not its size:
    // 34 and 4 give DECIMAL(0,4).
    EXPECT_EQ(SQLTypeName(c.type, c.subtype, c.size, c.scale), c.expected);
  }
}

}  // namespace
}  // namespace dbe
