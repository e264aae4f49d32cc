/*
 * Translates between the engine's pairs of data type and subtype and the class library's field
 * types, and holds the widths and size limits that go with them. The forward direction looks at
 * the subtype first and falls back to a table indexed by data type. The reverse direction is
 * written once as a list of triples, from which two arrays indexed by library type are filled. A
 * round trip can lose detail: ftFmtMemo maps to the memo subtype, which comes back as ftMemo.
 */
#include "dbengine/core/values/field_data_type.h"

#include "platform/classlib/bcd.h"
#include "platform/classlib/database_error.h"

namespace dbe {

using namespace classlib;

// The position of an entry is its engine code, so codes without a library type need their
// ftUnknown placeholder to keep later entries in place.
constexpr std::array<TFieldType, kDataTypeCount> DataTypeToFieldType = {
    ftUnknown,   // 0
    ftString,    // 1
    ftDate,      // 2
    ftBlob,      // 3
    ftBoolean,   // 4
    ftSmallint,  // 5
    ftInteger,   // 6
    ftFloat,     // 7
    ftBCD,       // 8
    ftBytes,     // 9
    ftTime,      // 10
    ftDateTime,  // 11
    ftWord,      // 12
    ftInteger,   // 13 unsigned 32-bit
    ftUnknown,   // 14
    ftVarBytes,  // 15
    ftUnknown,   // 16
    ftUnknown,   // 17 cursor
    ftLargeint,  // 18
    ftLargeint,  // 19 unsigned 64-bit
    ftADT,       // 20
    ftArray,     // 21
    ftReference, // 22
    ftDataSet,   // 23
};

// Subtypes 22 to 36 start as ftBlob and four are then overridden, so the overrides must follow the
// loop. Binary (23) and OLE object (25) stay ftBlob.
constexpr std::array<TFieldType, kLastBlobSubType + 1> BlobSubTypeToFieldType = [] {
  std::array<TFieldType, kLastBlobSubType + 1> table{};
  for (int sub_type = kFirstBlobSubType; sub_type <= kLastBlobSubType; ++sub_type) {
    table[sub_type] = ftBlob;
  }
  table[kSubTypeMemo] = ftMemo;
  table[kSubTypeFormattedMemo] = ftMemo;
  table[kSubTypeGraphic] = ftGraphic;
  table[kSubTypeMemoKind] = ftMemo;
  return table;
}();

namespace {

struct TReverseEntry {
  TFieldType field_type;
  TFieldDataType data_type;
  TFieldSubType sub_type;
};

// One row for each library type: the arrays below are filled in row order, so a second row for the
// same type would replace the first. Types without a row keep 0 and 0. The OLE, typed binary and
// Oracle rows carry no subtype and therefore read back as plain ftBlob.
constexpr TReverseEntry kReverse[] = {
    {ftString, kDataTypeString, kSubTypeNone},
    {ftSmallint, kDataTypeSmallInt, kSubTypeNone},
    {ftInteger, kDataTypeInteger, kSubTypeNone},
    {ftWord, kDataTypeWord, kSubTypeNone},
    {ftBoolean, kDataTypeBoolean, kSubTypeNone},
    {ftFloat, kDataTypeFloat, kSubTypeNone},
    {ftCurrency, kDataTypeFloat, kSubTypeMoney},
    {ftBCD, kDataTypeBcd, kSubTypeNone},
    {ftDate, kDataTypeDate, kSubTypeNone},
    {ftTime, kDataTypeTime, kSubTypeNone},
    {ftDateTime, kDataTypeTimestamp, kSubTypeNone},
    {ftBytes, kDataTypeBytes, kSubTypeNone},
    {ftVarBytes, kDataTypeVarBytes, kSubTypeNone},
    {ftAutoInc, kDataTypeInteger, kSubTypeAutoInc},
    {ftBlob, kDataTypeBlob, kSubTypeNone},
    {ftMemo, kDataTypeBlob, kSubTypeMemo},
    {ftGraphic, kDataTypeBlob, kSubTypeGraphic},
    {ftFmtMemo, kDataTypeBlob, kSubTypeMemo},
    {ftParadoxOle, kDataTypeBlob, kSubTypeNone},
    {ftDBaseOle, kDataTypeBlob, kSubTypeNone},
    {ftTypedBinary, kDataTypeBlob, kSubTypeNone},
    {ftOraBlob, kDataTypeBlob, kSubTypeNone},
    {ftOraClob, kDataTypeBlob, kSubTypeNone},
    {ftCursor, kDataTypeCursor, kSubTypeNone},
    {ftFixedChar, kDataTypeString, kSubTypeFixedChar},
    {ftWideString, kDataTypeString, kSubTypeWideChar},
    {ftLargeint, kDataTypeLargeInt, kSubTypeNone},
    {ftADT, kDataTypeAdt, kSubTypeNone},
    {ftArray, kDataTypeArray, kSubTypeNone},
    {ftReference, kDataTypeReference, kSubTypeNone},
    {ftDataSet, kDataTypeNestedTable, kSubTypeNone},
    {ftGuid, kDataTypeString, kSubTypeGuid},
};

}  // namespace

// Filled at compile time, so a row whose field type lies beyond the array stops the build instead
// of writing out of bounds.
constexpr std::array<TFieldDataType, kFieldTypeCount> FieldTypeToDataType = [] {
  std::array<TFieldDataType, kFieldTypeCount> table{};
  for (const TReverseEntry& entry : kReverse) table[entry.field_type] = entry.data_type;
  return table;
}();

// Built from the same rows as FieldTypeToDataType, which keeps the two arrays in step; callers
// need both to tell ftCurrency (float, money) from ftFloat.
constexpr std::array<TFieldSubType, kFieldTypeCount> FieldTypeToSubType = [] {
  std::array<TFieldSubType, kFieldTypeCount> table{};
  for (const TReverseEntry& entry : kReverse) table[entry.field_type] = entry.sub_type;
  return table;
}();

int FixedValueSize(TFieldDataType data_type) {
  switch (data_type) {
    case kDataTypeDate:
    case kDataTypeInteger:
    case kDataTypeTime:
      return 4;
    case kDataTypeBoolean:
    case kDataTypeSmallInt:
    case kDataTypeWord:
      return 2;
    case kDataTypeFloat:
    case kDataTypeTimestamp:
    case kDataTypeLargeInt:
      return 8;
    case kDataTypeBcd:
      return classlib::kBcdSize;
    default:
      return 0;
  }
}

// Variable-size types get a fixed maximum here, while the others take their stored width. 513
// bytes hold the largest size CheckFieldSize admits, 512, plus a terminator; 39 hold the 38
// characters of a GUID field plus a terminator.
int ValueBufferSize(TFieldDataType data_type, TFieldSubType sub_type) {
  switch (data_type) {
    case kDataTypeString:
      if (sub_type == kSubTypeWideChar) return 256;
      if (sub_type == kSubTypeGuid) return 39;
      return 513;
    case kDataTypeBlob:
    case kDataTypeBytes:
    case kDataTypeVarBytes:
      return 513;
    default:
      return FixedValueSize(data_type);
  }
}

TFieldType FieldTypeOf(TFieldDataType data_type, TFieldSubType sub_type) {
  // The code is a full byte, up to 255, while the table read at the end has only 24 entries.
  if (data_type >= kDataTypeCount) return ftUnknown;
  switch (data_type) {
    case kDataTypeString:
      if (sub_type == kSubTypeFixedChar) return ftFixedChar;
      if (sub_type == kSubTypeWideChar) return ftWideString;
      if (sub_type == kSubTypeGuid) return ftGuid;
      break;
    case kDataTypeBlob:
      // The range test keeps the index inside the table and lets a BLOB with subtype 0 fall
      // through to ftBlob; its entry in the subtype table would be ftUnknown.
      if (sub_type >= kFirstBlobSubType && sub_type <= kLastBlobSubType) {
        return BlobSubTypeToFieldType[sub_type];
      }
      break;
    case kDataTypeInteger:
      if (sub_type == kSubTypeAutoInc) return ftAutoInc;
      break;
    case kDataTypeFloat:
      if (sub_type == kSubTypeMoney) return ftCurrency;
      break;
    default:
      break;
  }
  return DataTypeToFieldType[data_type];
}

int DefaultFieldSize(TFieldType field_type) {
  switch (field_type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
      return 20;
    case ftBytes:
    case ftVarBytes:
      return 16;
    case ftBCD:
      return 4;
    case ftArray:
      return 10;
    case ftGuid:
      return 38;
    default:
      return 0;
  }
}

// Only the low 16 bits of the size count. A size of -1 becomes 65535 and fails the upper bounds,
// so no separate sign test is needed.
void CheckFieldSize(TFieldType field_type, std::int32_t size) {
  const auto size16 = static_cast<std::uint16_t>(size);
  bool fits = false;
  switch (field_type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
    case ftBytes:
    case ftVarBytes:
      fits = size16 >= 1 && size16 <= 512;
      break;
    // Unlike the text and binary types, BCD accepts 0 here: its size is a number of decimals.
    case ftBCD:
      fits = size16 <= 32;
      break;
    default:
      fits = size16 == 0;
      break;
  }
  if (!fits) throw EDatabaseError("Invalid field size");
}

}  // namespace dbe
