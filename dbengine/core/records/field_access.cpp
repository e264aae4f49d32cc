#include "dbengine/core/records/field_access.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {

bool ReadFieldValue(const TFieldDescriptor& field, std::span<const std::uint8_t> record,
                    std::span<std::uint8_t> value) {
  const bool system = IsSystemField(field);
  const std::size_t value_offset = field.Offset + (system ? 0u : 1u);
  const std::size_t size = static_cast<std::size_t>(FieldValueBytes(field));
  if (!value.empty()) {
    std::memcpy(value.data(), record.data() + value_offset, std::min(size, value.size()));
  }
  return !system && record[field.Offset] == 0;
}

namespace {

void WriteString(const TFieldDescriptor& field, std::uint8_t* presence,
                 std::span<const std::uint8_t> text, std::uint32_t locale) {
  // A field of no width (a damaged header read without checks) has no byte to hold a value.
  if (field.PhysicalSize == 0) {
    *presence = 0;
    return;
  }
  std::uint8_t* value = presence + 1;
  const std::size_t limit = std::min<std::size_t>(text.size(), field.PhysicalSize - 1u);
  // The C library's search goes a word at a time, where a loop goes byte by byte.
  const void* nul = limit == 0 ? nullptr : std::memchr(text.data(), 0, limit);
  std::size_t length =
      nul == nullptr ? limit : static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) -
                                                        text.data());
  if (field.SubType != kSubTypeFixedChar) {
    while (length > 0 && text[length - 1] == ' ') --length;  // an all-blank text clears
  }
  std::memcpy(value, text.data(), length);
  std::memset(value + length, 0, field.PhysicalSize - length);
  // The value keeps a NUL after its text (at most PhysicalSize - 1 bytes of it): it is mapped
  // where it lies, with no copy.
  auto* chars = reinterpret_cast<char*>(value);
  if (field.CharCase == kCharCaseLower) LowerCaseLocale(locale, chars);
  if (field.CharCase == kCharCaseUpper) UpperCaseLocale(locale, chars);
  *presence = value[0] != 0 ? 1 : 0;
}

}  // namespace

void WriteFieldValue(const TFieldDescriptor& field, std::span<std::uint8_t> record,
                     std::optional<std::span<const std::uint8_t>> value, bool blob_empty,
                     std::uint32_t locale) {
  if (IsSystemField(field)) return;
  std::uint8_t* presence = record.data() + field.Offset;
  std::uint8_t* bytes = presence + 1;
  if (!value) {
    if (field.DataType != kDataTypeBlob) std::memset(bytes, 0, field.PhysicalSize);
    *presence = 0;
    return;
  }
  if (field.DataType == kDataTypeString) {
    WriteString(field, presence, *value, locale);
    return;
  }
  const std::size_t size = static_cast<std::size_t>(FieldValueBytes(field));
  if (value->size() < size) throw std::out_of_range("WriteFieldValue: value shorter than field");
  std::memcpy(bytes, value->data(), size);
  if (field.DataType == kDataTypeBlob) {
    if (ReadInt32LE(std::span<const std::uint8_t>(bytes, 4)) < 0) *presence = blob_empty ? 0 : 1;
    return;
  }
  if (field.DataType == kDataTypeBoolean) {
    const bool set = ReadUInt16LE(std::span<const std::uint8_t>(bytes, 2)) != 0;
    WriteUInt16LE(set ? 1 : 0, std::span<std::uint8_t>(bytes, 2));
  }
  *presence = 1;
}

}  // namespace dbe
