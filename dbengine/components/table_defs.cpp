/*
 * Edits, looks up, converts and stores a table's field and index definitions. Setters change an
 * item and report it through Changed, and copying brackets the several changes in a collection
 * update. One DefineProperties routine per item type serves both saving and loading: the filer
 * passed in decides whether the read or the write callbacks run. What it collects travels as a map
 * of property names to bytes, which WriteStoredProperties and ReadStoredProperties move to and
 * from a stream. Loading depends on call order, because some properties alter others, and refuses
 * impossible counts and several kinds of out-of-range value.
 */
#include "dbengine/components/table_defs.h"

#include "dbengine/components/stream_values.h"
#include "dbengine/core/values/field_data_type.h"
#include "platform/classlib/field_defs.h"
#include "platform/classlib/filer.h"
#include "platform/classlib/message_text.h"
#include "platform/classlib/stream.h"
#include "platform/os/code_page.h"

namespace dbc {
namespace {

// Holds back a collection's change notices until the scope ends; nothing for an item outside
// one.
class TCollectionUpdate {
 public:
  explicit TCollectionUpdate(classlib::TCollectionBase* collection) : collection_(collection) {
    if (collection_ != nullptr) collection_->BeginUpdate();
  }
  // Runs during unwinding too, so a setter that throws halfway through a copy does not leave the
  // collection stuck in its update.
  ~TCollectionUpdate() {
    if (collection_ != nullptr) collection_->EndUpdate();
  }
  // A copy would call EndUpdate a second time for a single BeginUpdate.
  TCollectionUpdate(const TCollectionUpdate&) = delete;
  TCollectionUpdate& operator=(const TCollectionUpdate&) = delete;

