// TLEDRAParams: the parameters in the engine's form (descriptors, one value buffer, BLOB
// copies) and back.
#include <algorithm>
#include <cstring>
#include <limits>

#include "dbengine/components/params.h"
#include "dbengine/core/values/field_data_type.h"
#include "platform/classlib/message_text.h"

namespace dbc {
namespace {

// Counted in bytes of text: 512 still fits in the slot itself, 513 goes out as a BLOB.
constexpr std::size_t kMaxStringParam = 512;
constexpr std::size_t kBlobSlotSize = 8;  // 32-bit length, 32-bit index into the BLOB copies

// Relies on the BLOB types standing next to each other in the enumeration, from ftBlob to
// ftTypedBinary.
bool IsBlobKind(classlib::TFieldType type) {
  return type >= classlib::ftBlob && type <= classlib::ftTypedBinary;
}

// A null parameter reads as empty text, so it is never long and keeps its string type.
bool IsLongText(const TLEDRAParam& param) {
  const classlib::TFieldType type = param.DataType();
  return (type == classlib::ftString || type == classlib::ftFixedChar ||
          type == classlib::ftWideString) &&
         param.AsString().size() > kMaxStringParam;
}

// A string (not fixed-width) holding nothing but trailing blanks travels as NULL.
bool IsBlankString(const dbe::TFieldDescriptor& descriptor, const TLEDRAParam& param) {
  if (descriptor.DataType != dbe::kDataTypeString || descriptor.SubType == dbe::kSubTypeFixedChar) {
    return false;
  }
  const std::string text = param.AsString();
  // Empty text also finds nothing and so counts as blank. "a  " finds index 0 and is sent with its
  // blanks.
  return text.find_last_not_of(' ') == std::string::npos;
}

}  // namespace

// Works in two passes: the first lays out descriptors and offsets, the second fills the buffer,
// which by then has its final size. An ftSmallint followed by the ftString "abc" gets offsets 0
// and 3, with value sizes 2 and 4, and 8 bytes in all including the two indicator bytes.
TEngineParams TLEDRAParams::ParamsToEngine() const {
  TEngineParams result;
  std::size_t total = 0;
  std::vector<std::size_t> sizes;
  for (int i = 0; i < Count(); ++i) {
    const TLEDRAParam& param = (*this)[i];
    const classlib::TFieldType type = param.DataType();
    dbe::TFieldDescriptor descriptor;
    descriptor.FieldNumber = static_cast<std::uint16_t>(i + 1);
    descriptor.Name = param.Name().substr(0, 60);
    const bool as_blob = IsLongText(param) || IsBlobKind(type);
    descriptor.DataType = as_blob ? dbe::kDataTypeBlob : dbe::FieldTypeToDataType[type];
    descriptor.SubType = IsLongText(param) ? dbe::kSubTypeMemo : dbe::FieldTypeToSubType[type];
    // Tested before GetDataSize is called, so a type unknown to the engine is reported with the
    // parameter's name in this message.
    if (descriptor.DataType == dbe::kDataTypeUnknown) {
      classlib::DatabaseError("No parameter type for parameter '%s'", {param.Name()});
    }
    const std::size_t size =
        as_blob ? kBlobSlotSize : static_cast<std::size_t>(param.GetDataSize());
    // The cap only prevents wrap-around until the total is checked below; a size that needs it
    // makes that check fail.
    descriptor.Size = static_cast<std::uint16_t>(std::min<std::size_t>(size, 0xFFFF));
    if (type == classlib::ftBCD) descriptor.Scale = 4;
    descriptor.Offset = static_cast<std::uint16_t>(std::min<std::size_t>(total, 0xFFFF));
    total += size + 1;
    // Slot offsets and the buffer's size are 16-bit in the engine's descriptors.
    if (total > 0xFFFF) classlib::DatabaseError("Parameter values too large");
    sizes.push_back(size);
    result.Descriptors.push_back(descriptor);
  }
  // Zero filling presets each indicator to null, so skipped parameters need no further writing.
  result.Values.assign(total, 0);
  for (int i = 0; i < Count(); ++i) {
    const TLEDRAParam& param = (*this)[i];
    const dbe::TFieldDescriptor& descriptor = result.Descriptors[static_cast<std::size_t>(i)];
    const std::span<std::uint8_t> slot(result.Values.data() + descriptor.Offset,
                                       sizes[static_cast<std::size_t>(i)] + 1);
    if (param.IsNull() || IsBlankString(descriptor, param)) continue;
    slot[0] = 1;
    if (descriptor.DataType == dbe::kDataTypeBlob) {
      // Only values that are present add a copy, so the index counts copies and not parameters:
      // after a null BLOB, the BLOB "xyz" gets length 3 and index 0.
      result.Blobs.push_back(param.AsString());
      const auto length = static_cast<std::uint32_t>(result.Blobs.back().size());
      const auto index = static_cast<std::uint32_t>(result.Blobs.size() - 1);
      std::memcpy(slot.data() + 1, &length, 4);
      std::memcpy(slot.data() + 5, &index, 4);
    } else {
      param.GetData(slot.subspan(1));
    }
  }
  return result;
}

// Bad slots raise an error midway, leaving the parameters read so far in the collection; the
// update bracket is closed before the error goes on.
void TLEDRAParams::EngineToParams(const TEngineParams& params) {
  BeginUpdate();
  Clear();
  try {
    for (const dbe::TFieldDescriptor& descriptor : params.Descriptors) {
      // The type comes from the descriptor alone, so a long string that was sent as a memo BLOB
      // doesn't return as ftString.
      const classlib::TFieldType type = dbe::FieldTypeOf(descriptor.DataType, descriptor.SubType);
      TLEDRAParam& param = CreateParam(descriptor.Name, type);
      const bool is_blob = descriptor.DataType == dbe::kDataTypeBlob;
      const std::size_t width = is_blob ? kBlobSlotSize : descriptor.Size;
      const std::size_t offset = descriptor.Offset;
      // The offset is tested first because the unsigned subtraction would otherwise wrap. With 8
      // bytes and offset 3, 8 - 3 - 1 leaves 4 bytes for the value.
      if (offset >= params.Values.size() || params.Values.size() - offset - 1 < width) {
        classlib::DatabaseError("Invalid parameter data");
      }
      if (params.Values[offset] == 0) {
        param.Clear();
        continue;
      }
      const std::span<const std::uint8_t> value(params.Values.data() + offset + 1, width);
      if (is_blob) {
        std::uint32_t length = 0;
        std::uint32_t index = 0;
        std::memcpy(&length, value.data(), 4);
        std::memcpy(&index, value.data() + 4, 4);
        // The length may be less than the copy, in which case only that many leading bytes are
        // taken, but never more.
        if (index >= params.Blobs.size() || length > params.Blobs[index].size()) {
          classlib::DatabaseError("Invalid parameter data");
        }
        // Set directly and not through SetData, which would take the slot's length and index for
        // the content and turn most BLOB kinds into ftBlob.
        param.SetDataType(type);
        param.SetValue(classlib::TVariant(params.Blobs[index].substr(0, length)));
      } else {
        param.SetData(value);
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

}  // namespace dbc
