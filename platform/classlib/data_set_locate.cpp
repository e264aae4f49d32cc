// TDataSet: Locate and Lookup by scanning the records in the dataset's order.
#include "platform/classlib/data_set.h"
#include "platform/classlib/message_text.h"
#include "platform/classlib/text_compare.h"

namespace classlib {
namespace {

bool IsTextType(TFieldType type) {
  switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftGuid: case ftMemo:
    case ftFmtMemo:
      return true;
    default:
      return false;
  }
}

bool IsIntegerType(TFieldType type) {
  switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
      return true;
    default:
      return false;
  }
}

// A clear key matches only a null field, and a null field matches nothing else, so the typed
// comparisons below run on real values. The field's type, not the key's, picks the comparison. The
// caller sets last for the final key field, the one place where loPartialKey applies.
bool ValueMatches(const TField& field, const TVariant& key, bool last, TLocateOptions options) {
  if (key.IsClear()) return field.IsNull();
  if (field.IsNull()) return false;
  const TFieldType type = field.DataType();
  if (IsTextType(type)) {
    std::string value = field.AsString();
    const std::string wanted = key.AsString();
    // Cutting the value to the key's length makes this a prefix test: "Smith" against the key "Sm"
    // becomes "Sm" and matches. A value shorter than the key is left as it is and fails.
    if (last && (options & loPartialKey) != 0 && value.size() > wanted.size()) {
      value.resize(wanted.size());
    }
    return (options & loCaseInsensitive) != 0 ? AnsiSameText(value, wanted) : value == wanted;
  }
  if (type == ftBoolean) return field.AsBoolean() == key.AsBoolean();
  if (type == ftDate || type == ftTime || type == ftDateTime) {
    return field.AsDateTime() == key.AsDateTime();
  }
  // Comparing as 64-bit integers keeps large keys exact: 9007199254740993 has no exact double. A
  // floating-point key goes to the comparison below instead, so 2.5 equals no integer field.
  if (IsIntegerType(type) && key.VarType() != varDouble && key.VarType() != varSingle) {
    return field.AsLargeInt() == key.AsInt64();
  }
  return field.AsFloat() == key.AsFloat();
}

}  // namespace

// Fields and keys are paired by position, and the first mismatch ends the comparison. A single
// field accepts a bare value; otherwise the key must be an array with one element per field, or an
// error is raised.
bool TDataSet::RecordMatches(const std::vector<TField*>& fields, const TVariant& key_values,
                             TLocateOptions options) {
  if (fields.size() == 1 && !key_values.IsArray()) {
    return ValueMatches(*fields[0], key_values, true, options);
  }
  const std::vector<TVariant>& keys = key_values.Elements();
  if (keys.size() != fields.size()) {
    DatabaseError("The number of key values does not match the number of key fields");
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!ValueMatches(*fields[i], keys[i], i + 1 == fields.size(), options)) return false;
  }
  return true;
}

std::vector<TField*> TDataSet::LocateFields(const std::string& key_fields) const {
  std::vector<TField*> fields = GetFieldList(key_fields);
  if (fields.empty()) DatabaseError("No fields specified for locate");
  return fields;
}

// On success the match is left in temp_buffer_ with the dataset's cursor on it; Locate relies on
// the cursor, Lookup on the buffer. The active buffer is not written here.
bool TDataSet::ScanFor(const std::vector<TField*>& fields, const TVariant& key_values,
                       TLocateOptions options) {
  CursorPosChanged();
  const TDataSetState saved = SetTempState(dsFilter, temp_buffer_);
  bool found = false;
  try {
    InternalFirst();
    while (!found && GetRecord(temp_buffer_, gmNext, true) == grOK) {
      found = RecordMatches(fields, key_values, options);
    }
  } catch (...) {
    // The temporary state must be undone on both ways out, or the dataset would stay in dsFilter.
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return found;
}

bool TDataSet::Locate(const std::string& key_fields, const TVariant& key_values,
                      TLocateOptions options) {
  CheckBrowseMode();
  const std::vector<TField*> fields = LocateFields(key_fields);
  DoBeforeScroll();
  if (!ScanFor(fields, key_values, options)) return false;
  // The scan stopped on the match, so an exact resync fetches that record and makes it the active
  // one.
  Resync(rmExact | rmCenter);
  DoAfterScroll();
  return true;
}

// Reads the result fields straight from the match in temp_buffer_ and does no resync or scroll
// notices, so the active record is kept. No match gives Null.
TVariant TDataSet::Lookup(const std::string& key_fields, const TVariant& key_values,
                          const std::string& result_fields) {
  CheckBrowseMode();
  const std::vector<TField*> fields = LocateFields(key_fields);
  const std::vector<TField*> results = GetFieldList(result_fields);
  if (!ScanFor(fields, key_values, 0)) return TVariant::Null();
  // ScanFor has already restored the state, so it is set again here for the result fields to be
  // read from the matching record.
  const TDataSetState saved = SetTempState(dsCalcFields, temp_buffer_);
  std::vector<TVariant> values;
  try {
    for (TField* field : results) values.push_back(field->Value());
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  // One result field returns its plain value; several return an array in the order of
  // result_fields.
  if (values.size() == 1) return values[0];
  return TVariant(std::move(values));
}

}  // namespace classlib
