// A fixture for appending records as one batch: a table of two indexes in a temporary folder,
// rows built from numbers, and the table's contents in each index's order as text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/values/value_bytes.h"
#include "disk_directory_fixture.h"
#include "index_descriptor_builder.h"

namespace dbe::record_batch {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kName = 1;
constexpr std::int32_t kRank = 2;
constexpr std::int32_t kByRank = 1;

// Name VARCHAR(10) as the unique primary key, Rank INTEGER under a secondary index.
class RecordBatchAppendTest : public DiskDirectoryTest {
 protected:
  void Create(const std::string& table) {
    TTableDefinition definition;
    definition.Fields = {table_fixtures::Field("Name", classlib::ftString, 10),
                         table_fixtures::Field("Rank", classlib::ftInteger, 0)};
    table_fixtures::Number(definition.Fields);
    definition.PrimaryIndex = Index("", {kName}, 0, true);
    definition.SecondaryIndexes = {Index("ByRank", {kRank}, 0, false)};
    TDataCursor creator(directory_);
    creator.SetTableName(table);
    creator.Exclusive = true;
    creator.CreateTable(definition, false, false);
  }

  static void Open(TDataCursor& cursor, const std::string& table, bool batch_allowed) {
    cursor.NoTriggers = batch_allowed;
    cursor.Open(table, true);
  }

  // The rows laid one after another: names "n<k>" and ranks k % 7 for the given k.
  static Bytes Rows(TDataCursor& cursor, const std::vector<std::int32_t>& numbers) {
    const auto size = static_cast<std::size_t>(cursor.GetRecordSize());
    Bytes rows(numbers.size() * size);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      const std::span<std::uint8_t> record = std::span(rows).subspan(i * size, size);
      cursor.InitRecord(record);
      const std::string name = "n" + std::to_string(numbers[i]);
      cursor.PutField(kName, record,
                      std::span(reinterpret_cast<const std::uint8_t*>(name.c_str()),
                                name.size() + 1));
      std::uint8_t rank[4];
      WriteInt32LE(numbers[i] % 7, rank);
      cursor.PutField(kRank, record, std::span<const std::uint8_t>(rank));
    }
    return rows;
  }

  // Every index verified whole, then each record as "name/rank/RecordID" in its order.
  static std::vector<std::string> Contents(TDataCursor& cursor) {
    std::vector<std::string> lines;
    for (std::int32_t index : {0, kByRank}) {
      cursor.SetIndexNumber(index);
      const std::int32_t count = cursor.GetTableRecordCount();
      if (count > 0) {
        EXPECT_TRUE(cursor.VerifyIndexPage(cursor.Table()->IndexFile().GetRootPage(index),
                                           nullptr, count));
      }
      Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
      Bytes name(16);
      Bytes rank(8);
      cursor.SetToBegin();
      while (cursor.GetNextRecord(record) == 0) {
        cursor.GetField(kName, record, name);
        cursor.GetField(kRank, record, rank);
        lines.push_back(std::string(reinterpret_cast<const char*>(name.data())) + "/" +
                        std::to_string(ReadInt32LE(rank)) + "/" +
                        std::to_string(RecordIDOf(record)));
      }
      lines.push_back("--");
    }
    return lines;
  }
};

}  // namespace dbe::record_batch
