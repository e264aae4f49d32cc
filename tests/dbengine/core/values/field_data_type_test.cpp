/*
 * Pins the tables that tie the engine's pair of data type and subtype to the class library's field
 * types, in both directions, along with the widths and sizes that go with them. The numbers are
 * written out as literals, so a renumbered constant shows up as a failure. The mapping is not one
 * to one: several class library types share an engine pair, and some have no engine type at all.
 * Widths describe a value in memory, while field sizes are what a field definition may declare.
 */
#include "dbengine/core/values/field_data_type.h"

#include <gtest/gtest.h>

#include "platform/classlib/database_error.h"

namespace {

using namespace classlib;

TEST(FieldDataType, EngineTypesMapToClassLibraryTypes) {
  struct Case {
    const char* name;
    dbe::TFieldDataType data_type;
    dbe::TFieldSubType sub_type;
    TFieldType expected;
  } cases[] = {
      {"string", 1, 0, ftString},
      {"fixed char", 1, 31, ftFixedChar},
      {"wide string", 1, 32, ftWideString},
      {"guid", 1, 50, ftGuid},
      {"string with a BLOB subtype", 1, 22, ftString},
      {"date", 2, 0, ftDate},
      {"blob", 3, 0, ftBlob},
      {"memo", 3, 22, ftMemo},
      {"binary", 3, 23, ftBlob},
      {"formatted memo", 3, 24, ftMemo},
      {"graphic", 3, 26, ftGraphic},
      {"other binary", 3, 32, ftBlob},
      {"memo kind", 3, 33, ftMemo},
      {"last BLOB subtype", 3, 36, ftBlob},
      {"BLOB subtype beyond the range", 3, 37, ftBlob},
      {"BLOB subtype below the range", 3, 21, ftBlob},
      {"boolean", 4, 0, ftBoolean},
      {"smallint", 5, 0, ftSmallint},
      {"integer", 6, 0, ftInteger},
      {"auto-increment", 6, 29, ftAutoInc},
      {"float", 7, 0, ftFloat},
      {"money", 7, 21, ftCurrency},
      {"bcd", 8, 0, ftBCD},
      {"bytes", 9, 0, ftBytes},
      {"bytes ignore the guid subtype", 9, 50, ftBytes},
      {"time", 10, 0, ftTime},
      {"timestamp", 11, 0, ftDateTime},
      {"word", 12, 0, ftWord},
      {"unsigned 32", 13, 0, ftInteger},
      {"unused 14", 14, 0, ftUnknown},
      {"varbytes", 15, 0, ftVarBytes},
      {"cursor", 17, 0, ftUnknown},
      {"largeint", 18, 0, ftLargeint},
      {"unsigned 64", 19, 0, ftLargeint},
      {"adt", 20, 0, ftADT},
      {"nested table", 23, 0, ftDataSet},
      {"above the codes", 24, 0, ftUnknown},
      {"far above", 255, 22, ftUnknown},
  };
  // A subtype has meaning only together with its data type: 32 makes a string wide, but under a
  // BLOB it is just binary, and 50 turns a string into a guid yet leaves bytes as bytes. A subtype
  // that does not fit falls back to the plain type, as (1, 22) does to ftString.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(dbe::FieldTypeOf(row.data_type, row.sub_type), row.expected);
  }
}

TEST(FieldDataType, ClassLibraryTypesMapBack) {
  struct Case {
    TFieldType field_type;
    dbe::TFieldDataType data_type;
    dbe::TFieldSubType sub_type;
    TFieldType round_trip;
  } cases[] = {
      {ftString, 1, 0, ftString},         {ftGuid, 1, 50, ftGuid},
      {ftFixedChar, 1, 31, ftFixedChar},  {ftWideString, 1, 32, ftWideString},
      {ftCurrency, 7, 21, ftCurrency},    {ftAutoInc, 6, 29, ftAutoInc},
      {ftFmtMemo, 3, 22, ftMemo},         {ftParadoxOle, 3, 0, ftBlob},
      {ftOraClob, 3, 0, ftBlob},          {ftGraphic, 3, 26, ftGraphic},
      {ftDateTime, 11, 0, ftDateTime},    {ftLargeint, 18, 0, ftLargeint},
      {ftCursor, 17, 0, ftUnknown},       {ftDataSet, 23, 0, ftDataSet},
      {ftVariant, 0, 0, ftUnknown},       {ftTimeStamp, 0, 0, ftUnknown},
      {ftFMTBcd, 0, 0, ftUnknown},        {ftOraInterval, 0, 0, ftUnknown},
  };
  // Mapping there and back may lose detail, so each row names the type that returns: ftFmtMemo is
  // stored as (3, 22), which reads back as ftMemo. Types without an engine counterpart map to (0,
  // 0) and return as ftUnknown.
  for (const auto& row : cases) {
    SCOPED_TRACE(static_cast<int>(row.field_type));
    // Both tables are indexed by the enum's numeric value, so their entries must stay in the order
    // of TFieldType.
    EXPECT_EQ(dbe::FieldTypeToDataType[row.field_type], row.data_type);
    EXPECT_EQ(dbe::FieldTypeToSubType[row.field_type], row.sub_type);
    EXPECT_EQ(dbe::FieldTypeOf(row.data_type, row.sub_type), row.round_trip);
  }
}

