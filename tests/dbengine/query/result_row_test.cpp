// Copying a source field into a result field: whatever way the copy takes, the result record
// holds exactly what reading the source value and writing it into the result field would store,
// for every fixed-width type, strings included, and for NULL and odd presence bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/core/records/field_access.h"
#include "dbengine/filters/expression_field_evaluator.h"
#include "dbengine/query/result_row.h"
#include "dbengine/sql/exp_token.h"
#include "platform/classlib/field_type.h"
#include "query_fixture.h"

namespace dbe::testing {
namespace {

const std::vector<ColumnSpec> kColumns = {
    {"i", classlib::ftInteger},   {"s", classlib::ftSmallint}, {"w", classlib::ftWord},
    {"l", classlib::ftLargeint},  {"f", classlib::ftFloat},    {"c", classlib::ftCurrency},
    {"b", classlib::ftBoolean},   {"d", classlib::ftDate},     {"t", classlib::ftTime},
    {"dt", classlib::ftDateTime}, {"by", classlib::ftBytes, 6}, {"a", classlib::ftAutoInc},
    {"txt", classlib::ftString, 12}, {"fx", classlib::ftFixedChar, 8},
};

// A source and a result table of the same columns, open.
class ResultRowTest : public ::testing::Test {
 protected:
  ResultRowTest() {
    db.CreateTable("src", kColumns, {}, {});
    db.CreateTable("dst", kColumns, {}, {});
    source.Open("src", false);
    target.Open("dst", false);
  }

