/*
 * Carries values across a custom function call in both directions. Arguments are unpacked slot by
 * slot into typed parameters. A result takes one of two ways: long text and BLOBs are copied
 * straight into a block, while other values are first written in the layout nearest to their
 * variant type and then converted in place to the declared type. Failure on the result side gives
 * an empty optional, which stands for NULL.
 */
#include "dbengine/components/custom_function_call.h"

#include <cstring>
#include <string>

#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/stored_date_time.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/core/values/value_conversion.h"
#include "platform/classlib/bcd.h"

namespace dbc {
namespace {

constexpr std::size_t kLongTextLimit = 512;
// The longest short text, 512 characters, and its terminating zero.
constexpr std::size_t kResultBufferBytes = 513;
constexpr std::uint8_t kCurrencyScale = 4;

// The search is bounded by the slot, so text that fills it without a zero is still read correctly.
std::string TextUpToZero(std::span<const std::uint8_t> bytes) {
  const auto* begin = reinterpret_cast<const char*>(bytes.data());
  return std::string(begin, strnlen(begin, bytes.size()));
}

classlib::TVariant SlotValue(const dbe::TFieldDescriptor& field, const std::uint8_t* buffer,
                             std::span<const std::uint8_t> value) {
  using classlib::TVariant;
  switch (field.DataType) {
    case dbe::kDataTypeString: return TVariant(TextUpToZero(value));
    // The slot holds two 32-bit numbers, the length and then the position, counted from the start
    // of the whole buffer and not from the slot. Length 5 and position 40 give bytes 40 to 44.
    case dbe::kDataTypeBlob: {
      const auto length = static_cast<std::uint32_t>(dbe::ReadInt32LE(value));
      const auto position = static_cast<std::uint32_t>(dbe::ReadInt32LE(value.subspan(4)));
      return TVariant(std::string(reinterpret_cast<const char*>(buffer) + position, length));
    }
    case dbe::kDataTypeBoolean: return TVariant(dbe::ReadUInt16LE(value) != 0);
    case dbe::kDataTypeSmallInt: return TVariant::Smallint(dbe::ReadInt16LE(value));
    // Widened to 32 bits, because a signed 16-bit value could not hold 65535.
    case dbe::kDataTypeWord: return TVariant(std::int32_t{dbe::ReadUInt16LE(value)});
    case dbe::kDataTypeInteger: return TVariant(dbe::ReadInt32LE(value));
    case dbe::kDataTypeLargeInt: return TVariant(dbe::ReadInt64LE(value));
    case dbe::kDataTypeFloat: return TVariant(dbe::ReadDoubleLE(value));
    case dbe::kDataTypeBcd:
      return TVariant::FromCurrency(dbe::BcdToCurrency(classlib::ReadBcd(value)));
    case dbe::kDataTypeDate:
      return TVariant::FromDate(dbe::DayNumberToDate(dbe::ReadInt32LE(value)));
    case dbe::kDataTypeTime:
      return TVariant::FromDate(dbe::MillisecondsToTime(dbe::ReadInt32LE(value)));
    case dbe::kDataTypeTimestamp:
      return TVariant::FromDate(dbe::TimestampMsToDateTime(dbe::ReadDoubleLE(value)));
    default:
      // Other types are handed over as the raw bytes of the slot, zeros included.
      return TVariant(std::string(value.begin(), value.end()));
  }
}

bool IsMemoLike(dbe::TFieldDataType type, dbe::TFieldSubType sub_type) {
  return type == dbe::kDataTypeString || sub_type == dbe::kSubTypeMemo;
}

// The result in the engine layout of its own variant type: the type and its size, or nothing.
std::optional<std::pair<dbe::TFieldDataType, std::uint16_t>> WriteByVariantType(
    const classlib::TVariant& result, std::span<std::uint8_t> buffer) {
  // The returned size is the number of bytes written, which the conversion needs together with the
  // type. The declared type plays no part yet.
  switch (result.VarType()) {
    case classlib::varSmallint:
    case classlib::varByte:
      dbe::WriteInt16LE(static_cast<std::int16_t>(result.AsInteger()), buffer);
      return std::pair{dbe::kDataTypeSmallInt, std::uint16_t{2}};
    case classlib::varInteger:
      dbe::WriteInt32LE(result.AsInteger(), buffer);
      return std::pair{dbe::kDataTypeInteger, std::uint16_t{4}};
    case classlib::varInt64:
      dbe::WriteInt64LE(result.AsInt64(), buffer);
      return std::pair{dbe::kDataTypeLargeInt, std::uint16_t{8}};
    case classlib::varSingle:
    case classlib::varDouble:
      dbe::WriteDoubleLE(result.AsFloat(), buffer);
      return std::pair{dbe::kDataTypeFloat, std::uint16_t{8}};
    case classlib::varCurrency:
      classlib::WriteBcd(dbe::CurrencyToBcd(kCurrencyScale, result.AsCurrency()), buffer);
      return std::pair{dbe::kDataTypeBcd, static_cast<std::uint16_t>(classlib::kBcdSize)};
    case classlib::varDate:
      // Dates are written as a full timestamp; narrowing to a declared date or time is left to the
      // conversion.
      dbe::WriteDoubleLE(dbe::DateTimeToTimestampMs(result.AsDateTime()), buffer);
      return std::pair{dbe::kDataTypeTimestamp, std::uint16_t{8}};
    case classlib::varBoolean:
      dbe::WriteUInt16LE(result.AsBoolean() ? 1 : 0, buffer);
      return std::pair{dbe::kDataTypeBoolean, std::uint16_t{2}};
    case classlib::varString: {
      const std::string text = result.AsString();
      // 512 characters need 513 bytes and just fit. Longer text gets here only when the declared
      // type is neither string nor BLOB, and is refused.
      if (text.size() + 1 > buffer.size()) return std::nullopt;
      std::memcpy(buffer.data(), text.data(), text.size());
      buffer[text.size()] = 0;
      return std::pair{dbe::kDataTypeString, static_cast<std::uint16_t>(text.size() + 1)};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

TLEDRAParams ParamsFromEngine(std::int32_t count, const std::uint8_t* buffer,
                              const dbe::TFieldDescriptor* descriptors) {
  TLEDRAParams params;
  for (std::int32_t i = 0; i < count; ++i) {
    const dbe::TFieldDescriptor& field = descriptors[i];
    TLEDRAParam& param = params.Add(field.Name);
    param.SetDataType(dbe::FieldTypeOf(field.DataType, field.SubType));
    // The parameter keeps its name and data type, so the handler can still see which argument is
    // missing.
    if (buffer[field.Offset] == 0) continue;  // no value
    // For offset 10 and size 4, byte 10 is the presence byte and the value is bytes 11 to 14.
    const std::span<const std::uint8_t> value(buffer + field.Offset + 1, field.Size);
    param.SetValue(SlotValue(field, buffer, value));
  }
  return params;
}

std::optional<std::vector<std::uint8_t>> ResultToEngine(const classlib::TVariant& result,
                                                        dbe::TFieldDataType declared_type,
                                                        dbe::TFieldSubType declared_sub_type) {
  if (result.IsClear()) return std::nullopt;
  // The limit counts only for a declared string; at exactly 512 characters the text still takes
  // the buffer way below.
  const bool long_text = declared_type == dbe::kDataTypeString && result.IsText() &&
                         result.AsString().size() > kLongTextLimit;
  if (long_text || declared_type == dbe::kDataTypeBlob) {
    if (!result.IsText()) return std::nullopt;
    const std::string text = result.AsString();
    std::vector<std::uint8_t> block(text.begin(), text.end());
    // The zero is part of the block, so a memo of 600 characters gives 601 bytes.
    if (IsMemoLike(declared_type, declared_sub_type)) block.push_back(0);
    return block;
  }
  std::vector<std::uint8_t> buffer(kResultBufferBytes, 0);
  try {
    const auto written = WriteByVariantType(result, buffer);
    if (!written) return std::nullopt;
    const int declared_size = dbe::ValueBufferSize(declared_type, declared_sub_type);
    if (declared_size <= 0) return std::nullopt;
    // The buffer is both source and target: it holds the variant's own layout before the call and
    // the declared type's layout after it.
    if (!dbe::ConvertFieldValue(written->first, written->second, kCurrencyScale, declared_type,
                                static_cast<std::uint16_t>(declared_size), kCurrencyScale,
                                buffer)) {
      return std::nullopt;
    }
    std::size_t size = static_cast<std::size_t>(declared_size);
    // A string block is cut to its actual text and zero, so "abc" gives 4 bytes whatever the
    // declared size. Searching one byte less than the buffer keeps the size within 513.
    if (declared_type == dbe::kDataTypeString) size = strnlen(
        reinterpret_cast<const char*>(buffer.data()), buffer.size() - 1) + 1;
    buffer.resize(size);
    return buffer;
  } catch (const std::exception&) {
    // A value the declared type cannot hold is no value, not an error.
    return std::nullopt;
  }
}

}  // namespace dbc
