// The spelling utilities: hash and table sizes, edit distance, macros, listeners, code pages.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "spell/code_page_text.h"
#include "spell/edit_distance.h"
#include "spell/event_list.h"
#include "spell/hash_table_math.h"
#include "spell/macros.h"
#include "support/scoped_environment.h"

namespace spell {
namespace {

// The hash computed again from its definition with 64-bit arithmetic and an explicit 32-bit
// wrap, independent of the library's unsigned products.
std::int32_t ReferenceHash(const std::string& text, std::int64_t size) {
  // Keeps the low 32 bits and reads them as a signed number: 0xFFFFFFFF becomes -1 and 0x80000000
  // becomes -2147483648. The 64-bit products passed in cannot overflow, because both factors stay
  // within 32 bits.
  const auto wrap = [](std::int64_t value) {
    value &= 0xFFFFFFFF;
    return value >= 0x80000000 ? value - 0x100000000 : value;
  };
  std::int64_t h = 0;
  std::int64_t b = 31415;
  for (const char ch : text) {
    // Where char is signed, \xE9 would enter the sum as -23 instead of 233 without this cast.
    const auto c = static_cast<unsigned char>(ch);
    h = wrap(c + wrap(b * h)) % size;
    // The remainder takes the sign of the wrapped sum, so it can be negative; turning it round
    // keeps h between 0 and size - 1.
    if (h < 0) h = (-h) % size;
    // The multiplier changes only after its use and is reduced by size - 1, not size. It may stay
    // negative, since only h has to be a valid index.
    b = wrap(b * 27183) % (size - 1);
  }
  return static_cast<std::int32_t>(h);
}

TEST(HashTextTest, MatchesTheDefinitionForEveryTableSize) {
  // The bytes above 0x7F show whether characters are taken as unsigned, and the 300 letters take
  // the hash through many rounds of wrapping.
  const std::vector<std::string> texts = {"a", "the", "Quillvane", "caf\xE9", "\xFF\xFE\x80",
                                          std::string(300, 'z'), "antidisestablishmentarianism"};
  for (const std::int32_t size : kHashTableSizes) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(text + " / " + std::to_string(size));
      const std::int32_t hash = HashText(text, size);
      EXPECT_EQ(hash, ReferenceHash(text, size));
      EXPECT_GE(hash, 0);
      EXPECT_LT(hash, size);
    }
  }
  // Traced by hand: h starts at 0, so the product is 0 and "a", code 97, gives 97 % 251 = 97.
  EXPECT_EQ(HashText("a", 251), 97);
  EXPECT_EQ(HashText("", 251), 0);
  // The explicit length keeps the zero byte inside the string. HashText stops there, so "cd" has
  // no effect; ReferenceHash would read on, which is why this case is not compared with it.
  EXPECT_EQ(HashText(std::string("ab\0cd", 5), 509), HashText("ab", 509));
}

// The step is never 0, so adding it always moves on. The values lie round the turn: 96 gives 97,
// 97 gives 1 and 98 gives 2. 2147483646 is the highest hash a table of 2147483647 can give.
TEST(HashStepTest, RunsFromOneTo97) {
  for (const std::int32_t hash : {0, 1, 96, 97, 98, 250, 2147483646}) {
    SCOPED_TRACE(hash);
    EXPECT_EQ(HashStep(hash), hash % 97 + 1);
    EXPECT_GE(HashStep(hash), 1);
  }
}

// The size is strictly greater than the count: 250 gives 251, but 251 already gives 509. Only the
// last row differs, where 2147483647 gives itself because a 32-bit signed size can go no higher.
TEST(NextHashSizeTest, GivesTheNextPrimeOfTheTable) {
  struct Row {
    std::int64_t count;
    std::int32_t size;
  } rows[] = {{0, 251},       {250, 251},     {251, 509},         {508, 509},
              {509, 1021},    {65520, 65521}, {1073741789, 2147483647},
              {2147483647, 2147483647}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    EXPECT_EQ(NextHashSize(row.count), row.size);
  }
}

// A swap of neighbours costs 1, so "teh" is 1 from "the". Case is ignored for ASCII letters but
// not for accented ones: \xC9 against \xE9 costs 1. "abcd" and "badc" differ by two swaps and
// still give 1, so the figure is not a plain count of edits.
TEST(EditDistanceTest, GivesTheRankingDistances) {
  struct Row {
    const char* a;
    const char* b;
    int distance;
  } rows[] = {
      {"teh", "the", 1},          {"Hello", "hello", 0},   {"\xC9mile", "\xE9mile", 1},
      {"", "", 0},                {"abc", "", 3},          {"kitten", "sitting", 3},
      {"recieve", "receive", 1},  {"abcd", "badc", 1},     {"aa", "aa", 0},
      {"form", "from", 1},        {"ab", "ba", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " / " + row.b);
    EXPECT_EQ(EditDistance(row.a, row.b), row.distance);
  }
}

// Texts are measured up to 254 characters. From 255 on the greater length is returned without
// regard to content: "b" against 300 times "b" gives 300, not 299.
TEST(EditDistanceTest, LongTextsGiveTheGreaterLength) {
  EXPECT_EQ(EditDistance(std::string(255, 'a'), "a"), 255);
  EXPECT_EQ(EditDistance("b", std::string(300, 'b')), 300);
  EXPECT_EQ(EditDistance(std::string(254, 'a'), std::string(254, 'a')), 0);
}

