/*
 * Translates field definitions between TFieldDescriptor and their fixed 768-byte stored form, and
 * derives the stored width of a field from its type. Encoding and decoding share one table of
 * offsets, so both must change together with it. Each checks the buffer's length once at the
 * start, which lets the text helpers and the single-byte accesses index without further tests. The
 * width calculation is separate: encoding writes PhysicalSize as it stands, so ComputePhysicalSize
 * has to run first when the type or size has changed.
 */
#include "dbengine/core/format/field_descriptor.h"

#include <algorithm>
#include <stdexcept>

#include "dbengine/core/values/value_bytes.h"

namespace dbe {

namespace {

// Offsets of the stored definition.
constexpr std::size_t kFieldNumberAt = 0;
// A text area is one length byte plus its capacity: the name starts at 2 and takes 1 + 60 bytes,
// so the description starts at 63.
constexpr std::size_t kNameAt = 2;
constexpr std::size_t kFieldDescriptionAt = 63;
constexpr std::size_t kDataTypeAt = 164;
constexpr std::size_t kSubTypeAt = 165;
constexpr std::size_t kSizeAt = 166;
constexpr std::size_t kScaleAt = 168;
constexpr std::size_t kPhysicalSizeAt = 169;
constexpr std::size_t kStoredScaleAt = 171;
constexpr std::size_t kOffsetAt = 172;
constexpr std::size_t kRequiredAt = 174;
constexpr std::size_t kCharCaseAt = 175;
constexpr std::size_t kMinValueAt = 176;
constexpr std::size_t kMaxValueAt = 277;
constexpr std::size_t kDefaultValueAt = 378;
constexpr std::size_t kCompressionAt = 479;
// The four bytes after this one, 481 to 484, have no constant; encoding leaves them at the zeros
// of its fill.
constexpr std::size_t kComputedAt = 480;
constexpr std::size_t kHiddenAt = 485;
constexpr std::size_t kOriginAt = 486;
constexpr std::size_t kSourceFieldNumberAt = 587;
constexpr std::size_t kPositionAt = 589;
// The last area ends at 591 + 101 = 692; the rest up to 768 stays zero.
constexpr std::size_t kOriginDatabaseAt = 591;

void NeedDescriptorBytes(std::size_t size) {
  if (size < static_cast<std::size_t>(kFieldDescriptorSize)) {
    throw std::out_of_range("field definition too short");
  }
}

// A 70-character name with capacity 60 is stored as the length 60 and its first 60 characters.
// Bytes after a shorter text are not touched, so the caller must have zeroed the area. The length
// fits its byte because the capacities used are 60 and 100.
void PutText(const std::string& text, std::size_t capacity, std::span<std::uint8_t> out,
             std::size_t at) {
  const std::size_t length = std::min(text.size(), capacity);
  out[at] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, out.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

std::string GetText(std::span<const std::uint8_t> in, std::size_t at) {
  // The limit is the end of the definition, not of the text area. At offset 591 it is 768 - 591 -
  // 1 = 176, so a length byte of 200 yields 176 characters; at offset 2 it is 765, more than a
  // length byte can ask for.
  const std::size_t available = kFieldDescriptorSize - at - 1;
  const std::size_t length = std::min<std::size_t>(in[at], available);
  const auto first = in.begin() + static_cast<std::ptrdiff_t>(at + 1);
  return std::string(first, first + static_cast<std::ptrdiff_t>(length));
}

}  // namespace

std::uint16_t PhysicalSizeOf(TFieldDataType data_type, TFieldSubType sub_type,
                             std::uint16_t size) {
  switch (data_type) {
    case kDataTypeString:
      // Size counts characters: 20 gives 21 bytes, or 41 for wide characters.
      return static_cast<std::uint16_t>(sub_type == kSubTypeWideChar ? 2 * size + 1 : size + 1);
    case kDataTypeBytes:
    case kDataTypeVarBytes:
      return size;
    case kDataTypeBlob:
      return 8;  // the reference into the BLOB file
    default:
      return static_cast<std::uint16_t>(FixedValueSize(data_type));
  }
}

bool IsSizedType(TFieldDataType type) {
  return type == kDataTypeString || type == kDataTypeBytes || type == kDataTypeVarBytes;
}

// Size is cleared before the width is worked out. Other types without a size keep a stray Size
// here, which leaves their width unaffected.
void ComputePhysicalSize(TFieldDescriptor& field) {
  switch (field.DataType) {
    case kDataTypeUInt32:
    case 14:
    case 16:
    case kDataTypeCursor:
      field.Size = 0;
      break;
    default:
      break;
  }
  field.PhysicalSize = PhysicalSizeOf(field.DataType, field.SubType, field.Size);
  field.StoredScale = field.Scale;
}

void EncodeFieldDescriptor(const TFieldDescriptor& field, std::span<std::uint8_t> out) {
  NeedDescriptorBytes(out.size());
  // Clears the unused ends of the text areas, the Expression bytes and the reserved tail. Only the
  // first 768 bytes of a longer buffer are written.
  std::fill_n(out.begin(), kFieldDescriptorSize, std::uint8_t{0});
  WriteUInt16LE(field.FieldNumber, out.subspan(kFieldNumberAt));
  PutText(field.Name, kMaxFieldNameLength, out, kNameAt);
  PutText(field.Description, kMaxFieldTextLength, out, kFieldDescriptionAt);
  out[kDataTypeAt] = field.DataType;
  out[kSubTypeAt] = field.SubType;
  WriteUInt16LE(field.Size, out.subspan(kSizeAt));
  out[kScaleAt] = field.Scale;
  WriteUInt16LE(field.PhysicalSize, out.subspan(kPhysicalSizeAt));
  out[kStoredScaleAt] = field.StoredScale;
  WriteUInt16LE(field.Offset, out.subspan(kOffsetAt));
  out[kRequiredAt] = field.Required ? 1 : 0;
  out[kCharCaseAt] = field.CharCase;
  PutText(field.MinValue, kMaxFieldTextLength, out, kMinValueAt);
  PutText(field.MaxValue, kMaxFieldTextLength, out, kMaxValueAt);
  PutText(field.DefaultValue, kMaxFieldTextLength, out, kDefaultValueAt);
  out[kCompressionAt] = field.Compression;
  out[kComputedAt] = field.Computed ? 1 : 0;
  out[kHiddenAt] = field.Hidden ? 1 : 0;
  PutText(field.Origin, kMaxFieldTextLength, out, kOriginAt);
  WriteUInt16LE(field.SourceFieldNumber, out.subspan(kSourceFieldNumberAt));
  WriteUInt16LE(field.Position, out.subspan(kPositionAt));
  PutText(field.OriginDatabase, kMaxFieldTextLength, out, kOriginDatabaseAt);
}

std::vector<std::uint8_t> EncodeFieldDescriptor(const TFieldDescriptor& field) {
  std::vector<std::uint8_t> out(kFieldDescriptorSize);
  EncodeFieldDescriptor(field, out);
  return out;
}

// The run-time fields are decoded too, except Expression, which stays null; ClearRunTimeFields
// resets them. In the flags, each nonzero byte counts as true.
TFieldDescriptor DecodeFieldDescriptor(std::span<const std::uint8_t> in) {
  NeedDescriptorBytes(in.size());
  TFieldDescriptor field;
  field.FieldNumber = ReadUInt16LE(in.subspan(kFieldNumberAt));
  field.Name = GetText(in, kNameAt);
  field.Description = GetText(in, kFieldDescriptionAt);
  field.DataType = in[kDataTypeAt];
  field.SubType = in[kSubTypeAt];
  field.Size = ReadUInt16LE(in.subspan(kSizeAt));
  field.Scale = in[kScaleAt];
  field.PhysicalSize = ReadUInt16LE(in.subspan(kPhysicalSizeAt));
  field.StoredScale = in[kStoredScaleAt];
  field.Offset = ReadUInt16LE(in.subspan(kOffsetAt));
  field.Required = in[kRequiredAt] != 0;
  field.CharCase = in[kCharCaseAt];
  field.MinValue = GetText(in, kMinValueAt);
  field.MaxValue = GetText(in, kMaxValueAt);
  field.DefaultValue = GetText(in, kDefaultValueAt);
  field.Compression = in[kCompressionAt];
  field.Computed = in[kComputedAt] != 0;
  field.Hidden = in[kHiddenAt] != 0;
  field.Origin = GetText(in, kOriginAt);
  field.SourceFieldNumber = ReadUInt16LE(in.subspan(kSourceFieldNumberAt));
  field.Position = ReadUInt16LE(in.subspan(kPositionAt));
  field.OriginDatabase = GetText(in, kOriginDatabaseAt);
  return field;
}

// Computed is kept, although it too describes a query result's column.
void ClearRunTimeFields(TFieldDescriptor& field) {
  field.Expression = nullptr;
  field.Hidden = false;
  field.Origin.clear();
  field.SourceFieldNumber = 0;
  field.Position = 0;
  field.OriginDatabase.clear();
}

TFieldDescriptor RecordIDDescriptor() {
  TFieldDescriptor field;
  field.FieldNumber = kRecordIDFieldNumber;
  field.Name = "RecordID";
  field.DataType = kDataTypeInteger;
  field.PhysicalSize = 4;
  // Points straight at the value, as there is no NULL byte: the ID takes bytes 5 to 8, the hash 9
  // to 24, which ends the 25-byte prefix.
  field.Offset = 5;
  return field;
}

TFieldDescriptor RecordHashDescriptor() {
  TFieldDescriptor field;
  field.FieldNumber = kRecordHashFieldNumber;
  field.Name = "RecordHash";
  field.DataType = kDataTypeBytes;
  field.SubType = kSubTypeRecordHash;
  field.Size = 16;
  field.PhysicalSize = 16;
  field.Offset = 9;
  return field;
}

}  // namespace dbe
