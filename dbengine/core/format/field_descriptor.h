// One field definition of a table: the 768-byte record stored in the data file after its header
// and exchanged with the dataset components, with its little-endian codec, the stored width of
// each data type, and the two built-in fields RecordID and RecordHash.
//
// Stored layout (strings: a length byte and the characters):
//   offset size field            offset size field
//   0      2    FieldNumber       174    1    Required
//   2      61   Name (60)         175    1    CharCase (0 none, 1 lower, 2 upper)
//   63     101  Description (100) 176    101  MinValue (100)
//   164    1    DataType          277    101  MaxValue (100)
//   165    1    SubType           378    101  DefaultValue (100)
//   166    2    Size              479    1    Compression (zlib level of BLOB data)
//   168    1    Scale             480    1    Computed
//   169    2    PhysicalSize      481    4    Expression (run-time; stored as 0)
//   171    1    StoredScale       485    1    Hidden (run-time)
//   172    2    Offset            486    101  Origin (run-time)
//                                 587    2    SourceFieldNumber (run-time)
//                                 589    2    Position (run-time)
//                                 591    101  OriginDatabase (run-time)
//                                 692    76   reserved, zero
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/values/field_data_type.h"

namespace dbe {

inline constexpr std::int32_t kFieldDescriptorSize = 768;
inline constexpr std::uint16_t kRecordIDFieldNumber = 0xFFFF;
inline constexpr std::uint16_t kRecordHashFieldNumber = 0xFFFE;
inline constexpr std::int32_t kMaxFieldNameLength = 60;
inline constexpr std::int32_t kMaxFieldTextLength = 100;  // description, value texts, origin
inline constexpr std::uint8_t kCharCaseNone = 0;
inline constexpr std::uint8_t kCharCaseLower = 1;
inline constexpr std::uint8_t kCharCaseUpper = 2;
inline constexpr TFieldSubType kSubTypeRecordHash = 100;

struct TFieldDescriptor {
  std::uint16_t FieldNumber = 0;  // 1-based position
  std::string Name;
  std::string Description;
  TFieldDataType DataType = kDataTypeUnknown;
  TFieldSubType SubType = kSubTypeNone;
  std::uint16_t Size = 0;  // strings, bytes and variable bytes only
  std::uint8_t Scale = 0;  // BCD only
  std::uint16_t PhysicalSize = 0;  // stored width without the NULL byte
  std::uint8_t StoredScale = 0;
  std::uint16_t Offset = 0;  // of the NULL byte in the record
  bool Required = false;
  std::uint8_t CharCase = kCharCaseNone;
  std::string MinValue;
  std::string MaxValue;
  std::string DefaultValue;
  std::uint8_t Compression = 0;
  bool Computed = false;  // not stored: a column a query result computes
  // Run-time only: never read from a table's file.
  const void* Expression = nullptr;  // the query language's compiled expression, not owned
  bool Hidden = false;
  std::string Origin;  // "table.field"
  std::uint16_t SourceFieldNumber = 0;
  std::uint16_t Position = 0;
  std::string OriginDatabase;

  friend bool operator==(const TFieldDescriptor&, const TFieldDescriptor&) = default;
};

// The stored width of a value of the type (string: Size + 1, wide: 2 x Size + 1; bytes and
// variable bytes: Size); 0 for types without a stored form.
std::uint16_t PhysicalSizeOf(TFieldDataType data_type, TFieldSubType sub_type,
                             std::uint16_t size);

// String, Bytes and VarBytes: the types whose definition carries a size.
bool IsSizedType(TFieldDataType type);

// PhysicalSize and StoredScale from DataType, SubType, Size and Scale; the reserved types get
// Size 0.
void ComputePhysicalSize(TFieldDescriptor& field);

// Strings longer than their area are cut. Expression is written as 0.
// Throws std::out_of_range when out is shorter than kFieldDescriptorSize.
void EncodeFieldDescriptor(const TFieldDescriptor& field, std::span<std::uint8_t> out);
std::vector<std::uint8_t> EncodeFieldDescriptor(const TFieldDescriptor& field);

// A length byte larger than its area reads on into the following bytes, as the stored record
// always did, but never past the definition: the header check then finds the overlong text.
// Throws std::out_of_range when in is shorter than kFieldDescriptorSize.
TFieldDescriptor DecodeFieldDescriptor(std::span<const std::uint8_t> in);

// Zeroes Expression, Hidden, Origin, SourceFieldNumber, Position and OriginDatabase.
void ClearRunTimeFields(TFieldDescriptor& field);

// The built-in definitions; neither has a NULL byte.
TFieldDescriptor RecordIDDescriptor();
TFieldDescriptor RecordHashDescriptor();

}  // namespace dbe
