// One field value as delimited text: the text an export writes for it and the stored value an
// import makes of a text, under the caller's date and time formats and decimal separator.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/core/format/field_descriptor.h"

namespace dbe {

struct TDelimitedTextFormats {
  std::string DateFormat;
  std::string TimeFormat;  // a timestamp is the date, a blank and the time
  char DecimalSeparator = '.';
};

// Values longer than this are cut before they are converted.
inline constexpr std::size_t kMaxImportValueLength = 512;

// The text of the value (FieldValueBytes bytes; nothing for NULL): empty for NULL and for BLOB
// and memo fields; strings in double quotes with inner double quotes doubled; float and BCD as
// the general number text with the separator; dates, times and timestamps by the formats; any
// other type by the engine's conversion to text. Nothing when the value cannot be converted.
std::optional<std::string> ExportValueText(const TFieldDescriptor& field,
                                           std::optional<std::span<const std::uint8_t>> value,
                                           const TDelimitedTextFormats& formats);

// The value to store for the text, cut to kMaxImportValueLength first: for a string its
// characters and a terminator (cut to the field's size), else the field's stored width. Nothing
// when the text does not convert. Requires: the field is not a BLOB or memo.
std::optional<std::vector<std::uint8_t>> ImportValueBytes(const TFieldDescriptor& field,
                                                          std::string_view text,
                                                          const TDelimitedTextFormats& formats);

}  // namespace dbe
