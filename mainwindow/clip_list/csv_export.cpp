/*
 * Turns one table field into one CSV cell in two independent steps. CsvFieldText renders the value
 * according to its type, and CsvQuoteValue escapes that text and decides on quotes from the same
 * type. No state is kept between calls, and separators and row ends are left to the caller.
 */
#include "mainwindow/clip_list/csv_export.h"

#include "actions/text_placeholders.h"
#include "platform/classlib/date_time_format.h"
#include "platform/classlib/field.h"
#include "platform/classlib/float_text.h"
#include "platform/os/code_page.h"

namespace mainwindow {
namespace {

bool IsCsvBinaryField(classlib::TFieldType type) {
  using namespace classlib;
  switch (type) {
    case ftBlob: case ftGraphic: case ftBytes: case ftVarBytes: case ftTypedBinary:
    case ftParadoxOle: case ftDBaseOle: case ftOraBlob:
      return true;
    default:
      return false;
  }
}

std::string HexOfBytes(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // The unsigned type matters: a byte such as 0xE9 held in a signed char would be negative and
  // give a negative index. Here it yields 14 and 9, hence "E9".
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

}  // namespace

bool IsCsvTextField(classlib::TFieldType type) {
  using namespace classlib;
  switch (type) {
    case ftString: case ftMemo: case ftFmtMemo: case ftFixedChar: case ftWideString:
    case ftFixedWideChar: case ftWideMemo: case ftOraClob:
      return true;
    default:
      return false;
  }
}

std::string CsvFieldText(const classlib::TField& field) {
  using namespace classlib;
  if (field.IsNull()) return {};
  switch (field.DataType()) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
      return FloatToStr(field.AsFloat());
    case ftBoolean:
      return field.AsBoolean() ? "True" : "False";
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
      return FormatDateTime("c", field.AsDateTime());
    default:
      break;
  }
  // Binary fields leave before the code page step, which would otherwise alter their bytes.
  if (IsCsvBinaryField(field.DataType())) return HexOfBytes(field.AsString());
  // The file is Windows-1252: a character the code page lacks is written as the code page
  // writes it, '?', never as the escape the program carries it in.
  return os::Cp1252WithoutEscapes(field.AsString());
}

std::string CsvQuoteValue(std::string text, bool convertNewlines, classlib::TFieldType type) {
  const bool had_comma = text.find(',') != std::string::npos;
  // Pairs are folded first, so that with conversion on, one CR LF becomes a single \n mark and not
  // two.
  actions::ReplaceAllOccurrences(text, "\r\n", "\n", false);
  if (convertNewlines) {
    actions::ReplaceAllOccurrences(text, "\n", "\\n", false);
    actions::ReplaceAllOccurrences(text, "\r", "\\n", false);
    actions::ReplaceAllOccurrences(text, "\t", "\\t", false);
  }
  const int quotes = actions::ReplaceAllOccurrences(text, "\"", "\"\"", false);
  // A float shown as 1,5 under a decimal comma becomes "1,5" in quotes, while 42 stays bare. A
  // text field is quoted even when empty, so a NULL text also gives a pair of quotes.
  if (quotes > 0 || IsCsvTextField(type) || had_comma) return "\"" + text + "\"";
  return text;
}

}  // namespace mainwindow
