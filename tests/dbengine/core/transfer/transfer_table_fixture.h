// A table of every value type that text files and streams carry, with helpers that write a
// record's values and read all records back as (NULL, bytes) per field for comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/records/field_access.h"
#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/stored_date_time.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/core/values/value_text.h"
#include "disk_directory_fixture.h"
#include "platform/classlib/bcd.h"

namespace dbe {

using TBytes = std::vector<std::uint8_t>;
// One record as read back: per field nothing for NULL, else its value bytes.
using TRecordValues = std::vector<std::optional<TBytes>>;

enum TTransferField : std::int32_t {
  kName = 1, kCount, kPrice, kAmount, kDay, kAt, kStamp, kFlag, kMemo
};

inline TBytes TextBytes(const std::string& text) {
  TBytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}
inline TBytes Int32Bytes(std::int32_t value) {
  TBytes bytes(4);
  WriteInt32LE(value, bytes);
  return bytes;
}
inline TBytes DoubleBytes(double value) {
  TBytes bytes(8);
  WriteDoubleLE(value, bytes);
  return bytes;
}
inline TBytes BcdBytes(classlib::Currency value, std::uint8_t scale) {
  TBytes bytes(classlib::kBcdSize);
  classlib::WriteBcd(CurrencyToBcd(scale, value), bytes);
  return bytes;
}
inline TBytes DateTimeBytes(TFieldDataType type, classlib::TDateTime value) {
  TBytes bytes(8);
  StoreDateTimeValue(bytes, type, value);
  if (type != kDataTypeTimestamp) bytes.resize(4);
  return bytes;
}
inline TBytes BooleanBytes(bool value) {
  TBytes bytes(2);
  WriteUInt16LE(value ? 1 : 0, bytes);
  return bytes;
}

class TransferTableTest : public DiskDirectoryTest {
 protected:
  // "Notes": Name VARCHAR(512), Count INTEGER, Price FLOAT, Amount DECIMAL(,2), Day DATE,
  // At TIME, Stamp TIMESTAMP, Flag BOOLEAN, Memo MEMO.
  void CreateTable(const std::string& name) {
    TTableDefinition definition;
    definition.Fields = {table_fixtures::Field("Name", classlib::ftString, 512),
                         table_fixtures::Field("Count", classlib::ftInteger, 0),
                         table_fixtures::Field("Price", classlib::ftFloat, 0),
                         table_fixtures::Field("Amount", classlib::ftBCD, 0),
                         table_fixtures::Field("Day", classlib::ftDate, 0),
                         table_fixtures::Field("At", classlib::ftTime, 0),
                         table_fixtures::Field("Stamp", classlib::ftDateTime, 0),
                         table_fixtures::Field("Flag", classlib::ftBoolean, 0),
                         table_fixtures::Field("Memo", classlib::ftMemo, 0)};
    definition.Fields[kAmount - 1].Scale = 2;
    table_fixtures::Number(definition.Fields);
    definition.PrimaryIndex = DefaultPrimaryIndexDescriptor();
    TDataCursor creator(directory_);
    creator.SetTableName(name);
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
  }

  // A new record with the values given (field number, bytes); the others NULL.
  void Append(TDataCursor& cursor, const std::vector<std::pair<std::int32_t, TBytes>>& values) {
    TBytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    cursor.InitRecord(record);
    for (const auto& [field, bytes] : values) {
      cursor.PutField(field, record, std::span<const std::uint8_t>(bytes));
    }
    cursor.AppendRecord(record, false, true, false, false, false);
  }

  // Every record in the active index's order.
  static std::vector<TRecordValues> ReadAll(TDataCursor& cursor) {
    std::vector<TRecordValues> records;
    TBytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    cursor.SetToBegin();
    while (cursor.GetNextRecord(record) == 0) {
      TRecordValues values;
      for (std::int32_t field = 1; field <= cursor.GetFieldCount(); ++field) {
        TBytes value(static_cast<std::size_t>(FieldValueBytes(cursor.GetFieldDesc(field))));
        if (cursor.GetField(field, record, value)) {
          values.emplace_back(std::nullopt);
        } else if (cursor.GetFieldDesc(field).DataType == kDataTypeString) {
          values.emplace_back(TextBytes(std::string(ValueText(value))));  // up to its end
        } else {
          values.emplace_back(value);
        }
      }
      records.push_back(values);
    }
    return records;
  }
};

}  // namespace dbe
