/*
 * Converts single field values to and from delimited text. Export and import choose by field type
 * in the same way: strings are handled here, numbers and dates go through the formatted
 * conversions, and the remaining types through ConvertFieldValue. Those conversions work in place,
 * so the input is first copied into a roomy zero-filled buffer that also receives the result.
 */
#include "dbengine/core/transfer/delimited_text_values.h"

#include <algorithm>

#include "dbengine/core/records/field_access.h"
#include "dbengine/core/values/formatted_values.h"
#include "dbengine/core/values/value_conversion.h"
#include "dbengine/core/values/value_text.h"

namespace dbe {
namespace {

// Room for any value's text: the longest number or date text and a cut import value.
constexpr std::size_t kTextBufferBytes = 1024;

bool IsDateTime(TFieldDataType type) {
  return type == kDataTypeDate || type == kDataTypeTime || type == kDataTypeTimestamp;
}

// These are the types whose text depends on DecimalSeparator; other numeric types take the general
// conversion, which gets no formats.
bool IsFormattedNumber(TFieldDataType type) {
  return type == kDataTypeFloat || type == kDataTypeBcd;
}

// The text say "hi" becomes "say ""hi""". Delimiters inside need no escape because the quotes
// enclose them.
std::string QuotedText(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    if (c == '"') quoted += c;
  }
  return quoted + '"';
}

// The value in a buffer large enough for its text.
std::vector<std::uint8_t> TextBuffer(std::span<const std::uint8_t> value) {
  // The extra byte keeps a zero behind the value even when it is longer than the standard room:
  // 2000 bytes get a buffer of 2001.
  std::vector<std::uint8_t> buffer(std::max(kTextBufferBytes, value.size() + 1), 0);
  std::copy(value.begin(), value.end(), buffer.begin());
  return buffer;
}

}  // namespace

std::optional<std::string> ExportValueText(const TFieldDescriptor& field,
                                           std::optional<std::span<const std::uint8_t>> value,
                                           const TDelimitedTextFormats& formats) {
  // NULL gives no characters at all, while an empty string gives a pair of quotes, so the two stay
  // distinct in the file.
  if (!value || field.DataType == kDataTypeBlob) return std::string();
  if (field.DataType == kDataTypeString) return QuotedText(ValueText(*value));
  std::vector<std::uint8_t> buffer = TextBuffer(*value);
  bool converted = false;
  if (IsFormattedNumber(field.DataType)) {
    converted = FormatNumberValue(buffer, field.DataType, formats.DecimalSeparator);
  } else if (IsDateTime(field.DataType)) {
    converted = FormatDateTimeValue(buffer, field.DataType, formats.DateFormat, formats.TimeFormat);
  } else {
    converted = ConvertFieldValue(field.DataType, static_cast<std::uint16_t>(value->size()),
                                  field.Scale, kDataTypeString,
                                  static_cast<std::uint16_t>(buffer.size()), 0, buffer);
  }
  // Nothing means failure here, unlike the empty text returned for NULL, and the export stops on
  // it.
  if (!converted) return std::nullopt;
  return std::string(ValueText(buffer));
}

std::optional<std::vector<std::uint8_t>> ImportValueBytes(const TFieldDescriptor& field,
                                                          std::string_view text,
                                                          const TDelimitedTextFormats& formats) {
  text = text.substr(0, kMaxImportValueLength);
  if (field.DataType == kDataTypeString) {
    // Both cuts are silent: 600 characters for a field of size 20 become 512, then 20, and 21
    // bytes with the terminator.
    text = text.substr(0, field.Size);
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
  }
  // The text is at most 512 bytes by now, so it fits and has zeros behind it as its terminator.
  std::vector<std::uint8_t> buffer(kTextBufferBytes, 0);
  std::copy(text.begin(), text.end(), buffer.begin());
  bool converted = false;
  if (IsFormattedNumber(field.DataType)) {
    converted = ParseFormattedNumber(buffer, field.DataType, field.Scale, formats.DecimalSeparator);
  } else if (IsDateTime(field.DataType)) {
    converted =
        ParseFormattedDateTime(buffer, field.DataType, formats.DateFormat, formats.TimeFormat);
  } else {
    // The source length counts the terminator: "12" is passed as 3 bytes.
    converted = ConvertFieldValue(kDataTypeString, static_cast<std::uint16_t>(text.size() + 1), 0,
                                  field.DataType, field.PhysicalSize, field.Scale, buffer);
  }
  if (!converted) return std::nullopt;
  // Drops the conversion's spare room, leaving the field's value width but never less than one
  // byte.
  buffer.resize(static_cast<std::size_t>(std::max(FieldValueBytes(field), 1)));
  return buffer;
}

}  // namespace dbe
