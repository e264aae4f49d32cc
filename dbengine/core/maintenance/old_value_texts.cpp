/*
 * Turns the limit and default texts of older fields into SQL text, one field at a time. The scope
 * object takes the engine lock and swaps the process format settings, so the classlib parsers read
 * each text in the given locale's formats. Rewritten then chooses keywords and parsers by field
 * type and passes the parsed value to a SQL literal formatter. A text that fits none of them is
 * not reported.
 */
#include "dbengine/core/maintenance/old_value_texts.h"

#include <string>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_locales.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/sql_literals.h"
#include "platform/classlib/date_time_text.h"
#include "platform/classlib/float_text.h"

namespace dbe {
namespace {

// The locale's format settings in force while it lives, the saved ones back afterwards.
class TLocaleFormatScope {
 public:
  TLocaleFormatScope(TDataEngine& engine, std::uint32_t locale_id) : engine_(engine) {
    // The lock comes before the save, so no other holder of it can change the settings between
    // saving them and giving them back.
    engine_.Lock();
    saved_ = TEngineLocales::SaveFormatSettings();
    // A destructor does not run for an object whose constructor threw, so the settings and the
    // lock are given back here.
    try {
      TEngineLocales::RestoreFormatSettings(engine.Locales().GetLocaleFormats(locale_id));
    } catch (...) {
      TEngineLocales::RestoreFormatSettings(saved_);
      engine_.Unlock();
      throw;
    }
  }
  TLocaleFormatScope(const TLocaleFormatScope&) = delete;
  TLocaleFormatScope& operator=(const TLocaleFormatScope&) = delete;
  ~TLocaleFormatScope() {
    TEngineLocales::RestoreFormatSettings(saved_);
    engine_.Unlock();
  }

 private:
  TDataEngine& engine_;
  TLocaleFormats saved_;
};

std::string Rewritten(TFieldDataType type, const std::string& text) {
  if (text.empty()) return text;
  // The upper-case copy serves the keyword tests alone, so "now" matches NOW; the parsers get the
  // text as stored.
  std::string upper = text;
  UpperCaseLocale(0, upper);
  classlib::TDateTime value = 0;
  switch (type) {
    case kDataTypeDate:
      if (upper == "DATE") return "CURRENT_DATE";
      if (classlib::TryStrToDate(text, value)) return DateToSQLStr(value);
      return text;
    case kDataTypeTime:
      if (upper == "TIME") return "CURRENT_TIME";
      if (classlib::TryStrToTime(text, value)) return TimeToSQLStr(value, true);
      return text;
    case kDataTypeTimestamp:
      if (upper == "NOW") return "CURRENT_TIMESTAMP";
      if (upper == "DATE") return "CURRENT_DATE";
      if (upper == "TIME") return "CURRENT_TIME";
      // A text that reads as just a date or just a time becomes that literal; the combined reading
      // is the last try.
      if (classlib::TryStrToDate(text, value)) return DateToSQLStr(value);
      if (classlib::TryStrToTime(text, value)) return TimeToSQLStr(value, true);
      if (classlib::TryStrToDateTime(text, value)) return DateTimeToSQLStr(value, true);
      return text;
    case kDataTypeFloat:
    case kDataTypeBcd: {
      double number = 0;
      if (classlib::TryStrToFloat(text, number)) return FloatToSQLStr(number);
      return text;
    }
    default:
      return text;
  }
}

}  // namespace

void RewriteOldValueTexts(TDataEngine& engine, std::uint32_t locale_id,
                          std::vector<TFieldDescriptor>& fields) {
  const TLocaleFormatScope formats(engine, locale_id);
  for (TFieldDescriptor& field : fields) {
    field.MinValue = Rewritten(field.DataType, field.MinValue);
    field.MaxValue = Rewritten(field.DataType, field.MaxValue);
    field.DefaultValue = Rewritten(field.DataType, field.DefaultValue);
  }
}

}  // namespace dbe