 private:
  classlib::TCollectionBase* collection_;
};

// Highest level accepted when a definition is loaded: 9 passes, 10 is refused.
constexpr std::uint8_t kMaxFieldCompression = 9;

// The six known bits, 0x3F together; a loaded attribute byte with 0x40 or 0x80 set is refused.
constexpr TFieldAttributes kAllAttributes =
    faHiddenCol | faReadonly | faRequired | faLink | faUnNamed | faFixed;

// The last argument tells the filer whether there is anything to save, so an empty text is left
// out. Both callbacks work on the caller's string itself, not on a copy.
void DefineText(classlib::TFiler& filer, const std::string& name, std::string& value) {
  filer.DefineBinaryProperty(
      name, [&value](classlib::TStream& stream) { value = ReadStreamText(stream); },
      [&value](classlib::TStream& stream) { WriteStreamText(stream, value); }, !value.empty());
}

// A byte property read through set, which refuses a value out of its range.
void DefineByte(classlib::TFiler& filer, const std::string& name, std::uint8_t value,
                const std::function<void(std::uint8_t)>& set, bool has_data) {
  // The read callback holds set by reference, and callers pass a temporary, so the filer must run
  // it before DefineByte returns.
  filer.DefineBinaryProperty(
      name, [&set](classlib::TStream& stream) { set(ReadStreamByte(stream)); },
      [value](classlib::TStream& stream) { WriteStreamByte(stream, value); }, has_data);
}

// Callers go straight on to use the value they tested, so they rely on this call not returning.
void RefuseStoredValue() { classlib::DatabaseError("Stream read error"); }

}  // namespace

// The map iterates in name order, so equal property sets give equal bytes. A single property
// "CharCase" holding one byte takes 21 bytes: 4 for the count, 4 + 8 for the name, 4 + 1 for the
// value.
void WriteStoredProperties(classlib::TStream& stream, const TStoredProperties& properties) {
  WriteStreamInt32(stream, static_cast<std::int32_t>(properties.size()));
  for (const auto& [name, bytes] : properties) {
    WriteStreamText(stream, name);
    WriteStreamText(stream, std::string(bytes.begin(), bytes.end()));
  }
}

TStoredProperties ReadStoredProperties(classlib::TStream& stream) {
  // The count is consumed before the remaining length is measured. With 20 bytes left after it, at
  // most 20 / 8 = 2 properties are believed, so a corrupt count fails here and not deep in the
  // loop.
  const std::int32_t count = ReadStreamInt32(stream);
  // Each property takes at least its two lengths.
  if (count < 0 || count > (stream.Size() - stream.Position()) / 8) RefuseStoredValue();
  TStoredProperties properties;
  for (std::int32_t i = 0; i < count; ++i) {
    // Name and bytes are read in separate statements because their order in the stream is fixed.
    std::string name = ReadStreamText(stream);
    const std::string bytes = ReadStreamText(stream);
    // If a name occurs twice, the later bytes replace the earlier ones.
    properties[std::move(name)] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }
  return properties;
}

void WriteStoredItemCount(classlib::TStream& stream, std::int32_t count) {
  WriteStreamInt32(stream, count);
}

// An item without properties is still 4 bytes long, its zero count, hence the divisor 4: with 10
// bytes left, a count of 3 is refused.
std::int32_t ReadStoredItemCount(classlib::TStream& stream) {
  const std::int32_t count = ReadStreamInt32(stream);
  // Each item takes at least its property count.
  if (count < 0 || count > (stream.Size() - stream.Position()) / 4) RefuseStoredValue();
  return count;
}

void TLEDRAFieldDef::SetDataType(classlib::TFieldType type) {
  data_type_ = type;
  // Whatever size was set before is lost here, so callers that want their own size must call
  // SetSize afterwards.
  size_ = dbe::DefaultFieldSize(type);
  Changed();
}

void TLEDRAFieldDef::SetSize(std::int32_t size) {
  // The size is kept and reported even if the check below then throws; a caller that wants to undo
  // it must do so itself, as TLEDRAFieldDefs::Add does by deleting the item.
  size_ = size;
  Changed();
  if (data_type_ != classlib::ftUnknown && size != 0) dbe::CheckFieldSize(data_type_, size);
}

void TLEDRAFieldDef::SetAttributes(TFieldAttributes attributes) {
  attributes_ = attributes;
  Changed();
}

void TLEDRAFieldDef::SetRequired(bool on) {
  // The other bits survive: hidden plus required (0x05) switched off leaves 0x01.
  SetAttributes(on ? attributes_ | faRequired : attributes_ & ~faRequired);
}

void TLEDRAFieldDef::Assign(const classlib::TFieldDef& source) {
  TCollectionUpdate update(Collection());
  FieldNo = source.FieldNo();
  Name = source.Name();
  // Type before size, since SetDataType overwrites the size with the default.
  SetDataType(source.DataType());
  SetSize(source.Size());
  SetAttributes(source.Required() ? faRequired : 0);
}

void TLEDRAFieldDef::Assign(const TLEDRAFieldDef& source) {
  if (&source == this) return;
  TCollectionUpdate update(Collection());
  FieldNo = source.FieldNo;
  Name = source.Name;
  // Members are copied directly, bypassing the setters, so the size is neither reset nor checked
  // again and the copy matches even a source with an unusual size. The single Changed at the end
  // reports it all.
  data_type_ = source.data_type_;
  size_ = source.size_;
  attributes_ = source.attributes_;
  DefaultValue = source.DefaultValue;
  MinValue = source.MinValue;
  MaxValue = source.MaxValue;
  Description = source.Description;
  CharCase = source.CharCase;
  Compression = source.Compression;
  Changed();
}

void TLEDRAFieldDef::AssignTo(classlib::TFieldDef& destination) const {
  TCollectionUpdate update(destination.Collection());
  destination.SetFieldNo(FieldNo);
  destination.SetName(Name);
  destination.SetDataType(data_type_);
  destination.SetSize(size_);
  destination.SetPrecision(0);
  destination.SetRequired(Required());
}

void TLEDRAFieldDef::DefineProperties(classlib::TFiler& filer) {
  // The type comes before the size: setting the type resets the size to its default.
  DefineText(filer, "Name", Name);
  // The number is checked against the count of types before the cast, so no value outside the
  // enumeration reaches SetDataType.
  DefineByte(
      filer, "DataType", static_cast<std::uint8_t>(data_type_),
      [this](std::uint8_t type) {
        if (type >= classlib::kFieldTypeCount) RefuseStoredValue();
        SetDataType(static_cast<classlib::TFieldType>(type));
      },
      data_type_ != classlib::ftUnknown);
  // Saved only when it differs from the type's default. On loading, a missing size is therefore
  // already right, because reading DataType has just set that default.
  filer.DefineBinaryProperty(
      "Size", [this](classlib::TStream& stream) { SetSize(ReadStreamInt32(stream)); },
      [this](classlib::TStream& stream) { WriteStreamInt32(stream, size_); },
      size_ != dbe::DefaultFieldSize(data_type_));
  DefineByte(
      filer, "Attributes", attributes_,
      [this](std::uint8_t attributes) {
        if ((attributes & ~kAllAttributes) != 0) RefuseStoredValue();
        attributes_ = attributes;
      },
      attributes_ != 0);
  // Must follow "Attributes", which replaces the whole set: loaded attributes 0x02 followed by a
  // true "Required" give 0x06, while the reverse order would lose the bit. The constant false
  // keeps it from being written.
  DefineByte(
      filer, "Required", 0, [this](std::uint8_t on) { SetRequired(on != 0); }, false);
  DefineText(filer, "DefaultValue", DefaultValue);
  DefineText(filer, "MinValue", MinValue);
  DefineText(filer, "MaxValue", MaxValue);
  DefineText(filer, "Description", Description);
  DefineByte(
      filer, "CharCase", static_cast<std::uint8_t>(CharCase),
      [this](std::uint8_t char_case) {
        if (char_case > dbe::fcUpperCase) RefuseStoredValue();
        CharCase = static_cast<TFieldCharCase>(char_case);
      },
      CharCase != dbe::fcNoChange);
  DefineByte(
      filer, "Compression", Compression,
      [this](std::uint8_t level) {
        if (level > kMaxFieldCompression) RefuseStoredValue();
        Compression = level;
      },
      Compression != 0);
}

// The new item is filled inside an update bracket, so listeners are not told of a half-built
// definition. The returned reference is to the item owned by the collection.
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
    // Runs even for the default argument 0, which then replaces the type's default size and skips
    // the size check.
    def.SetSize(size);
    def.SetRequired(required);
    def.DefaultValue = default_value;
    def.MinValue = min_value;
    def.MaxValue = max_value;
    def.Description = description;
    def.CharCase = char_case;
    def.Compression = compression;
  } catch (...) {
    // SetSize may have thrown on an invalid size; the item is removed before the bracket closes,
    // so the collection is back to its former items when notices resume.
    Delete(def.Index());
    EndUpdate();
    throw;
  }
  EndUpdate();
  return def;
}

