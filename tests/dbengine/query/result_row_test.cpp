// Copying a source field into a result field: whatever way the copy takes, the result record
// holds exactly what reading the source value and writing it into the result field would store,
// for every fixed-width type, strings included, and for NULL and odd presence bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/core/records/field_access.h"
#include "dbengine/query/result_row.h"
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

}  // namespace
}  // namespace dbe::testing
