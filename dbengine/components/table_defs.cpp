#include "dbengine/components/table_defs.h"

#include "dbengine/core/values/field_data_type.h"
#include "platform/classlib/message_text.h"
#include "platform/os/code_page.h"

namespace dbc {

void TLEDRAFieldDef::SetDataType(classlib::TFieldType type) {
  data_type_ = type;
  size_ = dbe::DefaultFieldSize(type);
  Changed();
}

void TLEDRAFieldDef::SetSize(std::int32_t size) {
  size_ = size;
  Changed();
  if (data_type_ != classlib::ftUnknown && size != 0) dbe::CheckFieldSize(data_type_, size);
}

TLEDRAFieldDef& TLEDRAFieldDefs::Add(const std::string& name, classlib::TFieldType type,
                                     std::int32_t size, bool required,
                                     const std::string& default_value,
                                     const std::string& min_value, const std::string& max_value,
                                     const std::string& description, TFieldCharCase char_case,
                                     std::uint8_t compression, std::int32_t field_no) {
  if (name.empty()) classlib::DatabaseError("Field name missing");
  BeginUpdate();
  TLEDRAFieldDef& def = TCollection::Add();
  try {
    def.FieldNo = field_no;
    def.Name = name;
    def.SetDataType(type);
    def.SetSize(size);
    def.Required = required;
    def.DefaultValue = default_value;
    def.MinValue = min_value;
    def.MaxValue = max_value;
    def.Description = description;
    def.CharCase = char_case;
    def.Compression = compression;
  } catch (...) {
    Delete(def.Index());
    EndUpdate();
    throw;
  }
  EndUpdate();
  return def;
}

TLEDRAFieldDef* TLEDRAFieldDefs::FindDef(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    if (os::Cp1252SameText((*this)[i].Name, name)) return &(*this)[i];
  }
  return nullptr;
}

TLEDRAFieldDef& TLEDRAFieldDefs::Find(const std::string& name) const {
  TLEDRAFieldDef* def = FindDef(name);
  if (def == nullptr) classlib::DatabaseError("Field '%s' not found", {name});
  return *def;
}

std::string TLEDRAIndexDef::DisplayName() const {
  if (Name.empty() && (options_ & ixPrimary) != 0) return "<Primary>";
  return Name;
}

void TLEDRAIndexDef::SetFields(const std::string& fields) {
  options_ &= static_cast<TIndexOptions>(~ixExpression);
  fields_ = fields;
  Changed();
}

void TLEDRAIndexDef::SetDescFields(const std::string& fields) {
  if (fields == desc_fields_) return;
  if (!fields.empty()) options_ |= ixDescending;
  desc_fields_ = fields;
  Changed();
}

void TLEDRAIndexDef::SetOptions(TIndexOptions options) {
  if (options == options_) return;
  options_ = options;
  if ((options & ixDescending) != 0 && desc_fields_.empty()) desc_fields_ = fields_;
  Changed();
}

TLEDRAIndexDef& TLEDRAIndexDefs::Add(const std::string& name, const std::string& fields,
                                     TIndexOptions options, const std::string& desc_fields,
                                     TIndexCompression compression, bool no_key_statistics) {
  if (FindDef(name) != nullptr) classlib::DatabaseError("Duplicate index name '%s'", {name});
  TLEDRAIndexDef& def = TCollection::Add();
  def.Name = name;
  def.SetFields(fields);
  def.SetDescFields(desc_fields);
  def.SetOptions(options | (desc_fields.empty() ? 0 : ixDescending));
  def.Compression = compression;
  def.NoKeyStatistics = no_key_statistics;
  return def;
}

TLEDRAIndexDef* TLEDRAIndexDefs::FindDef(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    if (os::Cp1252SameText((*this)[i].Name, name)) return &(*this)[i];
  }
  return nullptr;
}

TLEDRAIndexDef& TLEDRAIndexDefs::Find(const std::string& name) const {
  TLEDRAIndexDef* def = FindDef(name);
  if (def == nullptr) classlib::DatabaseError("Index '%s' not found", {name});
  return *def;
}

TLEDRAIndexDef* TLEDRAIndexDefs::GetIndexForFields(const std::string& fields,
                                                   bool case_insensitive) const {
  auto usable = [case_insensitive](const TLEDRAIndexDef& def) {
    if ((def.Options() & (ixDescending | ixExpression)) != 0) return false;
    return !case_insensitive || (def.Options() & ixCaseInsensitive) != 0;
  };
  for (int i = 0; i < Count(); ++i) {
    TLEDRAIndexDef& def = (*this)[i];
    if (usable(def) && os::Cp1252SameText(def.Fields(), fields)) return &def;
  }
  for (int i = 0; i < Count(); ++i) {
    TLEDRAIndexDef& def = (*this)[i];
    const std::string& own = def.Fields();
    if (!usable(def) || own.size() <= fields.size() || own[fields.size()] != ';') continue;
    if (os::Cp1252SameText(own.substr(0, fields.size()), fields)) return &def;
  }
  return nullptr;
}

TLEDRAIndexDef& TLEDRAIndexDefs::FindIndexForFields(const std::string& fields) const {
  TLEDRAIndexDef* def = GetIndexForFields(fields, false);
  if (def == nullptr) classlib::DatabaseError("No index for fields '%s'", {fields});
  return *def;
}

}  // namespace dbc
