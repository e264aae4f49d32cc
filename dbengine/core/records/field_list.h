// A cursor's own copy of its field definitions, numbered from 1, each stamped with where it
// comes from ("table.field"), the record size including computed fields laid out behind the
// stored record, and the flags that tell record changes what work a record needs.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/core/format/field_descriptor.h"

namespace dbe {

inline constexpr std::size_t kMaxOriginLength = 100;

class TFieldList {
 public:
  // Copies the table's definitions. With stamp, every field's origin becomes table_name + "." +
  // its name and its origin database origin_database (each cut to 100 characters); the source
  // field number is always the field's own number.
  void BuildFieldList(std::span<const TFieldDescriptor> table_fields, std::int32_t record_size,
             bool stamp, const std::string& table_name, const std::string& origin_database);
  void FreeFieldDefs();
  // Installs a query result's fields: stored ones keep their offsets, computed ones are placed
  // behind the stored record (which is record_size bytes), each taking its width + 1.
  void PrepareFieldLayout(std::vector<TFieldDescriptor> fields, std::int32_t record_size);

  // The fields were installed by PrepareFieldLayout (a query result's), not copied from the
  // table.
  bool OwnFields() const { return own_fields_; }
  std::int32_t Count() const { return static_cast<std::int32_t>(fields_.size()); }
  std::int32_t RecordSize() const { return record_size_; }
  const std::vector<TFieldDescriptor>& Fields() const { return fields_; }
  // Moves on at every change of the definitions (never 0): an entry taken under one generation
  // is unchanged while the generation stays.
  std::uint64_t Generation() const { return generation_; }
  // The description is one of this list's entries.
  bool Holds(const TFieldDescriptor& field) const {
    const std::less<const TFieldDescriptor*> before;  // a total order, for unrelated addresses too
    return !before(&field, fields_.data()) && before(&field, fields_.data() + fields_.size());
  }

  // nullptr when absent. position: 1..Count().
  const TFieldDescriptor* ByPosition(std::int32_t position) const {
    if (position < 1 || position > Count()) return nullptr;
    return &fields_[static_cast<std::size_t>(position - 1)];
  }
  const TFieldDescriptor* ByNumber(std::int32_t number) const;
  // The first field of the name, letter case ignored.
  const TFieldDescriptor* ByName(std::string_view name) const;

  bool HasConstraints = false;
  bool HasDefaults = false;
  bool HasComputedFields = false;
  bool HasAutoIncrement = false;

 private:
  std::vector<TFieldDescriptor> fields_;
  std::int32_t record_size_ = 0;
  bool own_fields_ = false;
  std::uint64_t generation_ = 1;
};

}  // namespace dbe
