/*
 * Keeps a table's fields in order and resolves column names against them. Install gives the
 * verifier the list's address with a static callback, which casts the pointer back and lets
 * BindColumn copy the found field's number and type data into the column node. Because only the
 * address is handed over, the list must not move while the verifier uses it.
 */
#include "dbengine/sql/column_field_list.h"

#include "dbengine/sql/expression_verifier.h"

namespace dbe {
namespace {

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

void TColumnFieldList::Add(std::string name, classlib::TFieldType field_type,
                           std::int32_t size) {
  TColumnField field;
  field.Name = std::move(name);
  field.DataType = FieldTypeToDataType[field_type];
  field.SubType = FieldTypeToSubType[field_type];
  field.Size = size;
  Add(std::move(field));
}

std::int16_t TColumnFieldList::FindField(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // Among duplicate names the first added wins. Index plus one keeps 0 free for "not found".
    if (SameName(fields_[i].Name, name)) return static_cast<std::int16_t>(i + 1);
  }
  return 0;
}

// A string field of Size 20 takes 21 bytes, a binary field of Size 20 exactly 20.
std::int32_t TColumnFieldList::ValueSize(const TColumnField& field) {
  switch (field.DataType) {
    case kDataTypeString:
      return field.Size + 1;
    case kDataTypeBytes:
    case kDataTypeVarBytes:
      return field.Size;
    default:
      return ValueBufferSize(field.DataType, field.SubType);
  }
}

bool TColumnFieldList::BindColumn(TExpToken& column) const {
  const std::int16_t field_no = FindField(column.ColumnName);
  if (field_no == 0) return false;
  const TColumnField& field = fields_[static_cast<std::size_t>(field_no - 1)];
  column.FieldNo = field_no;
  column.DataType = field.DataType;
  column.SubType = field.SubType;
  column.SetDataSize(ValueSize(field));
  column.Scale = field.Scale;
  column.TableQualifier.clear();
  return true;
}

bool TColumnFieldList::BindColumnCallback(void* user_data, TExpToken& column) {
  return static_cast<const TColumnFieldList*>(user_data)->BindColumn(column);
}

void TColumnFieldList::Install(TExpressionVerifier& verifier) const {
  // The callback interface takes a plain void pointer; BindColumnCallback restores the const, so
  // the list is not modified.
  verifier.SetColumnCallback(const_cast<TColumnFieldList*>(this), &BindColumnCallback);
}

}  // namespace dbe
