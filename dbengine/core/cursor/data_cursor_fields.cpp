// The cursor's field access and its lookups of fields and indexes by number and name.
#include <string>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/records/field_access.h"
#include "dbengine/core/cursor/table_definition_checks.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {

// Reads and writes field values in record buffers and resolves fields and indexes by number,
// position or name. Two sets of definitions are in play: the cursor's own in fields_, which may
// include computed fields and other layouts, and the table's stored ones, reached through the
// Table variants while the cursor is open. The value methods first resolve a descriptor, then
// check that the field lies within both the buffer and the record size, and only then touch bytes.
// Writing a stored field through PutField also brings the computed fields of that record up to
// date.
void TDataCursor::CheckFieldPlacement(const TFieldDescriptor& field,
                                      std::size_t buffer_size) const {
  const std::int32_t limit =
      static_cast<std::int32_t>(std::min<std::size_t>(buffer_size, GetRecordSize()));
  if (!FieldFitsRecord(field, limit)) RaiseError(LEDRA_HEADERCORRUPT);
}

bool TDataCursor::GetField(std::int32_t field_number, std::span<const std::uint8_t> record,
                           std::span<std::uint8_t> value) const {
  const TFieldDescriptor& field = GetFieldDesc(field_number);
  CheckFieldPlacement(field, record.size());
  return ReadFieldValue(field, record, value);
}

// Differs from GetField in the definitions used: the record must be laid out as the table stores
// it, not as the cursor shows it.
bool TDataCursor::GetTableField(std::int32_t field_number, std::span<const std::uint8_t> record,
                                std::span<std::uint8_t> value) const {
  const TFieldDescriptor& field = GetTableFieldDesc(field_number);
  CheckFieldPlacement(field, record.size());
  return ReadFieldValue(field, record, value);
}

void TDataCursor::PutField(std::int32_t field_number, std::span<std::uint8_t> record,
                           std::optional<std::span<const std::uint8_t>> value,
                           bool computed_write, bool blob_empty) {
  const TFieldDescriptor& field = GetFieldDesc(field_number);
  // A plain write to a computed field is dropped without an error; the caller has to say that it
  // is a computed write.
  if (field.Computed && !computed_write) return;
  CheckFieldPlacement(field, record.size());
  WriteFieldValue(field, record, value, blob_empty, locale_);
  // Any stored field may feed an expression, so each such write recomputes. A computed write does
  // not, which keeps it from starting another round.
  if (!field.Computed) ComputeFields(record);
}

void TDataCursor::SetFieldDefs(std::vector<TFieldDescriptor> fields) {
  // Checked before anything changes, so a faulty list leaves the present layout and record as they
  // were.
  if (auto fault = CheckFieldDefinitions(fields, false, true)) RaiseFault(*fault);
  // An open table gives the size of its stored record; a closed cursor falls back on the size of
  // the layout it has now.
  const std::int32_t stored_size =
      Active() ? table_->DataFile().State().Header().RecordSize : fields_.RecordSize();
  fields_.PrepareFieldLayout(std::move(fields), stored_size);
  DropDeferredRecord();
  // The old bytes followed the old layout, so the buffer starts again at the new size, filled with
  // zeros.
  current_record_.assign(static_cast<std::size_t>(fields_.RecordSize()), 0);
}

void TDataCursor::ComputeFields(std::span<std::uint8_t> record) {
  // The evaluator receives this cursor and can come back here through PutField; the flag ends such
  // a nested call at once.
  if (!fields_.HasComputedFields || computing_) return;
  computing_ = true;
  try {
    // Positions count from 1. Results go straight into the record, so it already holds the new
    // values of computed fields at lower positions while those at higher ones still have their
    // earlier values.
    for (std::int32_t position = 1; position <= fields_.Count(); ++position) {
      const TFieldDescriptor& field = *fields_.ByPosition(position);
      if (!field.Computed || field.Expression == nullptr) continue;
      // The evaluator is required only once a field with an expression turns up; without one the
      // error names that field.
      if (ComputedFieldEvaluator == nullptr) RaiseError(LEDRA_INVALIDFLDTYPE, field.Name);
      CheckFieldPlacement(field, record.size());
      const auto value = ComputedFieldEvaluator->Evaluate(*this, field, record, locale_);
      if (value) {
        WriteFieldValue(field, record, std::span<const std::uint8_t>(*value), false, locale_);
      } else {
        // An evaluation without a result is written as no value, so an earlier result does not
        // linger in the record.
        WriteFieldValue(field, record, std::nullopt, false, locale_);
      }
    }
  } catch (...) {
    // Without this reset a single failed expression would leave the flag set, and later calls
    // would return without computing.
    computing_ = false;
    throw;
  }
  computing_ = false;
}

// Resolves the number against the table's definitions; the overload taking a descriptor does the
// writing.
void TDataCursor::PutTableField(std::int32_t field_number, std::span<std::uint8_t> record,
                                std::optional<std::span<const std::uint8_t>> value,
                                bool blob_empty) const {
  PutTableField(GetTableFieldDesc(field_number), record, value, blob_empty);
}

void TDataCursor::PutTableField(const TFieldDescriptor& field, std::span<std::uint8_t> record,
                                std::optional<std::span<const std::uint8_t>> value,
                                bool blob_empty) const {
  // Computed fields are passed over silently, and unlike PutField nothing is recomputed after the
  // write.
  if (field.Computed) return;
  CheckFieldPlacement(field, record.size());
  WriteFieldValue(field, record, value, blob_empty, locale_);
}

// --- Lookups ----------------------------------------------------------------------------------