// A linear search that ignores letter case by code page 1252 rules; the first match wins and null
// means none.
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

std::string TLEDRAIndexDef::Fields() const {
  return (options_ & ixExpression) != 0 ? std::string() : fields_;
}

void TLEDRAIndexDef::SetFields(const std::string& fields) {
  // Equal text is no change only if the index is already one over fields. On an expression index,
  // the same text still has to clear ixExpression.
  if (fields == fields_ && (options_ & ixExpression) == 0) return;
  options_ &= static_cast<TIndexOptions>(~ixExpression);
  fields_ = fields;
  Changed();
}

void TLEDRAIndexDef::Assign(const classlib::TIndexDef& source) {
  TCollectionUpdate update(Collection());
  Name = source.Name;
  SetFields(source.Fields);
  SetDescFields(source.DescFields);
  // Comes after the two setters because they alter option bits themselves; this puts the source's
  // options in their place.
  SetOptions(source.Options);
  Compression = icNone;
  NoKeyStatistics = false;
  Changed();
}

void TLEDRAIndexDef::Assign(const TLEDRAIndexDef& source) {
  if (&source == this) return;
  TCollectionUpdate update(Collection());
  Name = source.Name;
  fields_ = source.fields_;
  desc_fields_ = source.desc_fields_;
  options_ = source.options_;
  Compression = source.Compression;
  NoKeyStatistics = source.NoKeyStatistics;
  Changed();
}

void TLEDRAIndexDef::AssignTo(classlib::TIndexDef& destination) const {
  destination.Name = Name;
  destination.Fields = Fields();
  destination.DescFields = desc_fields_;
  destination.Options = options_;
}

