// The engine's field data types and subtypes, the width of a value of each in a value buffer,
// and the two-way mapping to the class library's field types. Read-only data.
#pragma once

#include <array>
#include <cstdint>

#include "platform/classlib/field_type.h"

namespace dbe {

// One unsigned byte in field descriptors; codes above kDataTypeNestedTable are unknown.
using TFieldDataType = std::uint8_t;

inline constexpr TFieldDataType kDataTypeUnknown = 0;
inline constexpr TFieldDataType kDataTypeString = 1;     // NUL-terminated 8-bit text
inline constexpr TFieldDataType kDataTypeDate = 2;       // int32 day number, 0001-01-01 is day 1
inline constexpr TFieldDataType kDataTypeBlob = 3;       // reference into the BLOB file
inline constexpr TFieldDataType kDataTypeBoolean = 4;    // uint16, above 1 reads as 1
inline constexpr TFieldDataType kDataTypeSmallInt = 5;   // int16
inline constexpr TFieldDataType kDataTypeInteger = 6;    // int32
inline constexpr TFieldDataType kDataTypeFloat = 7;      // IEEE 64-bit
inline constexpr TFieldDataType kDataTypeBcd = 8;        // the class library's 34-byte BCD
inline constexpr TFieldDataType kDataTypeBytes = 9;      // fixed-length binary
inline constexpr TFieldDataType kDataTypeTime = 10;      // int32 milliseconds since midnight
inline constexpr TFieldDataType kDataTypeTimestamp = 11; // double: day number * 86400000 + ms
inline constexpr TFieldDataType kDataTypeWord = 12;      // uint16
// The types below exist only so that the mappings stay total, apart from varbytes and largeint.
inline constexpr TFieldDataType kDataTypeUInt32 = 13;
inline constexpr TFieldDataType kDataTypeVarBytes = 15;  // variable-length binary
inline constexpr TFieldDataType kDataTypeCursor = 17;
inline constexpr TFieldDataType kDataTypeLargeInt = 18;  // int64
inline constexpr TFieldDataType kDataTypeUInt64 = 19;
inline constexpr TFieldDataType kDataTypeAdt = 20;
inline constexpr TFieldDataType kDataTypeArray = 21;
inline constexpr TFieldDataType kDataTypeReference = 22;
inline constexpr TFieldDataType kDataTypeNestedTable = 23;

inline constexpr int kDataTypeCount = kDataTypeNestedTable + 1;

// One unsigned byte; 0 = none. Refines a data type.
using TFieldSubType = std::uint8_t;

inline constexpr TFieldSubType kSubTypeNone = 0;
inline constexpr TFieldSubType kSubTypeMoney = 21;          // float
inline constexpr TFieldSubType kSubTypeMemo = 22;           // BLOB
inline constexpr TFieldSubType kSubTypeBinary = 23;         // BLOB
inline constexpr TFieldSubType kSubTypeFormattedMemo = 24;  // BLOB
inline constexpr TFieldSubType kSubTypeOleObject = 25;      // BLOB
inline constexpr TFieldSubType kSubTypeGraphic = 26;        // BLOB
inline constexpr TFieldSubType kSubTypeAutoInc = 29;        // integer
inline constexpr TFieldSubType kSubTypeFixedChar = 31;      // string
inline constexpr TFieldSubType kSubTypeWideChar = 32;       // string
inline constexpr TFieldSubType kSubTypeMemoKind = 33;       // BLOB
inline constexpr TFieldSubType kSubTypeGuid = 50;           // string

// BLOB subtypes with a class library type of their own run from 22 to 36.
inline constexpr TFieldSubType kFirstBlobSubType = kSubTypeMemo;
inline constexpr TFieldSubType kLastBlobSubType = 36;

// Constant-initialised, so usable during static initialisation.
// Indexed by engine data type: the class library type when no subtype rule applies.
extern const std::array<classlib::TFieldType, kDataTypeCount> DataTypeToFieldType;
// Indexed by subtype, kFirstBlobSubType..kLastBlobSubType (entries below are ftUnknown).
extern const std::array<classlib::TFieldType, kLastBlobSubType + 1> BlobSubTypeToFieldType;
// Indexed by class library type: the engine data type and subtype (0 and 0 when none).
extern const std::array<TFieldDataType, classlib::kFieldTypeCount> FieldTypeToDataType;
extern const std::array<TFieldSubType, classlib::kFieldTypeCount> FieldTypeToSubType;

// Bytes of one value of a fixed-width type (date, time, timestamp, the numbers, boolean, BCD);
// 0 for the sized types (string, bytes, BLOB) and the types tables do not store.
int FixedValueSize(TFieldDataType data_type);

// Bytes of a value buffer for one value of the type; 0 for types tables do not store.
int ValueBufferSize(TFieldDataType data_type, TFieldSubType sub_type);

// The class library type of an engine type and subtype: the string, BLOB, auto-increment and
// money subtypes refine the data type's own type; any other subtype leaves it.
classlib::TFieldType FieldTypeOf(TFieldDataType data_type, TFieldSubType sub_type);

// Size a new field definition of the class library type starts with.
int DefaultFieldSize(classlib::TFieldType field_type);

// Raises classlib::EDatabaseError "Invalid field size" unless the size, read as unsigned 16-bit,
// fits the type: the text and binary types 1..512, BCD 0..32, every other type 0.
// Callers skip the check for size 0 and for ftUnknown.
void CheckFieldSize(classlib::TFieldType field_type, std::int32_t size);

}  // namespace dbe
