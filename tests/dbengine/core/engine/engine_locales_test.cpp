#include "dbengine/core/engine/engine_locales.h"

#include <gtest/gtest.h>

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

TEST_F(EngineLocalesTest, NoOtherLocaleIsListed) {
  EXPECT_EQ(locales_.Count(), 1);
  EXPECT_FALSE(locales_.IsLocaleName("German (German Phone Book)"));
}

TEST_F(EngineLocalesTest, LoadingAgainAndFreeing) {
  locales_.LoadLocales();
  EXPECT_EQ(locales_.Count(), 1);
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
      {"English (United States)", 0x0409, false},
      {"German phone book", 0x00010407, false},
      {"largest id", 0xFFFFFFFFu, false},
  };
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
    EXPECT_EQ(locales_.LocaleIdFromName(row.name), 0u);
  }
}

TEST_F(EngineLocalesTest, SortTableOfAnUnknownIdIsAnsiStandards) {
  const dbe::TSortTable ansi = locales_.GetLocaleSortTable(0);
  for (int position = 0; position < 256; ++position) {
    ASSERT_EQ(ansi[position], position) << "byte order at " << position;
  }
  EXPECT_EQ(locales_.GetLocaleSortTable(0x0409), ansi);
}

TEST_F(EngineLocalesTest, SortTableWithoutALoadedListIsStillAnsiStandards) {
  dbe::TEngineLocales unloaded(nullptr);
  EXPECT_EQ(unloaded.GetLocaleSortTable(0x0407), locales_.GetLocaleSortTable(0));
}

}  // namespace
