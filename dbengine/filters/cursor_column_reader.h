// Column values of a cursor's record for the expression evaluator: filters and computed fields
// read their columns through it. A column token is bound to a table field by its name; its
// value comes from the record buffer by that field's number.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/sql/expression_evaluator.h"

namespace dbe {

class TDataCursor;

// The whole content of a BLOB or memo field of the record (the record holds only a reference),
// as TDataCursor::ViewBlobValue gives it: its parts where they lie in the BLOB file's read areas
// into views, else the value copied into value; both keep their storage from row to row.
// Returns the generation for which the views show the value.
using TBlobValueReader = std::function<std::uint64_t(
    const TFieldDescriptor& field, std::span<const std::uint8_t> record,
    std::vector<std::span<const std::uint8_t>>& views, std::vector<std::uint8_t>& value)>;

class TCursorColumnReader {
 public:
  explicit TCursorColumnReader(TDataCursor& cursor);

  // Reads BLOB and memo columns: the cursor's own BLOB access unless replaced; emptied, such a
  // column raises 10000 naming the field.
  TBlobValueReader ReadBlobValue;

  // The context that evaluates a tree over the record; the record must outlive the
  // evaluation and stay unchanged until the next Context. host may be null. A BLOB or memo
  // column met more than once in the tree (one per term of a search) is read once.
  TEvaluationContext Context(const std::span<const std::uint8_t>& record, TExpressionHost* host);

  // The verifier's column callback (user_data: the cursor): binds the name to a table field,
  // RecordID and RecordHash included; false for a name no field has.
  static bool BindFilterColumn(void* user_data, TExpToken& column);

  // The column's NULL flag and value from the record: a string up to its terminator plus one
  // byte, a memo as text with a terminator (NULL: an empty text), a BLOB whole.
  void GetFilterColumnValue(std::span<const std::uint8_t> record, TExpToken& column);

  // A field's value as a column gets it, before its data size is set: a string or memo up to
  // its first zero byte, a BLOB whole, any other value as stored. The bytes live in the record
  // or in the reader (until the next read of that field).
  struct TColumnValue {
    bool IsNull = false;
    std::span<const std::uint8_t> Bytes;
  };
  // The values of the fields (by number) of one record, given to take in order; a BLOB or memo
  // is read from its file. Raises 8962 for a field the record is too short for.
  void ReadValues(std::span<const std::uint8_t> record, std::span<const std::uint16_t> fields,
                  const std::function<void(const TColumnValue&)>& take);
  // Puts the value into the column with the data size a read from the record gives it.
  void PutValue(const TColumnValue& value, TExpToken& column) const;

 private:
  // A BLOB field's value as read for the record of the current context: its parts in the read
  // areas, or Bytes when there are none. Both kept from row to row for their storage.
  struct TBlobValue {
    std::uint16_t FieldNumber = 0;
    std::uint64_t Generation = 0;  // the context it was read for; 0: none
    std::vector<std::span<const std::uint8_t>> Views;
    std::uint64_t ViewGeneration = 0;  // of the read areas the views show
    std::vector<std::uint8_t> Bytes;
  };

  static void FillColumn(void* owner, const void* record, TExpToken& column);
  void ReadColumn(std::span<const std::uint8_t> record, TExpToken& column);
  TColumnValue ValueOf(std::span<const std::uint8_t> record, const TFieldDescriptor& field);
  // The BLOB field's value of the record, null for a NULL one: read, unless it was read for the
  // current context and still shows. Raises 10000 while ReadBlobValue is empty.
  TBlobValue* BlobValue(const TFieldDescriptor& field, std::span<const std::uint8_t> record);
  // The value in one piece: views are copied into Bytes.
  static std::span<const std::uint8_t> WholeValue(TBlobValue& value);
  // PutValue for the column's field, looked up already.
  static void PutFieldValue(const TColumnValue& value, const TFieldDescriptor& field,
                            TExpToken& column);
  // Puts the value into the column as PutValue does, copying its parts once.
  void PutBlobValue(const TBlobValue& value, const TFieldDescriptor& field,
                    TExpToken& column) const;

  TDataCursor& cursor_;
  std::vector<TBlobValue> blob_values_;  // one per BLOB field read so far
  // Counts contexts (and direct reads), so that a value read for one never serves another.
  std::uint64_t generation_ = 1;
};

}  // namespace dbe
