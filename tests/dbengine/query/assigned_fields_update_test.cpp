// An UPDATE walked by its bounds on the primary index knows the fields it assigns and looks for
// moved keys only in the indexes over them: whichever fields it assigns (one index's, a
// composite index's second field, a field set to the value it holds, several at once), every
// index verifies whole and holds exactly the model's keys in order afterwards, with caches of
// many buffers and of one. A refusal part-way by a unique index
// leaves the files byte for byte as they were. A trigger that changes a field the statement
// does not assign moves that field's keys as well.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "dbengine/core/values/value_bytes.h"
#include "query_fixture.h"

namespace dbe::testing::assigned_fields_update_test {

constexpr int kRows = 600;

using Files = QueryDatabase::Files;

struct Row {
  int a = 0;
  int b = 0;
  std::string c;
  std::string note;
};
using Model = std::map<int, Row>;  // by Id

std::string Padded(const char* prefix, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%04d", prefix, value);
  return text;
}

// Fields: 1 Id, 2 A, 3 B, 4 C, 5 Note. Indexes: 0 the primary on Id, 1 ByA, 2 ByBC (B, C),
// 3 the unique ByC, 4 ByNoteA (Note, A).
class AssignedFieldsTable {
 public:
  explicit AssignedFieldsTable(bool one_buffer_caches) {
    if (one_buffer_caches) {
      db_.engine.MaxDataBufferCount = 1;
      db_.engine.MaxIndexBufferCount = 1;
    }
    Rows rows;
    for (int id = 0; id < kRows; ++id) {
      Row& row = model_[id];
      row = {id % 9, id % 5, Padded("c", id), Padded("n", id % 4)};
      rows.push_back({std::to_string(id), std::to_string(row.a), std::to_string(row.b), row.c,
                      row.note});
    }
    db_.CreateTable("assigned",
                    {{"Id", classlib::ftInteger},
                     {"A", classlib::ftInteger},
                     {"B", classlib::ftInteger},
                     {"C", classlib::ftString, 12},
                     {"Note", classlib::ftString, 10}},
                    {{"", {1}, true},
                     {"ByA", {2}},
                     {"ByBC", {3, 4}},
                     {"ByC", {4}, true},
                     {"ByNoteA", {5, 2}}},
                    rows);
  }

  Files TableFiles() const { return db_.TableFiles("assigned"); }

  // The model's Ids in the order of the index; keys that tie follow the rows' order of
  // insertion, which is the Ids' order.
  std::vector<std::string> ModelOrder(std::int32_t index) const {
    std::vector<std::tuple<int, std::string, int, int>> keys;
    for (const auto& [id, row] : model_) {
      switch (index) {
        case 0: keys.emplace_back(id, "", 0, id); break;
        case 1: keys.emplace_back(row.a, "", 0, id); break;
        case 2: keys.emplace_back(row.b, row.c, 0, id); break;
        case 3: keys.emplace_back(0, row.c, 0, id); break;
        default: keys.emplace_back(0, row.note, row.a, id); break;
      }
    }
    std::ranges::sort(keys);
    std::vector<std::string> ids;
    for (const auto& key : keys) ids.push_back(std::to_string(std::get<3>(key)));
    return ids;
  }

  void ExpectTableHoldsModel() {
    Rows expected;
    for (const auto& [id, row] : model_) {
      expected.push_back({std::to_string(id), std::to_string(row.a), std::to_string(row.b), row.c,
                          row.note});
    }
    EXPECT_EQ(db_.Select("SELECT Id, A, B, C, Note FROM assigned ORDER BY Id"), expected);
    ExpectIndexesHold(db_.directory, "assigned", 5, static_cast<std::int32_t>(model_.size()),
                      [this](std::int32_t index) { return ModelOrder(index); });
  }

