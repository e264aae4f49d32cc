/*
 * Keeps named strings and integers in an INI section. Integers travel as decimal text through the
 * string methods, so the quote escaping and the rule for an empty file name live there alone. A
 * TIniFile is built per call, so nothing read is cached between calls.
 */
#include "actions/menu_storage.h"

#include "platform/classlib/ini_file.h"
#include "util/kv_convert.h"
#include "util/kv_text.h"

namespace actions {
namespace {

constexpr std::size_t kProfileValueLimit = 2047;
constexpr char kQuoteEscape[] = "&Quote;";

// Values keep their double quotes through the profile as "&Quote;".
std::string Escaped(std::string text) {
  Kvb_ReplaceAll(text, "\"", kQuoteEscape);
  return text;
}
std::string Unescaped(std::string text) {
  Kvb_ReplaceAll(text, kQuoteEscape, "\"");
  return text;
}

}  // namespace

void TMenuStorage::WriteString(const std::string&, const std::string&) {}
void TMenuStorage::WriteInteger(const std::string&, std::int32_t) {}
std::int32_t TMenuStorage::ReadInteger(const std::string&, std::int32_t, std::int32_t,
                                       std::int32_t) {
  return 0;
}
std::string TMenuStorage::ReadString(const std::string&, const std::string&) { return {}; }

void TINIMenuStorage::WriteString(const std::string& name, const std::string& value) {
  if (FileName.empty()) return;
  classlib::TIniFile file(FileName);
  file.WriteString(Section, name, Escaped(value));
}

void TINIMenuStorage::WriteInteger(const std::string& name, std::int32_t value) {
  WriteString(name, std::to_string(value));
}

std::int32_t TINIMenuStorage::ReadInteger(const std::string& name, std::int32_t default_value,
                                          std::int32_t min, std::int32_t max) {
  // The default is used twice: as text when the name is absent, and as a number when the stored
  // text is no integer.
  std::int32_t value =
      Kvb_StringToIntDefault(ReadString(name, std::to_string(default_value)), default_value);
  // Limits 1 and 10 turn a stored 42 into 10, while 0 and 10 leave it at 42. The default is
  // clamped as well.
  if (min != 0 && max != 0) {
    if (value < min) value = min;
    if (value > max) value = max;
  }
  return value;
}

std::string TINIMenuStorage::ReadString(const std::string& name, const std::string& default_value) {
  if (FileName.empty()) return default_value;
  const classlib::TIniFile file(FileName);
  std::string value = file.ReadString(Section, name, default_value);
  // The cut precedes unescaping, so the limit counts escaped text: a double quote takes seven of
  // the 2,047 characters.
  if (value.size() > kProfileValueLimit) value.resize(kProfileValueLimit);
  return Unescaped(std::move(value));
}

std::string TREGMenuStorage::ReadString(const std::string&, const std::string& default_value) {
  return default_value;
}

}  // namespace actions
