// Key layout: the keys BuildKey writes from its plan are, byte for byte, the keys the fields'
// definitions give one by one (FieldValueToKey per field, the RecordID suffix), for every kind
// of key field, NULLs, composite keys and the system fields, over many random and edge records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dbengine/core/btree/key_layout.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/key_encoding.h"
#include "dbengine/core/values/value_bytes.h"
#include "index_descriptor_builder.h"
#include "platform/classlib/bcd.h"

namespace dbe {
namespace key_layout_build_test {

using Bytes = std::vector<std::uint8_t>;

// One field of each key kind, laid out one after another from the record prefix on.
struct FieldSpec {
  TFieldDataType type;
  std::uint16_t physical_size;
};
constexpr FieldSpec kSpecs[] = {
    {kDataTypeInteger, 4},    // 1
    {kDataTypeLargeInt, 8},   // 2
    {kDataTypeSmallInt, 2},   // 3
    {kDataTypeBoolean, 2},    // 4
    {kDataTypeWord, 2},       // 5
    {kDataTypeFloat, 8},      // 6
    {kDataTypeTimestamp, 8},  // 7
    {kDataTypeDate, 4},       // 8
    {kDataTypeTime, 4},       // 9
    {kDataTypeBytes, 6},      // 10
    {kDataTypeString, 2},     // 11: one character
    {kDataTypeString, 9},     // 12
    {kDataTypeString, 31},    // 13
    {kDataTypeBcd, 34},       // 14
    {kDataTypeBlob, 8},       // 15: never a key field
};

// The field numbered n sits at fields[n - 1]; the tests look fields up by number that way.
struct Table {
  std::vector<TFieldDescriptor> fields;
  std::int32_t record_size = 0;
};

// Packs the fields without gaps. Each takes one presence byte, which Offset points at, and then
// its value, so the 15 specs fill 147 bytes after the record prefix: 132 of values and 15 of
// presence bytes.
Table MakeTable() {
  Table table;
  std::uint16_t offset = kRecordPrefixSize;
  for (const FieldSpec& spec : kSpecs) {
    TFieldDescriptor& field = table.fields.emplace_back();
    // The new field is already in the vector, so the vector's size is its number, counted from 1.
    field.FieldNumber = static_cast<std::uint16_t>(table.fields.size());
    field.DataType = spec.type;
    field.PhysicalSize = spec.physical_size;
    // A string's physical size includes its terminator: 31 bytes hold 30 characters.
    field.Size = spec.type == kDataTypeString ? spec.physical_size - 1 : 0;
    field.Offset = offset;
    offset = static_cast<std::uint16_t>(offset + 1 + spec.physical_size);
  }
  // Rounds up to a multiple of 8: an end at 172 gives 176, and an end at 176 stays as it is.
  table.record_size = (offset + 7) / 8 * 8;
  return table;
}

// The key field by field, as the definitions alone say it is made.
Bytes KeyByDefinitions(const TKeyLayout& layout, const Bytes& record, bool case_insensitive) {
  Bytes key;
  // Field direction plays no part here. The descending cases must give the same bytes as ascending
  // ones, because direction matters only when keys are compared.
  for (const TKeyField& field : layout.Fields()) {
    const TFieldDescriptor& definition = field.Field;
    // Starts as all zeros, which is already the finished image of a NULL field: presence byte 0
    // and a zero value of full width.
    Bytes part(static_cast<std::size_t>(field.KeyWidth) + 1, 0);
    // Any nonzero presence byte counts as a value. System fields have no such byte in the record,
    // so they are never NULL and their value starts right at Offset.
    if (field.IsSystem || record[definition.Offset] != 0) {
      const std::size_t value_at = definition.Offset + (field.IsSystem ? 0u : 1u);
      FieldValueToKey(definition.DataType, definition.PhysicalSize,
                      std::span(record).subspan(value_at, definition.PhysicalSize), part,
                      layout.Locale(), case_insensitive);
      // Set after the conversion, which is handed the whole part, presence byte included. A
      // record's presence byte of 2 or 3 therefore still becomes 1 in the key.
      part[0] = 1;
    }
    key.insert(key.end(), part.begin(), part.end());
  }
  // Only keys of a non-unique index end in the RecordID. It takes four bytes and, unlike a field,
  // has no presence byte.
  if (!layout.Unique()) {
    Bytes suffix(4);
    EncodeInt32Key(ReadInt32LE(std::span(record).subspan(kRecordIDAt, 4)), suffix);
    key.insert(key.end(), suffix.begin(), suffix.end());
  }
  return key;
}

// Values that sit at the edges of each encoding: signs, zero, extremes, negative zero.
void WriteEdgeValue(const TFieldDescriptor& field, std::span<std::uint8_t> value,
                    std::mt19937& random) {
  // Widening to 64 bits lets one list mix signed and unsigned constants. The caller's cast cuts
  // the result back, so -1 becomes all ones and then -1 again in the narrower type.
  const auto pick = [&random](auto... values) {
    const std::uint64_t all[] = {static_cast<std::uint64_t>(values)...};
    return all[random() % sizeof...(values)];
  };
  switch (field.DataType) {
    case kDataTypeInteger:
    case kDataTypeDate:
    case kDataTypeTime:
      // 0x80000000 becomes the smallest 32-bit integer. The four different bytes of 0x01020304
      // show up any mistake in byte order.
      WriteInt32LE(static_cast<std::int32_t>(pick(0, 1, -1, 0x7FFFFFFF, 0x80000000u, 0x01020304)),
                   value);
      break;
    case kDataTypeLargeInt:
      WriteInt64LE(static_cast<std::int64_t>(pick(0, 1, -1, 0x7FFFFFFFFFFFFFFFull,
                                                  0x8000000000000000ull, 0x0102030405060708ull)),
                   value);
      break;
    case kDataTypeSmallInt:
    case kDataTypeBoolean:
    case kDataTypeWord:
      // The same 16 bits serve signed and unsigned types: 0xFFFF is -1 as a signed number and
      // 65535 as a word, and 0x8000 is the smallest signed value.
      WriteUInt16LE(static_cast<std::uint16_t>(pick(0, 1, 0xFFFF, 0x7FFF, 0x8000, 0x0102)), value);
      break;
    case kDataTypeFloat:
    case kDataTypeTimestamp: {
      // 0.0 and -0.0 compare equal as doubles but differ in the sign bit, so their bytes are not
      // the same.
      const double doubles[] = {0.0, -0.0, 1.5, -1.5, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min()};
      WriteDoubleLE(doubles[random() % std::size(doubles)], value);
      break;
    }
    default:
      // One byte is picked and repeated over the whole width, since the argument is evaluated
      // once.
      std::fill(value.begin(), value.end(), static_cast<std::uint8_t>(pick(0, 0xFF, 'a')));
      break;
  }
}

// A record of random bytes: NULL bytes of 0, 1 or another value, texts of letters of either
// case with their terminator anywhere (or none), valid BCD values, and edge values.
Bytes RandomRecord(const Table& table, std::mt19937& random) {
  Bytes record(static_cast<std::size_t>(table.record_size));
  // Covers the prefix too, so the RecordID and RecordHash that system fields and the suffix read
  // are random as well.
  for (std::uint8_t& byte : record) byte = static_cast<std::uint8_t>(random());
  for (const TFieldDescriptor& field : table.fields) {
    // One field in four is NULL. Its value bytes are still filled in below, so a key that copied
    // them instead of writing zeros would fail the comparison.
    record[field.Offset] = static_cast<std::uint8_t>(random() % 4 == 0 ? 0 : random() % 3 + 1);
    const auto value = std::span(record).subspan(field.Offset + 1u, field.PhysicalSize);
    if (field.DataType == kDataTypeString) {
      // 0xE9 and 0xC9 are the two cases of one accented letter in Latin-1, which takes case
      // folding beyond ASCII. The modulus below leaves out the literal's own terminator.
      const char letters[] = "abcXYZ\xE9\xC9 z";
      for (std::uint8_t& byte : value) {
        byte = static_cast<std::uint8_t>(letters[random() % (sizeof letters - 1)]);
      }
      // Letters stay in place behind the terminator, and one text in four gets none and fills its
      // whole width.
      if (random() % 4 != 0) value[random() % value.size()] = 0;
    } else if (field.DataType == kDataTypeBcd) {
      // The cast comes before the subtraction so that the result can go negative: it runs from
      // -1000000 to 999999.
      const auto cents = static_cast<classlib::Currency>(random() % 2000000) - 1000000;
      classlib::WriteBcd(CurrencyToBcd(2, cents * 100), value);
    } else if (random() % 3 == 0) {
      WriteEdgeValue(field, value, random);
    }
  }
  return record;
}

TEST(KeyLayoutBuildTest, PlannedKeysMatchTheFieldByFieldKeys) {
  const Table table = MakeTable();
  struct Case {
    const char* name;
    // Field numbers in key order, counted from 1, or the number of a system field.
    std::vector<std::uint16_t> numbers;
    bool unique;
    bool case_insensitive;
    std::vector<int> descending;  // positions in numbers
  } cases[] = {
      {"integer", {1}, true, false, {}},
      {"integer with the RecordID suffix", {1}, false, false, {}},
      {"64-bit", {2}, true, false, {}},
      {"smallint, boolean, word", {3, 4, 5}, false, false, {}},
      {"float and timestamp", {6, 7}, true, false, {}},
      {"date and time", {8, 9}, false, false, {}},
      {"bytes", {10}, true, false, {}},
      {"one-character string", {11}, false, false, {}},
      {"string", {12}, false, false, {}},
      {"string, case folded", {12}, false, true, {}},
      {"long string, case folded", {13}, true, true, {}},
      {"BCD", {14}, false, false, {}},
      {"descending", {1, 12, 2}, false, true, {0, 2}},
      {"RecordID", {kRecordIDFieldNumber}, true, false, {}},
      {"RecordHash and RecordID", {kRecordHashFieldNumber, kRecordIDFieldNumber}, true, false, {}},
      {"composite with system fields", {13, 1, kRecordHashFieldNumber, 6, 3}, false, false, {1}},
      {"every kind", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, false, true, {3, 7}},
  };
  // The fixed seed makes failures repeatable. All cases draw from this one generator, so adding or
  // moving a case changes the records of those after it.
  std::mt19937 random(20261216);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The size must come out exactly, or Make gives no layout. An integer takes 4 + 1 bytes, so
    // its unique key has 5 and its non-unique key 9.
    std::int32_t key_size = row.unique ? 0 : 4;
    for (const std::uint16_t number : row.numbers) {
      const TFieldDescriptor field = number == kRecordIDFieldNumber     ? RecordIDDescriptor()
                                     : number == kRecordHashFieldNumber ? RecordHashDescriptor()
                                                                        : table.fields[number - 1];
      key_size += GetKeySize(field.DataType, field.PhysicalSize) + 1;
    }
    TIndexDescriptor index =
        Index("ByKinds", row.numbers, static_cast<std::uint16_t>(key_size), row.unique);
    index.CaseInsensitive = row.case_insensitive;
    for (const int position : row.descending) index.DescendingFields[position] = true;
    for (const std::uint32_t locale : {0u, 1033u}) {
      SCOPED_TRACE(locale);
      const std::optional<TKeyLayout> layout =
          TKeyLayout::Make(1, index, table.fields, table.record_size, locale);
      // Stops here if there is no layout, as the lines below dereference it.
      ASSERT_TRUE(layout.has_value());
      ASSERT_EQ(layout->KeySize(), key_size);
      for (int i = 0; i < 400; ++i) {
        const Bytes record = RandomRecord(table, random);
        // Stale bytes in the key buffer must all be overwritten.
        Bytes key(static_cast<std::size_t>(key_size), static_cast<std::uint8_t>(random()));
        layout->BuildKey(record, key);
        const Bytes expected = KeyByDefinitions(*layout, record, row.case_insensitive);
        // Ends the test at the first difference, since one wrong step in the plan would otherwise
        // fail for hundreds of records.
        ASSERT_EQ(key, expected) << "record " << i;
      }
    }
  }
}

// The limit is what the key reads, not the table's record size: a record cut off right after the
// key's last field is still accepted.
TEST(KeyLayoutBuildTest, RefusesRecordsShorterThanTheKeyReads) {
  const Table table = MakeTable();
  const std::optional<TKeyLayout> layout =
      TKeyLayout::Make(1, Index("ByTime", {9}, 5 + 4, false), table.fields, table.record_size, 0);
  ASSERT_TRUE(layout.has_value());
  const TFieldDescriptor& time = table.fields[8];
  Bytes key(5 + 4);
  // Ends with the last byte of the time value. Its presence byte is 0, so the length is checked
  // even where the field is NULL.
  Bytes record(static_cast<std::size_t>(time.Offset) + 1 + 4, 0);
  EXPECT_NO_THROW(layout->BuildKey(record, key));
  record.pop_back();
  EXPECT_THROW(layout->BuildKey(record, key), std::logic_error);
  const Bytes whole(static_cast<std::size_t>(table.record_size));
  // One byte less than the nine the key needs, this time with a record of full length.
  Bytes short_key(8);
  EXPECT_THROW(layout->BuildKey(whole, short_key), std::logic_error);
}

}  // namespace key_layout_build_test
}  // namespace dbe
