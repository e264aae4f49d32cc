/*
 * Runs a table of texts through RewriteOldValueTexts in a single call and checks what each one
 * turns into. Each row becomes a field descriptor that holds its text as both default and minimum,
 * and both must come back in the expected form. Descriptors are added in row order, so a result is
 * matched to its row by index alone.
 */
#include "dbengine/core/maintenance/old_value_texts.h"

#include <gtest/gtest.h>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/engine/engine_locales.h"
#include "dbengine/core/values/field_data_type.h"

namespace dbe {
namespace {

TEST(OldValueTextsTest, KeywordsAndLocaleTextsBecomeSqlForms) {
  TEngineInstance instance;
  struct Case {
    const char* name;
    TFieldDataType type;
    std::string text;
    std::string expected;
  } cases[] = {
      {"today", kDataTypeDate, "date", "CURRENT_DATE"},
      {"a locale date", kDataTypeDate, "12/13/2026", "2026-12-13"},
      {"now", kDataTypeTime, "TIME", "CURRENT_TIME"},
      {"a locale time", kDataTypeTime, "7:05 PM", "19:05"},
      {"a stamp of now", kDataTypeTimestamp, "Now", "CURRENT_TIMESTAMP"},
      {"a stamp of today", kDataTypeTimestamp, "DATE", "CURRENT_DATE"},
      {"a stamp's date and time", kDataTypeTimestamp, "12/13/2026 7:05 AM", "2026-12-13 07:05"},
      {"a float", kDataTypeFloat, "12.5", "12.5"},
      {"a BCD", kDataTypeBcd, "3", "3"},
      {"text that is no date", kDataTypeDate, "soon", "soon"},
      {"a string keeps its keyword", kDataTypeString, "DATE", "DATE"},
  };
  std::vector<TFieldDescriptor> fields;
  for (const Case& row : cases) {
    // The reference is used only within this pass, since the next emplace_back may move the
    // descriptors.
    TFieldDescriptor& field = fields.emplace_back();
    field.DataType = row.type;
    field.DefaultValue = row.text;
    field.MinValue = row.text;
  }
  // The locale is handed to the rewrite as an argument; comparing this copy afterwards shows that
  // the engine's own format settings were left as they were.
  const TLocaleFormats before = TEngineLocales::SaveFormatSettings();
  // US English: the locale's dates and 12-hour clock.
  RewriteOldValueTexts(instance.DataEngine(), MakeLCID(0x0409, 0), fields);
  EXPECT_EQ(TEngineLocales::SaveFormatSettings(), before);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(fields[i].DefaultValue, cases[i].expected);
    EXPECT_EQ(fields[i].MinValue, cases[i].expected);
  }
}

}  // namespace
}  // namespace dbe
