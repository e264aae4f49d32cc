/*
 * Covers small helpers for system facts and messages: ending a folder with a delimiter, platform
 * answers, the text for the last error, and sizes in bytes as short text.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/os/last_error.h"
#include "util/kv_byte_size.h"
#include "util/kv_error_text.h"
#include "util/kv_system.h"
#include "util/kv_trailing_delimiter.h"

namespace {

// Either delimiter at the end is enough, and a missing one is added as '/', even to a path with
// backslashes. An empty text stays empty, since adding '/' would turn it into the root.
TEST(KvAddTrailingBackslash, Cases) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", ""},
      {"/home/u", "/home/u/"},
      {"/home/u/", "/home/u/"},
      {"C:\\dir\\", "C:\\dir\\"},
      {"C:\\dir", "C:\\dir/"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    std::string text = row.text;
    KV_AddTrailingBackslash(text);
    EXPECT_EQ(text, row.expected);
  }
}

// The version question is answered with true here, and a registry value reads as an empty string.
TEST(KvSystem, PlatformAnswers) {
  EXPECT_TRUE(KV_OSIsVistaOrLater());
  EXPECT_EQ(KV_ReadRegistryStringHKLM("SOFTWARE\\Quillvane", "Version"), "");
}

TEST(KvGetLastErrorText, EmptyForNoError) {
  os::SetLastErrorCode(0);
  EXPECT_EQ(KV_GetLastErrorText("CreateFile"), "");
}

TEST(KvGetLastErrorText, NamesOperationCodeAndMessage) {
  // The function takes no code but reads the last error, so nothing that might change it may come
  // between this line and the call.
  os::SetLastErrorCode(ENOENT);
  const std::string text = KV_GetLastErrorText("CreateFile");
  EXPECT_EQ(text, "CreateFile failed with error " + std::to_string(ENOENT) + ": " +
                      os::ErrorMessage(ENOENT) + "\r\n");
  EXPECT_GT(os::ErrorMessage(ENOENT).size(), 0u);
}

// The unit is chosen from the byte count before rounding, so 1048575, one byte short of a
// megabyte, prints as "1024.00kb". Plain bytes have no decimals, larger units have two: 1536 /
// 1024 gives "1.50kb". A negative count gives ">2gb", and the parentheses bring a leading blank.
TEST(KvFormatByteSize, Steps) {
  const struct {
    double bytes;
    bool parenthesize;
    const char* expected;
  } cases[] = {
      {0, false, "0b"},
      {1023, false, "1023b"},
      {1023, true, " (1023b)"},
      {1024, false, "1.00kb"},
      {1536, true, " (1.50kb)"},
      {1048575, false, "1024.00kb"},
      {1048576, false, "1.00mb"},
      {1073741824, false, "1.00gb"},
      {5.5 * 1073741824, false, "5.50gb"},
      {-1, false, ">2gb"},
      {-1, true, " (>2gb)"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(KV_FormatByteSize(row.bytes, row.parenthesize), row.expected);
    EXPECT_EQ(Kvb_FormatByteSize(row.bytes, row.parenthesize), row.expected);
  }
}

// 1e300 bytes would need about 291 digits in gigabytes. The text must stay short and still end in
// its unit.
TEST(KvFormatByteSize, HugeValueStaysBounded) {
  const std::string text = KV_FormatByteSize(1e300, false);
  EXPECT_LT(text.size(), 70u);
  EXPECT_EQ(text.substr(text.size() - 2), "gb");
}

}  // namespace