  QueryDatabase db;
  TDataCursor source{db.directory};
  TDataCursor target{db.directory};
};

TEST_F(ResultRowTest, ACopiedFieldStoresWhatAReadAndAWriteOfItsValueStore) {
  const auto source_size = static_cast<std::size_t>(source.GetRecordSize());
  const auto target_size = static_cast<std::size_t>(target.GetRecordSize());
  const struct {
    const char* name;
    std::uint8_t presence;
  } presences[] = {{"NULL", 0}, {"a value", 1}, {"a presence byte above 1", 2}};
  std::vector<std::uint8_t> scratch;
  for (std::size_t column = 0; column < kColumns.size(); ++column) {
    const auto field_no = static_cast<std::int32_t>(column + 1);
    const TFieldDescriptor& field = source.GetTableFieldDesc(field_no);
    for (const auto& presence : presences) {
      SCOPED_TRACE(kColumns[column].name + ", " + presence.name);
      // Value bytes no write would store: booleans above 1, texts with blanks and bytes past
      // their end.
      std::vector<std::uint8_t> record(source_size, 0);
      record[field.Offset] = presence.presence;
      for (std::size_t i = 1; i <= field.PhysicalSize; ++i) {
        record[field.Offset + i] = static_cast<std::uint8_t>(i % 5 == 0 ? ' ' : 0x41 + i * 7);
      }
      std::vector<std::uint8_t> expected(target_size, 0xAB);
      std::vector<std::uint8_t> value(static_cast<std::size_t>(FieldValueBytes(field)) + 8, 0);
      if (source.GetTableField(field_no, record, value)) {
        target.PutTableField(field_no, expected, std::nullopt);
      } else {
        target.PutTableField(field_no, expected, std::span<const std::uint8_t>(value));
      }
      std::vector<std::uint8_t> copied(target_size, 0xAB);
      CopyFieldValue(source, field_no, record, target, field_no, copied, scratch);
      EXPECT_EQ(copied, expected);
    }
  }
}

// A value of the field's own type, given in as many bytes as the field stores, more or fewer,
// stores what its conversion into the field's stored form and a write of that store: the
// bytes past the given ones count as zeros, those past the stored size are not taken.
TEST_F(ResultRowTest, ANodeValueStoresWhatItsStoredFormStores) {
  const auto target_size = static_cast<std::size_t>(target.GetRecordSize());
  for (std::size_t column = 0; column < kColumns.size(); ++column) {
    const auto field_no = static_cast<std::int32_t>(column + 1);
    const TFieldDescriptor& field = target.GetTableFieldDesc(field_no);
    const std::int32_t stored_size = FieldValueBytes(field);
    const struct {
      const char* name;
      std::int32_t data_size;
    } sizes[] = {{"stored size", stored_size}, {"more", stored_size + 3},
                 {"fewer", stored_size - 1}, {"two", 2}};
    for (const auto& size : sizes) {
      SCOPED_TRACE(kColumns[column].name + ", " + size.name);
      TExpToken node;
      node.Kind = kKindConstant;
      node.DataType = field.DataType;
      node.SetDataSize(size.data_size);
      // Booleans above 1, bytes past the given size that no store may take, texts longer
      // than their field and, given in the stored size, blanks to trim before a NUL.
      for (std::size_t i = 0; i < node.Value.size(); ++i) {
        node.Value[i] = static_cast<std::uint8_t>(0x41 + i * 7);
      }
      if (field.DataType == kDataTypeString && size.data_size == stored_size) {
        node.Value[3] = ' ';
        node.Value[4] = ' ';
        node.Value[5] = 0;
      }
      std::vector<std::uint8_t> expected(target_size, 0xAB);
      const auto stored = StoredFieldValue(target, field, node);
      if (stored) {
        target.PutTableField(field_no, expected, std::span<const std::uint8_t>(*stored));
      } else {
        target.PutTableField(field_no, expected, std::nullopt);
      }
      std::vector<std::uint8_t> written(target_size, 0xAB);
      PutNodeValue(target, field_no, written, node);
      EXPECT_EQ(written, expected);
    }
  }
}

// A string copied into a string field of another width or kind (trimming or keeping its
// blanks) stores what reading and writing it would: cut at its end or the target's width,
// blanks trimmed as the target trims them, an empty text as NULL.
TEST(ResultRowTextTest, ATextCopiedIntoAnotherStringFieldStoresWhatAReadAndAWriteStore) {
  QueryDatabase db;
  const std::vector<ColumnSpec> sources = {{"s12", classlib::ftString, 12},
                                           {"f8", classlib::ftFixedChar, 8}};
  const std::vector<ColumnSpec> targets = {{"s5", classlib::ftString, 5},
                                           {"s20", classlib::ftString, 20},
                                           {"f12", classlib::ftFixedChar, 12},
                                           {"f3", classlib::ftFixedChar, 3}};
  db.CreateTable("src", sources, {}, {});
  db.CreateTable("dst", targets, {}, {});
  TDataCursor source(db.directory);
  TDataCursor target(db.directory);
  source.Open("src", false);
  target.Open("dst", false);
  const struct {
    const char* name;
    std::uint8_t presence;
    std::string bytes;  // the stored value, zero-filled to the field's width
  } values[] = {{"NULL", 0, "abc"},
                {"a short text", 1, "abc"},
                {"trailing blanks", 1, "ab  "},
                {"all blanks", 1, "    "},
                {"empty with a presence byte", 1, ""},
                {"leading blanks", 1, "  ab"},
                {"no terminator", 2, std::string(20, 'x')},
                {"bytes past the terminator", 1, std::string("ab\0cd", 5)}};
  std::vector<std::uint8_t> scratch;
  for (std::int32_t from = 1; from <= static_cast<std::int32_t>(sources.size()); ++from) {
    const TFieldDescriptor& field = source.GetTableFieldDesc(from);
    for (std::int32_t to = 1; to <= static_cast<std::int32_t>(targets.size()); ++to) {
      for (const auto& value : values) {
        SCOPED_TRACE(sources[static_cast<std::size_t>(from - 1)].name + " into " +
                     targets[static_cast<std::size_t>(to - 1)].name + ", " + value.name);
        std::vector<std::uint8_t> record(static_cast<std::size_t>(source.GetRecordSize()), 0);
        record[field.Offset] = value.presence;
        for (std::size_t i = 0; i < value.bytes.size() && i < field.PhysicalSize; ++i) {
          record[field.Offset + 1 + i] = static_cast<std::uint8_t>(value.bytes[i]);
        }
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(target.GetRecordSize()), 0xAB);
        std::vector<std::uint8_t> read(static_cast<std::size_t>(FieldValueBytes(field)) + 8, 0);
        if (source.GetTableField(from, record, read)) {
          target.PutTableField(to, expected, std::nullopt);
        } else {
          target.PutTableField(to, expected, std::span<const std::uint8_t>(read));
        }
        std::vector<std::uint8_t> copied(expected.size(), 0xAB);
        const TFieldCopy copy(source, from, target, to);
        copy.Copy(record, copied, scratch);
        EXPECT_EQ(copied, expected);
      }
    }
  }
}

// A field that does not fit the record it is read from is damage, whichever way the copy goes.
TEST_F(ResultRowTest, ACopyFromARecordTooShortForTheFieldFails) {
  std::vector<std::uint8_t> copied(static_cast<std::size_t>(target.GetRecordSize()), 0);
  std::vector<std::uint8_t> scratch;
  for (const std::int32_t field_no : {1, 4, 13}) {
    SCOPED_TRACE(kColumns[static_cast<std::size_t>(field_no - 1)].name);
    const TFieldDescriptor& field = source.GetTableFieldDesc(field_no);
    std::vector<std::uint8_t> cut(static_cast<std::size_t>(field.Offset) + 2, 1);
    EXPECT_THROW(CopyFieldValue(source, field_no, cut, target, field_no, copied, scratch),
                 ELEDRAEngineError);
  }
}

// A string field whose header gives it no width (a damaged header read without checks) takes
// no byte of the record beyond its presence byte.
TEST_F(ResultRowTest, AStringFieldOfNoWidthWritesNothingPastItsPresenceByte) {
  constexpr std::int32_t kText = 13;  // "txt"
  auto& field = const_cast<TFieldDescriptor&>(target.GetTableFieldDesc(kText));
  ASSERT_EQ(field.DataType, kDataTypeString);
  field.PhysicalSize = 0;
  TExpToken node;
  node.Kind = kKindConstant;
  node.DataType = kDataTypeString;
  node.SetDataSize(8);
  for (std::size_t i = 0; i < 8; ++i) node.Value[i] = static_cast<std::uint8_t>('A' + i);
  const auto size = static_cast<std::size_t>(target.GetRecordSize());
  std::vector<std::uint8_t> written(size, 0xAB);
  PutNodeValue(target, kText, written, node);
  EXPECT_EQ(written[field.Offset], 0);  // no value: the field reads as NULL
  for (std::size_t i = field.Offset + 1u; i < size; ++i) EXPECT_EQ(written[i], 0xAB) << i;
}

}  // namespace
}  // namespace dbe::testing
