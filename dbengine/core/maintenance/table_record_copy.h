// The record copy of optimize and table copies: every record of the source cursor, in its
// active order, appended to the target with its RecordID and RecordHash kept.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dbengine/core/engine/data_table.h"

namespace dbe {

class TDataCursor;
struct TOpenTableDefinition;

// Requires: the target is open, exclusive and empty, with the fields of the source's that it
// holds under the same names, or, with shown_fields given, its fields are those the source's
// cursor numbers (in order: shown_fields[i] fills field i + 1). Progress goes to the source's
// progress callback. Afterwards the target carries the source's last auto-increment value and
// last RecordID.
void CopyRecordsInto(TDataCursor& source, TDataCursor& target, const TOpenTableDefinition& from,
                     std::span<const std::int32_t> shown_fields = {});

// The contents of a BLOB field of the source record put into a new BLOB of the target record's
// field (auto-free: written with the target record). The target's field is numbered as its
// table numbers it, the source's as its table does, or as its cursor does without
// source_table_numbering; a NULL source value leaves the target's NULL.
void CopyBlobValue(TDataCursor& source, std::int32_t source_field,
                   std::span<std::uint8_t> source_record, TDataCursor& target,
                   std::int32_t target_field, std::span<std::uint8_t> target_record,
                   bool source_table_numbering = true);

// For a copy of a cursor with fields of its own (a live query result's): the definition's
// fields become those the cursor shows that are not hidden, in its order, numbered from 1 under
// its names, each computed one stored as a plain field of its type. Indexes are kept as
// KeepIndexesWithin keeps them, those over table fields the copy holds, renumbered to the
// copy's fields. Returns the cursor's numbers of the fields copied.
std::vector<std::int32_t> DefineShownFieldCopy(const TDataCursor& source,
                                               TTableDefinition& definition, bool copy_indexes);

// The indexes a copy keeps: without copy_indexes only the RecordID index; with it, in order
// from the primary index, each index whose fields lie within the field count (the first kept
// serves as the primary index), and the text index when its fields do.
void KeepIndexesWithin(TTableDefinition& definition, std::int32_t field_count, bool copy_indexes);

}  // namespace dbe
