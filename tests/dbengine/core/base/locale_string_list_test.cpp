/*
 * Exercises a string list that keeps itself sorted without regard to case, from insertion through
 * exact, wildcard and prefix lookup to deletion and the comparison of two lists. Each test fills a
 * list of its own, so no state passes between tests. The Find methods return whether they matched
 * and hand the position back through a reference argument, whose value is also checked after some
 * of the misses.
 */
#include "dbengine/core/base/locale_string_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace dbe {
namespace {

std::vector<std::string> Items(const TLocaleStringList& list) {
  std::vector<std::string> items;
  for (std::int32_t i = 0; i < list.Count(); ++i) items.push_back(list.Strings(i));
  return items;
}

TEST(LocaleStringList, SortedIgnoringCaseWithDuplicatesIgnored) {
  TLocaleStringList list;
  list.AddObject("pear", 1);
  list.AddObject("Apple", 2);
  list.AddObject("banana", 3);
  // "APPLE" equals the stored "Apple" when case is ignored, so nothing is inserted and the index
  // of the kept entry, 0, comes back. The 9 is dropped with it: Objects(0) is still 2 below.
  EXPECT_EQ(list.AddObject("APPLE", 9), 0);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"Apple", "banana", "pear"}));
  EXPECT_EQ(list.Objects(0), 2);
  EXPECT_EQ(list.IndexOf("PEAR"), 2);
  EXPECT_EQ(list.IndexOf("plum"), -1);
}

TEST(LocaleStringList, FindGivesTheInsertionPointWhenAbsent) {
  TLocaleStringList list;
  for (const char* word : {"b", "d", "f"}) list.Add(word);
  std::int32_t index = -1;
  EXPECT_FALSE(list.Find("c", index));
  EXPECT_EQ(index, 1);
  // Past the last word the insertion point is 3, the list's count, so the index of a miss may not
  // be a valid item.
  EXPECT_FALSE(list.Find("z", index));
  EXPECT_EQ(index, 3);
  EXPECT_TRUE(list.Find("D", index));
  EXPECT_EQ(index, 1);
}

TEST(LocaleStringList, AcceptedDuplicatesFindTheFirst) {
  TLocaleStringList list;
  list.SetDuplicates(TDuplicates::kAccept);
  // The sorted list has equal words at 1, 2 and 3, and the middle of its seven entries is 3. A
  // binary search that stopped at its first hit would report 3, so Find has to go on to the left
  // to give 1.
  for (const char* word : {"a", "b", "B", "b", "c", "d", "e"}) list.Add(word);
  EXPECT_EQ(list.Count(), 7);
  std::int32_t index = -1;
  EXPECT_TRUE(list.Find("b", index));
  EXPECT_EQ(index, 1);
}

TEST(LocaleStringList, FindWildcardMatchesEveryTextWithThePrefix) {
  TLocaleStringList list;
  for (const char* word : {"alpha", "clip*", "delta", "zulu"}) list.Add(word);
  for (const char* text : {"clip", "CLIPS", "clipboard", "clip*"}) {
    SCOPED_TRACE(text);
    std::int32_t index = -1;
    EXPECT_TRUE(list.FindWildcard(text, index));
    EXPECT_EQ(index, 1);
  }
  std::int32_t index = -1;
  // "cli" is shorter than the prefix "clip" and "clop" differs from it at the third letter, so
  // neither matches the stored "clip*".
  EXPECT_FALSE(list.FindWildcard("cli", index));
  EXPECT_FALSE(list.FindWildcard("clop", index));
  EXPECT_TRUE(list.FindWildcard("DELTA", index));
  EXPECT_EQ(index, 2);
  // Plain Find takes the "*" literally.
  EXPECT_FALSE(list.Find("clips", index));
}

TEST(LocaleStringList, FindPrefixSearchesFromTheGivenIndex) {
  TLocaleStringList list;
  for (const char* word : {"apple", "apricot", "banana", "bandana"}) list.Add(word);
  std::int32_t index = 0;
  EXPECT_TRUE(list.FindPrefix("BAN", index, 3));
  EXPECT_EQ(index, 2);
  // Starting at 3 passes over "banana" at 2, which matches as well, and gives "bandana".
  index = 3;
  EXPECT_TRUE(list.FindPrefix("ban", index, 3));
  EXPECT_EQ(index, 3);
  index = 0;
  EXPECT_FALSE(list.FindPrefix("bx", index, 2));
  // The miss leaves the index at 4, the list's count.
  EXPECT_EQ(index, 4);
}

TEST(LocaleStringList, DeleteClearAndLocale) {
  TLocaleStringList list(0);
  list.Add("x");
  list.Add("y");
  list.Delete(0);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"y"}));
  list.SetLocale(0x0409);
  EXPECT_EQ(list.GetLocale(), 0x0409u);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(LocaleStringList, CompareItemsAndSameLists) {
  TLocaleStringList a;
  TLocaleStringList b;
  for (const char* word : {"one", "Two"}) a.Add(word);
  for (const char* word : {"ONE", "two"}) b.Add(word);
  // By bytes "Two" would come before "one" (0x54 against 0x6F); -1 shows that the items compare
  // without regard to case.
  EXPECT_EQ(CompareLocaleItems(a, 0, 1), -1);
  EXPECT_EQ(CompareLocaleItems(a, 1, 1), 0);
  EXPECT_TRUE(SameLocaleLists(0, &a, &b));
  // Two null lists count as the same, while a null and a real list differ.
  EXPECT_TRUE(SameLocaleLists(0, nullptr, nullptr));
  EXPECT_FALSE(SameLocaleLists(0, &a, nullptr));
  b.Add("three");
  EXPECT_FALSE(SameLocaleLists(0, &a, &b));
}

}  // namespace
}  // namespace dbe
