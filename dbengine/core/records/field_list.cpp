/*
 * Fills a field list either from a table's definitions or from a query result's, and finds entries
 * by number or name with a linear scan. Both ways of filling go through FreeFieldDefs first, which
 * matters because they only ever turn flags on.
 */
#include "dbengine/core/records/field_list.h"

#include "dbengine/core/base/locale_text.h"

namespace dbe {

void TFieldList::BuildFieldList(std::span<const TFieldDescriptor> table_fields, std::int32_t record_size,
                       bool stamp, const std::string& table_name,
                       const std::string& origin_database) {
  // This empties the list before the copy, so table_fields must not view this list's own entries.
  FreeFieldDefs();
  record_size_ = record_size;
  fields_.assign(table_fields.begin(), table_fields.end());
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    TFieldDescriptor& field = fields_[i];
    if (field.DataType == kDataTypeInteger && field.SubType == kSubTypeAutoInc) {
      HasAutoIncrement = true;
    }
    if (field.Required || !field.MinValue.empty() || !field.MaxValue.empty()) {
      HasConstraints = true;
    }
    if (!field.DefaultValue.empty()) HasDefaults = true;
    field.SourceFieldNumber = field.FieldNumber;
    if (stamp) {
      field.Origin = (table_name + "." + field.Name).substr(0, kMaxOriginLength);
      field.OriginDatabase = origin_database.substr(0, kMaxOriginLength);
    }
  }
}

void TFieldList::PrepareFieldLayout(std::vector<TFieldDescriptor> fields, std::int32_t record_size) {
  FreeFieldDefs();
  fields_ = std::move(fields);
  record_size_ = record_size;
  own_fields_ = true;
  for (TFieldDescriptor& field : fields_) {
    if (!field.Computed) continue;
    HasComputedFields = true;
    // Each computed field starts where the record ends so far, with one extra byte for presence: a
    // 50-byte record with computed widths 4 and 10 gives offsets 50 and 55 and a final size of 66.
    field.Offset = static_cast<std::uint16_t>(record_size_);
    record_size_ += field.PhysicalSize + 1;
  }
}

void TFieldList::FreeFieldDefs() {
  fields_.clear();
  // Tells holders of entry pointers that their entries are gone, even if a new one lands at the
  // same address.
  ++generation_;
  record_size_ = 0;
  own_fields_ = false;
  HasConstraints = HasDefaults = HasComputedFields = HasAutoIncrement = false;
}

const TFieldDescriptor* TFieldList::ByNumber(std::int32_t number) const {
  for (const TFieldDescriptor& field : fields_) {
    if (field.FieldNumber == number) return &field;
  }
  return nullptr;
}

const TFieldDescriptor* TFieldList::ByName(std::string_view name) const {
  for (const TFieldDescriptor& field : fields_) {
    if (CompareIgnoreCase(field.Name, name) == 0) return &field;
  }
  return nullptr;
}

}  // namespace dbe
