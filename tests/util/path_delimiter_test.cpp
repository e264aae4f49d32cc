/*
 * Checks that slash and backslash are path delimiters and colon isn't.
 */
#include "util/path_delimiter.h"

#include <gtest/gtest.h>

TEST(PathDelimiter, AcceptsBothSeparatorForms) {
  EXPECT_TRUE(util::IsPathDelimiter('/'));
  EXPECT_TRUE(util::IsPathDelimiter('\\'));
  EXPECT_FALSE(util::IsPathDelimiter(':'));
}
