// The table of the write-failure and crash tests, shared by the tests and the helper process
// that writes it: a unique primary index on Name, a secondary index on Rank, and a long Text
// that makes records large and index pages (1024 bytes) split early. Also the crash test's
// transactions, planned from a seed, so that the writing and the checking process agree on
// what each committed transaction stored.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "dbengine/core/engine/data_table.h"

namespace dbe {

class TDataCursor;
class TDataDirectory;

namespace write_test {

inline constexpr const char* kTableName = "Rows";
inline constexpr std::int32_t kName = 1;
inline constexpr std::int32_t kRank = 2;
inline constexpr std::int32_t kText = 3;
inline constexpr std::int32_t kByRank = 1;

struct TRow {
  std::int32_t Rank = 0;
  std::string Text;
  friend bool operator==(const TRow&, const TRow&) = default;
};
using TRows = std::map<std::string, TRow>;  // by name
// For test failure messages.
void PrintTo(const TRow& row, std::ostream* out);

TTableDefinition Definition();
void CreateTable(TDataDirectory& directory);

std::vector<std::uint8_t> NewRecord(TDataCursor& cursor, const std::string& name,
                                    const TRow& row);
void SetRecord(TDataCursor& cursor, std::vector<std::uint8_t>& record, const std::string& name,
               const TRow& row);
std::string NameOf(const TDataCursor& cursor, const std::vector<std::uint8_t>& record);
TRow RowOf(const TDataCursor& cursor, const std::vector<std::uint8_t>& record);
// Every row the cursor reads, in the primary index's order.
TRows RowsOf(TDataCursor& cursor);

// Stands on the record of the name (primary index active); false when there is none.
bool GoTo(TDataCursor& cursor, const std::string& name);
// Appends with the dataset's flags.
void Append(TDataCursor& cursor, const std::string& name, const TRow& row);
// The record of the name gets the new name and row (an edit under the session's protocol).
void Modify(TDataCursor& cursor, const std::string& name, const std::string& new_name,
            const TRow& row);
void Delete(TDataCursor& cursor, const std::string& name);

// One write of a crash-test transaction: an append of a new name, or a modify of the row of an
// existing one (its name kept).
struct TPlannedWrite {
  bool IsAppend = true;
  std::string Name;
  TRow Row;
};
// The writes of transaction number (1, 2, ...) of the seed, given the rows stored before it.
std::vector<TPlannedWrite> PlanTransaction(std::uint32_t seed, std::int32_t number,
                                           const TRows& rows);
void ApplyPlan(const std::vector<TPlannedWrite>& plan, TRows& rows);

}  // namespace write_test
}  // namespace dbe