MacroValues TestValues() {
  MacroValues values;
  values.module_name = "Quillvane";
  values.module_dir = "C:\\Prog\\Lib";
  values.app_name = "Quillvane";
  values.app_dir = "C:\\Prog";
  values.user_name = "Ann";
  // Only folder 26 has a path. The empty answer for other folders is what makes %CommonAppData%
  // fall back to the application's directory in the test below.
  values.special_folder = [](int id) { return id == 26 ? std::string("/home/ann/.config") : std::string(); };
  values.expand_environment = [](const std::string& text) {
    std::string result = text;
    const std::size_t at = result.find("%TEMP%");
    if (at != std::string::npos) result.replace(at, 6, "/tmp");
    return result;
  };
  return values;
}

// Only the first occurrence of a name is replaced, so the second %AppDir% stays as written, and
// names must match in case, so %appdir% is left alone.
TEST(MacrosTest, ExpandNamesFoldersAndEnvironment) {
  struct Row {
    const char* text;
    const char* expanded;
  } rows[] = {
      {"%AppDir%\\%UserName%_sp.adl", "C:\\Prog\\Ann_sp.adl"},
      {"%AppDir%\\%AppDir%", "C:\\Prog\\%AppDir%"},
      {"%ModuleDir%/%ModuleName%.cfg", "C:\\Prog\\Lib/Quillvane.cfg"},
      {"%AppData%/x", "/home/ann/.config/x"},
      {"%CommonAppData%/x", "C:\\Prog/x"},
      {"%TEMP%/%AppName%", "/tmp/Quillvane"},
      {"%appdir%", "%appdir%"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ExpandMacros(row.text, TestValues()), row.expanded);
  }
  MacroValues nameless = TestValues();
  nameless.user_name.clear();
  // An empty user name is replaced by "default", so the file name never begins with a bare dot.
  EXPECT_EQ(ExpandMacros("%UserName%.adu", nameless), "default.adu");
  EXPECT_EQ(ReplaceMacro("%A%", "x", "%A%%A%"), "x%A%");
}

// The user's name comes from the account, so the configuration's section names the user even
// where the environment does not (no USER or LOGNAME) or names someone else.
TEST(MacrosTest, TheUserNameIsTheAccountsWhateverTheEnvironmentSays) {
  const passwd* entry = getpwuid(getuid());
  // An account without an entry gives a null pointer, and the lines below read through it, so the
  // test has to stop here.
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->pw_name, nullptr);
  // Copied at once, because getpwuid returns storage that a later account lookup may overwrite.
  const std::string account = entry->pw_name;
  ASSERT_FALSE(account.empty());
  testing_support::ScopedEnvironment environment;
  for (const char* user : {"", "someone-else"}) {
    SCOPED_TRACE(*user == '\0' ? "no USER or LOGNAME" : user);
    // The empty string stands for variables that are absent, not for variables set to an empty
    // value.
    if (*user == '\0') {
      environment.Unset("USER");
      environment.Unset("LOGNAME");
    } else {
      environment.Set("USER", user);
      environment.Set("LOGNAME", user);
    }
    EXPECT_EQ(SystemMacroValues().user_name, account);
    EXPECT_EQ(ExpandMacros("[%UserName%]", SystemMacroValues()), "[" + account + "]");
  }
}

TEST(EventListTest, FiresInOrderOfAddingOnce) {
  TEventList list;
  std::vector<int> calls;
  // Only the addresses of these two are used, as the listeners' keys; their values play no part.
  int first = 0, second = 0;
  void* seen = nullptr;
  list.Add(&first, [&](void* sender) { calls.push_back(1); seen = sender; });
  list.Add(&second, [&](void*) { calls.push_back(2); });
  // The key &first is already listed, so this callback is not taken and 99 never turns up in
  // calls.
  list.Add(&first, [&](void*) { calls.push_back(99); });
  int sender = 0;
  list.Fire(&sender);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_EQ(seen, &sender);
  list.Remove(&first);
  calls.clear();
  list.Fire(nullptr);
  EXPECT_EQ(calls, (std::vector<int>{2}));
  EXPECT_EQ(list.Count(), 1);
}

TEST(CodePageTextTest, ConvertsAnsiAndUtf8WithinTheirLimits) {
  // The limit counts bytes of the result. The accented letter takes two bytes in UTF-8, so the
  // four characters need five: 10 is enough, 4 is not.
  EXPECT_EQ(TextToCodePage(kUtf8CodePage, "caf\xE9", 10), "caf\xC3\xA9");
  EXPECT_EQ(TextToCodePage(kUtf8CodePage, "caf\xE9", 4), "");  // does not fit: nothing
  EXPECT_EQ(TextToCodePage(kAnsiCodePage, "caf\xE9", 3), "caf");  // ANSI is cut
  EXPECT_EQ(TextFromCodePage(kUtf8CodePage, "caf\xC3\xA9"), "caf\xE9");
  // As with hashing, the text ends at the first zero byte, even though the string's length reaches
  // past it.
  EXPECT_EQ(TextFromCodePage(kAnsiCodePage, std::string("ab\0c", 4)), "ab");
  EXPECT_EQ(TextFromCodePage(kUtf8CodePage, "\xE2\x82\xAC"), "\x80");  // the euro sign
}

}  // namespace
}  // namespace spell
