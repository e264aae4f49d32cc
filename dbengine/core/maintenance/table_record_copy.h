// The record copy of optimize and table copies: every record of the source cursor, in its
// active order, appended to the target with its RecordID and RecordHash kept.
#pragma once

#include <cstdint>
#include <span>

#include "dbengine/core/engine/data_table.h"

namespace dbe {

class TDataCursor;
struct TOpenTableDefinition;

// Requires: the target is open, exclusive and empty, with the fields of the source's that it
// holds under the same names. Progress goes to the source's progress callback. Afterwards the
// target carries the source's last auto-increment value and last RecordID.
void CopyRecordsInto(TDataCursor& source, TDataCursor& target, const TOpenTableDefinition& from);

// The contents of a BLOB field of the source record put into a new BLOB of the target record's
// field (auto-free: written with the target record). Fields are numbered as the tables number
// them; a NULL source value leaves the target's NULL.
void CopyBlobValue(TDataCursor& source, std::int32_t source_field,
                   std::span<std::uint8_t> source_record, TDataCursor& target,
                   std::int32_t target_field, std::span<std::uint8_t> target_record);

// The indexes a copy keeps: without copy_indexes only the RecordID index; with it, in order
// from the primary index, each index whose fields lie within the field count (the first kept
// serves as the primary index), and the text index when its fields do.
void KeepIndexesWithin(TTableDefinition& definition, std::int32_t field_count, bool copy_indexes);

}  // namespace dbe
