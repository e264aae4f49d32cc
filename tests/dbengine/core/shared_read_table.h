// The table of the two-process read test, shared by the test and the helper process that reads
// it: an integer Id (primary index), a Rank (secondary index), a short Note and a Body BLOB of
// several blocks, so that a change can reach the data, the index and the BLOB file alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dbe {

class TDataCursor;
class TDataDirectory;

namespace shared_read {

inline constexpr const char* kTableName = "Shared";
inline constexpr std::int32_t kByRank = 1;

struct TRow {
  std::int32_t Rank = 0;
  std::string Note;
  std::string Body;
};

void CreateTable(TDataDirectory& directory);
// A body of the size whose bytes follow from the seed.
std::string Body(std::size_t size, std::uint8_t seed);
// The record Append writes, its Body open for writing: the caller posts it, or cancels it
// and frees its BLOBs.
std::vector<std::uint8_t> NewRecord(TDataCursor& cursor, std::int32_t id, const TRow& row);
// The record Modify writes: the row of the id, read for the change, with the values.
std::vector<std::uint8_t> ChangedRecord(TDataCursor& cursor, std::int32_t id, const TRow& row);
void Append(TDataCursor& cursor, std::int32_t id, const TRow& row);
// Replaces the row of the id; throws std::runtime_error when there is none.
void Modify(TDataCursor& cursor, std::int32_t id, const TRow& row);
// The row of the id as "<rank> <note> <body size> <body digest>", or "none".
std::string Describe(TDataCursor& cursor, std::int32_t id);
std::string Describe(const TRow& row);
// The row of a record the cursor stands on, as Describe gives it.
std::string DescribeRecord(TDataCursor& cursor, std::vector<std::uint8_t> record);
// The cursor's next row (GetNextRecord) as "<id> " and Describe's answer, or "end".
std::string NextInRankOrder(TDataCursor& cursor);
// The ids in Rank order, blank-separated.
std::string RankOrder(TDataCursor& cursor);

}  // namespace shared_read
}  // namespace dbe