TEST(FieldDataType, ValueWidths) {
  struct Case {
    dbe::TFieldDataType data_type;
    dbe::TFieldSubType sub_type;
    int width;
  } cases[] = {{1, 0, 513}, {1, 32, 256}, {1, 50, 39}, {1, 31, 513}, {2, 0, 4},  {3, 22, 513},
               {4, 0, 2},   {5, 0, 2},    {6, 29, 4},  {7, 21, 8},   {8, 0, 34}, {9, 0, 513},
               {10, 0, 4},  {11, 0, 8},   {12, 0, 2},  {13, 0, 0},   {15, 0, 513}, {18, 0, 8},
               {19, 0, 0},  {0, 0, 0},    {200, 0, 0}};
  // The width may depend on the subtype: a plain string takes 513 bytes, a wide one 256 and a guid
  // 39. Codes with no width, among them 200, which lies beyond the known types, give 0.
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << int(row.data_type) << "/" << int(row.sub_type));
    EXPECT_EQ(dbe::ValueBufferSize(row.data_type, row.sub_type), row.width);
    // Strings, bytes and BLOBs are sized per field: no fixed width.
    const bool sized = row.data_type == dbe::kDataTypeString || row.width == 513;
    // FixedValueSize sees no subtype, so it gives 0 for a string even where the buffer width is
    // 256 or 39; that is why strings are picked out by type and not by the width 513 alone.
    EXPECT_EQ(dbe::FixedValueSize(row.data_type), sized ? 0 : row.width);
  }
}

TEST(FieldDataType, CheckFieldSizeAcceptsOnlyTheTypesRange) {
  struct Case {
    const char* name;
    TFieldType field_type;
    std::int32_t size;
    bool accepted;
  } cases[] = {
      {"string 1", ftString, 1, true},
      {"string 512", ftString, 512, true},
      {"string 513", ftString, 513, false},
      {"guid 38", ftGuid, 38, true},
      {"varbytes 0", ftVarBytes, 0, false},
      {"bytes read as 16-bit: 65536 is 0", ftBytes, 65536, false},
      {"bytes read as 16-bit: 65537 is 1", ftBytes, 65537, true},
      {"bcd 32", ftBCD, 32, true},
      {"bcd 33", ftBCD, 33, false},
      {"bcd 0", ftBCD, 0, true},
      {"integer 4", ftInteger, 4, false},
      {"integer 0", ftInteger, 0, true},
      {"memo 1", ftMemo, 1, false},
  };
  // Byte types use only the low 16 bits of the size, so 65536 counts as 0 and is refused while
  // 65537 counts as 1 and passes. Types without a size of their own accept nothing but 0.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    if (row.accepted) {
      EXPECT_NO_THROW(dbe::CheckFieldSize(row.field_type, row.size));
    } else {
      try {
        dbe::CheckFieldSize(row.field_type, row.size);
        // Reached only if no exception came. It records a failure without throwing, so the handler
        // below does not hide it.
        ADD_FAILURE() << "accepted";
      } catch (const EDatabaseError& error) {
        EXPECT_STREQ(error.what(), "Invalid field size");
      }
    }
  }
}

// Types that take no size default to 0, the one value CheckFieldSize accepts for an integer; a
// guid defaults to 38.
TEST(FieldDataType, DefaultSizes) {
  EXPECT_EQ(dbe::DefaultFieldSize(ftString), 20);
  EXPECT_EQ(dbe::DefaultFieldSize(ftWideString), 20);
  EXPECT_EQ(dbe::DefaultFieldSize(ftVarBytes), 16);
  EXPECT_EQ(dbe::DefaultFieldSize(ftBCD), 4);
  EXPECT_EQ(dbe::DefaultFieldSize(ftArray), 10);
  EXPECT_EQ(dbe::DefaultFieldSize(ftGuid), 38);
  EXPECT_EQ(dbe::DefaultFieldSize(ftInteger), 0);
  EXPECT_EQ(dbe::DefaultFieldSize(ftMemo), 0);
}

}  // namespace