void TLEDRAIndexDef::DefineProperties(classlib::TFiler& filer) {
  // Options come last: descending fields set by themselves would add ixDescending.
  DefineText(filer, "Name", Name);
  // Saves the raw member, not Fields(), which is empty for an expression index and would lose its
  // text.
  filer.DefineBinaryProperty(
      "Fields", [this](classlib::TStream& stream) { fields_ = ReadStreamText(stream); },
      [this](classlib::TStream& stream) { WriteStreamText(stream, fields_); }, !fields_.empty());
  DefineText(filer, "DescFields", desc_fields_);
  DefineByte(
      filer, "Options", options_, [this](std::uint8_t options) { options_ = options; },
      options_ != 0);
  DefineByte(
      filer, "Compression", Compression,
      [this](std::uint8_t compression) {
        if (compression > icFull) RefuseStoredValue();
        Compression = static_cast<TIndexCompression>(compression);
      },
      Compression != icNone);
  DefineByte(
      filer, "NoKeyStatistics", NoKeyStatistics ? 1 : 0,
      [this](std::uint8_t on) { NoKeyStatistics = on != 0; }, NoKeyStatistics);
}

void TLEDRAIndexDef::SetDescFields(const std::string& fields) {
  if (fields == desc_fields_) return;
  // Emptying the text does not clear ixDescending; that takes SetOptions.
  if (!fields.empty()) options_ |= ixDescending;
  desc_fields_ = fields;
  Changed();
}

void TLEDRAIndexDef::SetOptions(TIndexOptions options) {
  if (options == options_) return;
  options_ = options;
  // With fields "A;B" and no descending fields, setting ixDescending makes the descending list
  // "A;B" too. A list already present is kept.
  if ((options & ixDescending) != 0 && desc_fields_.empty()) desc_fields_ = fields_;
  Changed();
}

TLEDRAIndexDef& TLEDRAIndexDefs::Add(const std::string& name, const std::string& fields,
                                     TIndexOptions options, const std::string& desc_fields,
                                     TIndexCompression compression, bool no_key_statistics) {
  // Tested before the item is created, so a refused name leaves the collection untouched.
  if (FindDef(name) != nullptr) classlib::DatabaseError("Duplicate index name '%s'", {name});
  TLEDRAIndexDef& def = TCollection::Add();
  def.Name = name;
  def.SetFields(fields);
  def.SetDescFields(desc_fields);
  // SetOptions replaces the whole set, so the ixDescending that SetDescFields just added has to be
  // passed in again: ixPrimary with descending fields "B" ends as ixPrimary plus ixDescending.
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
  // Without case_insensitive, both kinds of index qualify; with it, ixCaseInsensitive is required.
  auto usable = [case_insensitive](const TLEDRAIndexDef& def) {
    if ((def.Options() & (ixDescending | ixExpression)) != 0) return false;
    return !case_insensitive || (def.Options() & ixCaseInsensitive) != 0;
  };
  // Exact matches get a full pass of their own, so one is preferred even if a longer index stands
  // earlier in the collection.
  for (int i = 0; i < Count(); ++i) {
    TLEDRAIndexDef& def = (*this)[i];
    if (usable(def) && os::Cp1252SameText(def.Fields(), fields)) return &def;
  }
  for (int i = 0; i < Count(); ++i) {
    TLEDRAIndexDef& def = (*this)[i];
    const std::string& own = def.Fields();
    // The separator test keeps the match on whole field names. For "A;B", the index "A;B;C" has
    // ';' at position 3 and qualifies, while "A;BC" has 'C' there and does not. The length test
    // comes first so that position exists.
    if (!usable(def) || own.size() <= fields.size() || own[fields.size()] != ';') continue;
    if (os::Cp1252SameText(own.substr(0, fields.size()), fields)) return &def;
  }
  return nullptr;
}

TLEDRAIndexDef& TLEDRAIndexDefs::FindIndexForFields(const std::string& fields) const {
  // Passing false puts no condition on letter case, so a case-insensitive index may be returned as
  // well.
  TLEDRAIndexDef* def = GetIndexForFields(fields, false);
  if (def == nullptr) classlib::DatabaseError("No index for fields '%s'", {fields});
  return *def;
}

}  // namespace dbc