const TFieldDescriptor& TDataCursor::GetFieldDescByIndex(std::int32_t position) const {
  const TFieldDescriptor* field = fields_.ByPosition(position);
  // The position goes into the error as text, since there is no field name to report.
  if (field == nullptr) RaiseError(LEDRA_OUTOFRANGE, std::to_string(position));
  return *field;
}

const TFieldDescriptor& TDataCursor::FindFieldDescByNumber(std::int32_t field_number) const {
  const TFieldDescriptor* field = fields_.ByNumber(field_number);
  if (field == nullptr) RaiseError(LEDRA_OUTOFRANGE, std::to_string(field_number));
  return *field;
}

namespace {

// The two built-in fields live with the data file; a static copy serves every cursor.
const TFieldDescriptor& RecordIDField() {
  // Built on first use and kept until the program ends, so references to it can be handed out
  // freely.
  static const TFieldDescriptor field = RecordIDDescriptor();
  return field;
}
const TFieldDescriptor& RecordHashField() {
  static const TFieldDescriptor field = RecordHashDescriptor();
  return field;
}

// RecordID and RecordHash by their numbers, which a signed 16-bit field number holds as -1 and
// -2; null for every other number.
const TFieldDescriptor* SystemField(std::int32_t field_number) {
  if (field_number == kRecordIDFieldNumber || field_number == -1) return &RecordIDField();
  if (field_number == kRecordHashFieldNumber || field_number == -2) return &RecordHashField();
  return nullptr;
}

}  // namespace

const TFieldDescriptor& TDataCursor::SystemOrNumberedFieldDesc(std::int32_t field_number) const {
  // The built-in fields come first: their numbers belong to neither the positions nor the numbered
  // list and would raise below.
  if (const TFieldDescriptor* system = SystemField(field_number)) return *system;
  if (FieldNumbersArePositions()) return GetFieldDescByIndex(field_number);
  return FindFieldDescByNumber(field_number);
}

// Works on the stored definitions, so on a closed cursor only the two built-in fields can be found
// and other numbers raise.
const TFieldDescriptor& TDataCursor::GetTableFieldDesc(std::int32_t field_number) const {
  if (const TFieldDescriptor* system = SystemField(field_number)) return *system;
  if (Active()) {
    const std::vector<TFieldDescriptor>& table_fields = table_->DataFile().State().Fields();
    if (FieldNumbersArePositions()) {
      // Positions count from 1 and the vector from 0: with 5 fields, number 3 reads element 2,
      // while 0 and 6 fall through to the error.
      if (field_number >= 1 && field_number <= static_cast<std::int32_t>(table_fields.size())) {
        return table_fields[static_cast<std::size_t>(field_number - 1)];
      }
    } else {
      for (const TFieldDescriptor& field : table_fields) {
        if (field.FieldNumber == field_number) return field;
      }
    }
  }
  RaiseError(LEDRA_OUTOFRANGE, std::to_string(field_number));
  return RecordIDField();  // not reached: RaiseError raises for a code
}

// The span views the table's own list, so it must not be kept once the table closes or its
// definitions change. A closed cursor gives an empty span.
std::span<const TFieldDescriptor> TDataCursor::GetTableFieldDescs() const {
  if (!Active()) return {};
  return table_->DataFile().State().Fields();
}

const TFieldDescriptor& TDataCursor::FindField(const std::string& name) const {
  const TFieldDescriptor* field = fields_.ByName(name);
  if (field == nullptr) RaiseError(LEDRA_OUTOFRANGE, name);
  return *field;
}

bool TDataCursor::FieldExists(const std::string& name) const {
  return fields_.ByName(name) != nullptr;
}

// Names match without regard to case. The built-in names are tried first and are found even on a
// closed cursor; the result is a copy, so it stays valid after the table closes.
std::optional<TFieldDescriptor> TDataCursor::FindTableField(const std::string& name) const {
  if (CompareIgnoreCase(name, RecordIDField().Name) == 0) return RecordIDField();
  if (CompareIgnoreCase(name, RecordHashField().Name) == 0) return RecordHashField();
  if (!Active()) return std::nullopt;
  for (const TFieldDescriptor& field : table_->DataFile().State().Fields()) {
    if (CompareIgnoreCase(field.Name, name) == 0) return field;
  }
  return std::nullopt;
}

std::int32_t TDataCursor::GetTableFieldNumber(const std::string& name) const {
  const std::optional<TFieldDescriptor> field = FindTableField(name);
  // Turns the empty result of FindTableField into an error, so a returned number belongs to an
  // existing field.
  if (!field) RaiseError(LEDRA_OUTOFRANGE, name);
  return field->FieldNumber;
}

std::optional<TFieldDescriptor> TDataCursor::GetSourceField(const std::string& name) const {
  const TFieldDescriptor& field = FindField(name);
  // Source number 0 marks a field with no stored field behind it, which gives an empty result; an
  // unknown name has already raised in FindField.
  if (field.SourceFieldNumber == 0) return std::nullopt;
  return GetTableFieldDesc(field.SourceFieldNumber);
}

std::int32_t TDataCursor::GetBlobFieldCount() const {
  std::int32_t count = 0;
  // Counts the cursor's own fields, which can differ from the table's.
  for (const TFieldDescriptor& field : fields_.Fields()) {
    if (field.DataType == kDataTypeBlob) ++count;
  }
  return count;
}

const TIndexDescriptor& TDataCursor::GetIndexDesc(std::int32_t index_number) const {
  // The bound is the number of index entries, not of defined indexes, so entries beyond the last
  // secondary index can be read too.
  if (!Active() || index_number < 0 || index_number >= kIndexEntryCount) {
    RaiseError(LEDRA_OUTOFRANGE, std::to_string(index_number));
  }
  return table_->IndexFile().GetIndexDescriptor(index_number);
}

}  // namespace dbe