  QueryDatabase db_;
  Model model_;
};

struct AssignCase {
  const char* set_where;  // after "UPDATE assigned SET "
  int low;
  int high;
  void (*change)(int id, Row& row);
};

const AssignCase kAssignCases[] = {
    {"A = A + 1 WHERE Id >= 0 AND Id <= 249", 0, 249, [](int, Row& row) { ++row.a; }},
    {"Note = 'zz' WHERE Id >= 100 AND Id <= 199", 100, 199,
     [](int, Row& row) { row.note = "zz"; }},
    {"C = 'd' || C WHERE Id >= 300 AND Id <= 419 COMMIT INTERVAL 17", 300, 419,
     [](int, Row& row) { row.c = "d" + row.c; }},
    {"B = B WHERE Id >= 0", 0, kRows, [](int, Row&) {}},
    {"B = 4 - B, Note = 'aa', A = A * 2 WHERE Id >= 50 AND Id <= 550", 50, 550,
     [](int, Row& row) {
       row.b = 4 - row.b;
       row.note = "aa";
       row.a *= 2;
     }},
    {"A = 0, C = C WHERE Id <= 80", 0, 80, [](int, Row& row) { row.a = 0; }},
};

const bool kCacheCases[] = {false, true};

std::string CacheName(bool one_buffer_caches) {
  return one_buffer_caches ? "caches of one buffer" : "caches of many buffers";
}

TEST(AssignedFieldsUpdateTest, EachAssignmentLeavesEveryIndexSoundAndInTheModelsOrder) {
  for (const bool one_buffer_caches : kCacheCases) {
    SCOPED_TRACE(CacheName(one_buffer_caches));
    AssignedFieldsTable table(one_buffer_caches);
    for (const AssignCase& row : kAssignCases) {
      SCOPED_TRACE(row.set_where);
      int expected = 0;
      for (auto& [id, model_row] : table.model_) {
        if (id < row.low || id > row.high) continue;
        row.change(id, model_row);
        ++expected;
      }
      EXPECT_EQ(table.db_.Change(std::string("UPDATE assigned SET ") + row.set_where), expected);
      table.ExpectTableHoldsModel();
    }
  }
}

// The fourth row's C would repeat the third's in the unique ByC: the statement is refused after
// three rows have moved their keys in ByBC and ByC, and takes them back.
TEST(AssignedFieldsUpdateTest, AUniqueRefusalPartWayLeavesTheFilesAsTheyWere) {
  for (const bool one_buffer_caches : kCacheCases) {
    SCOPED_TRACE(CacheName(one_buffer_caches));
    AssignedFieldsTable table(one_buffer_caches);
    const Files before = table.TableFiles();
    try {
      table.db_.Change(
          "UPDATE assigned SET A = A + 1, C = 'same' WHERE Id >= 10 AND Id <= 20 COMMIT "
          "INTERVAL 100");
      ADD_FAILURE() << "no key violation";
    } catch (const ELEDRAEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), LEDRA_KEYVIOL);
      EXPECT_EQ(error.ErrorIndexName(), "ByC");
    }
    EXPECT_TRUE(table.TableFiles() == before);
    table.ExpectTableHoldsModel();
  }
}

// Before each modify the trigger sets A, which the statement does not assign, to the negated Id.
void SetAInTrigger(void*, std::int32_t kind, TDataSession&, std::uint8_t* new_record,
                   const std::uint8_t*, std::int32_t, TDataCursor* cursor, TDataDirectory*) {
  if (kind != 2 || cursor == nullptr) return;
  const std::span record(new_record, static_cast<std::size_t>(cursor->GetRecordSize()));
  std::vector<std::uint8_t> value(4, 0);
  if (cursor->GetField(1, record, value)) return;
  WriteInt32LE(-ReadInt32LE(value), value);
  cursor->PutField(2, record, std::span<const std::uint8_t>(value));
}

TEST(AssignedFieldsUpdateTest, ATriggersChangeOfAnotherFieldMovesThatFieldsKeysToo) {
  AssignedFieldsTable table(false);
  table.db_.engine.SetTriggerHook(nullptr, &SetAInTrigger);
  EXPECT_EQ(table.db_.Change("UPDATE assigned SET Note = 'tt' WHERE Id >= 200 AND Id <= 260"),
            61);
  table.db_.engine.SetTriggerHook(nullptr, nullptr);
  for (int id = 200; id <= 260; ++id) table.model_[id] = {-id, table.model_[id].b,
                                                          table.model_[id].c, "tt"};
  table.ExpectTableHoldsModel();
}

}  // namespace dbe::testing::assigned_fields_update_test
