/*
 * Checks the engine's locale list: its order, lookups from name to id, which ids count as valid,
 * and the byte sort tables it hands out. The fixture loads a fresh list for each test, so freeing
 * or reloading it in one test leaves the others alone. The rows for German, English and Swedish
 * need a system that supplies those locales.
 */
#include "dbengine/core/engine/engine_locales.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class EngineLocalesTest : public testing::Test {
 protected:
  EngineLocalesTest() { locales_.LoadLocales(); }

  dbe::TEngineLocales locales_{nullptr};
};

TEST_F(EngineLocalesTest, TheListStartsWithAnsiStandard) {
  ASSERT_GE(locales_.Count(), 1);
  EXPECT_EQ(locales_.Locale(0).Name(), "ANSI Standard");
  EXPECT_EQ(locales_.Locale(0).LocaleId(), 0u);
  EXPECT_EQ(locales_.Locale(0).Abbreviation(), "ANSI");
}

TEST_F(EngineLocalesTest, TheSystemsLocalesFollowByName) {
  ASSERT_GT(locales_.Count(), 2);
  // Entry 0 is pinned to the front and takes no part in the name order, so the first pair compared
  // is entries 1 and 2.
  for (std::int32_t i = 2; i < locales_.Count(); ++i) {
    ASSERT_LE(dbe::CompareLocaleNames(locales_.Locale(i - 1), locales_.Locale(i)), 0)
        << locales_.Locale(i).Name();
  }
  for (std::int32_t i = 1; i < locales_.Count(); ++i) {
    EXPECT_NE(locales_.Locale(i).LocaleId(), 0u) << locales_.Locale(i).Name();
    EXPECT_FALSE(locales_.Locale(i).Abbreviation().empty()) << locales_.Locale(i).Name();
  }
  // The low 16 bits of an id are the language and the bits above them the sort order: 0x00010407
  // is German (0x0407) with sort order 1, a separate entry with its own abbreviation.
  struct Case {
    const char* name;
    std::uint32_t locale_id;
    const char* abbreviation;
  } cases[] = {
      {"German (Germany)", 0x0407, "DEU"},
      {"German (German Phone Book)", 0x00010407, "DEP"},
      {"English (United States)", 0x0409, "ENG"},
      {"Swedish (Sweden)", 0x041D, "SWE"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(locales_.IsLocaleName(row.name));
    EXPECT_EQ(locales_.LocaleIdFromName(row.name), row.locale_id);
    for (std::int32_t i = 0; i < locales_.Count(); ++i) {
      if (locales_.Locale(i).Name() == row.name) {
        EXPECT_EQ(locales_.Locale(i).Abbreviation(), row.abbreviation);
      }
    }
  }
}

TEST_F(EngineLocalesTest, LoadingAgainAndFreeing) {
  const std::int32_t count = locales_.Count();
  // A second load has to replace the list, not append to it.
  locales_.LoadLocales();
  EXPECT_EQ(locales_.Count(), count);
  locales_.FreeLocales();
  EXPECT_EQ(locales_.Count(), 0);
  EXPECT_FALSE(locales_.IsLocaleName("ANSI Standard"));
}

TEST_F(EngineLocalesTest, ValidLocaleIds) {
  struct Case {
    const char* name;
    std::uint32_t locale_id;
    bool valid;
  } cases[] = {
      {"0 is the engine's own ordering", 0, true},
      {"English (United States)", 0x0409, true},
      {"German phone book", 0x00010407, true},
      {"German with a sort order the system lacks", 0x00020407, false},
      {"largest id", 0xFFFFFFFFu, false},
  };
  // 0x00020407 has a known language but sort order 2, so looking at the low 16 bits alone would
  // wrongly accept it.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(locales_.IsValidLocaleId(row.locale_id), row.valid);
  }
}

TEST_F(EngineLocalesTest, NamesCompareIgnoringLetterCase) {
  struct Case {
    const char* name;
    bool known;
  } cases[] = {
      {"ANSI Standard", true}, {"ansi standard", true},   {"ANSI STANDARD", true},
      {"ANSI", false},         {"ANSI Standard ", false}, {"", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(locales_.IsLocaleName(row.name), row.known);
    // Unknown names give 0 too, the id of ANSI Standard, so only IsLocaleName tells the two apart.
    EXPECT_EQ(locales_.LocaleIdFromName(row.name), 0u);
  }
}

TEST_F(EngineLocalesTest, SortTables) {
  const dbe::TSortTable ansi = locales_.GetLocaleSortTable(0);
  for (int position = 0; position < 256; ++position) {
    ASSERT_EQ(ansi[position], position) << "byte order at " << position;
  }
  EXPECT_EQ(locales_.GetLocaleSortTable(0x0C0C0C), ansi);
  // German puts the umlauts beside their letters, lower case first.
  const dbe::TSortTable german = locales_.GetLocaleSortTable(0x0407);
  // The table lists byte values in sort order, so a byte's rank is the index at which it is found.
  const auto position = [&german](unsigned char c) {
    return std::find(german.begin(), german.end(), c) - german.begin();
  };
  EXPECT_LT(position('a'), position(0xE4));  // ä
  // Byte order would fail here: 0xC4 is 196 and 'b' is 98.
  EXPECT_LT(position(0xC4), position('b'));  // Ä
  EXPECT_LT(position('B'), position('z'));
  for (int c = 0; c < 32; ++c) EXPECT_EQ(german[c], c);
}

TEST_F(EngineLocalesTest, SortTableWithoutALoadedListIsStillAnsiStandards) {
  dbe::TEngineLocales unloaded(nullptr);
  EXPECT_EQ(unloaded.GetLocaleSortTable(0x0407), locales_.GetLocaleSortTable(0));
}

}  // namespace
