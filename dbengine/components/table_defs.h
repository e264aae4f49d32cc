// The field and index definitions a table component creates and alters its table from: the
// class library's definitions plus what the engine stores per field (default, minimum and
// maximum texts, description, letter case, compression) and per index (compression, key
// statistics).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dbengine/core/format/field_def_conversion.h"
#include "platform/classlib/collection.h"
#include "platform/classlib/field_type.h"
#include "platform/classlib/filer.h"
#include "platform/classlib/provider_support.h"
#include "platform/classlib/stream.h"

namespace classlib {
class TFieldDef;
}  // namespace classlib

namespace dbc {

using dbe::TFieldCharCase;

// What a field definition says of its field besides type and size; the bits are the stored
// attribute set's.
enum TFieldAttribute : std::uint8_t {
  faHiddenCol = 1u << 0,
  faReadonly = 1u << 1,
  faRequired = 1u << 2,
  faLink = 1u << 3,
  faUnNamed = 1u << 4,
  faFixed = 1u << 5,
};
using TFieldAttributes = std::uint8_t;

class TLEDRAFieldDef : public classlib::TCollectionItem {
 public:
  std::string DisplayName() const override { return Name; }
  std::string Name;
  // 0 for a field added since the table was read.
  std::int32_t FieldNo = 0;
  classlib::TFieldType DataType() const { return data_type_; }
  // The type's default size comes with it.
  void SetDataType(classlib::TFieldType type);
  std::int32_t Size() const { return size_; }
  // Stored, then checked ("Invalid field size") unless the type is unknown or the size 0.
  void SetSize(std::int32_t size);
  TFieldAttributes Attributes() const { return attributes_; }
  // Stored, then the collection is told.
  void SetAttributes(TFieldAttributes attributes);
  // faRequired in Attributes.
  bool Required() const { return (attributes_ & faRequired) != 0; }
  void SetRequired(bool on);
  std::string DefaultValue;
  std::string MinValue;
  std::string MaxValue;
  std::string Description;
  TFieldCharCase CharCase = dbe::fcNoChange;
  std::uint8_t Compression = 0;

  // From the class library's definition: field number, name, type, size and its attributes
  // (the class library's know only required), inside one update of this collection.
  void Assign(const classlib::TFieldDef& source);
  // Every field of the other definition.
  void Assign(const TLEDRAFieldDef& source);
  // Into the class library's definition, inside one update of its collection: field number,
  // name, type, size, precision 0 and required flag.
  void AssignTo(classlib::TFieldDef& destination) const;
  // The stored properties, each only where it differs from its default, and the older
  // "Required", which is read (true adds faRequired, false removes it) but never written.
  void DefineProperties(classlib::TFiler& filer);

 private:
  classlib::TFieldType data_type_ = classlib::ftUnknown;
  std::int32_t size_ = 0;
  TFieldAttributes attributes_ = 0;
};

// The stored form of definitions, little-endian: a 32-bit count of items, then per item a
// 32-bit count of properties and per property its name and its bytes, each a 32-bit length
// and that many bytes. An item stores what its DefineProperties writes.
using TStoredProperties = std::map<std::string, std::vector<std::uint8_t>>;
void WriteStoredProperties(classlib::TStream& stream, const TStoredProperties& properties);
// "Stream read error" for a stream cut short or holding impossible counts.
TStoredProperties ReadStoredProperties(classlib::TStream& stream);
std::int32_t ReadStoredItemCount(classlib::TStream& stream);
void WriteStoredItemCount(classlib::TStream& stream, std::int32_t count);

// A table's field or index definitions: whether they still describe the table, and who hears
// of a change.
template <typename Item>
class TLEDRATableDefs : public classlib::TCollection<Item> {
 public:
  // Whether the definitions still describe the table (they are read again when not).
  bool Updated() const { return updated_; }
  void SetUpdated(bool on) { updated_ = on; }
  // Runs after each change outside an update bracket (the table's DefChanged).
  std::function<void()> OnChange;
  // Set by the table the definitions belong to: reads them from the table while they are not
  // up to date.
  std::function<void()> OnUpdate;
  // Brings the definitions up to date from their table; nothing without a table.
  void Update() {
    if (OnUpdate) OnUpdate();
  }

  // Replaces the items by copies of the other collection's, with one change notice.
  void Assign(const TLEDRATableDefs& source) {
    if (&source == this) return;
    this->BeginUpdate();
    try {
      this->Clear();
      for (int i = 0; i < source.Count(); ++i) this->Add().Assign(source[i]);
    } catch (...) {
      this->EndUpdate();
      throw;
    }
    this->EndUpdate();
  }

  // Requires: the items are not changed while they are written (their DefineProperties is
  // shared with reading).
  void WriteDefinitions(classlib::TStream& stream) {
    WriteStoredItemCount(stream, this->Count());
    for (int i = 0; i < this->Count(); ++i) {
      classlib::TPropertyWriter writer;
      (*this)[i].DefineProperties(writer);
      WriteStoredProperties(stream, writer.Properties());
    }
  }
  // Replaces the items by those stored; a stream that cannot be read changes nothing.
  void ReadDefinitions(classlib::TStream& stream) {
    TLEDRATableDefs read;
    const std::int32_t count = ReadStoredItemCount(stream);
    for (std::int32_t i = 0; i < count; ++i) {
      classlib::TPropertyReader reader(ReadStoredProperties(stream));
      read.Add().DefineProperties(reader);
    }
    Assign(read);
  }

 protected:
  void Update(classlib::TCollectionItem* /*item*/) override {
    if (OnChange) OnChange();
  }

 private:
  bool updated_ = false;
};

class TLEDRAFieldDefs : public TLEDRATableDefs<TLEDRAFieldDef> {
 public:
  // "Field name missing" for an empty name; a failed step adds nothing.
  TLEDRAFieldDef& Add(const std::string& name, classlib::TFieldType type, std::int32_t size = 0,
                      bool required = false, const std::string& default_value = {},
                      const std::string& min_value = {}, const std::string& max_value = {},
                      const std::string& description = {},
                      TFieldCharCase char_case = dbe::fcNoChange, std::uint8_t compression = 0,
                      std::int32_t field_no = 0);
  // A new, empty definition.
  TLEDRAFieldDef& AddFieldDef() { return TCollection::Add(); }
  TLEDRAFieldDef* FindDef(const std::string& name) const;
  // "Field '%s' not found".
  TLEDRAFieldDef& Find(const std::string& name) const;
};

using classlib::TIndexOption;
using enum classlib::TIndexOption;
using classlib::TIndexOptions;
enum TIndexCompression : std::uint8_t { icNone, icDuplicateByte, icTrailingByte, icFull };

class TLEDRAIndexDef : public classlib::TCollectionItem {
 public:
  // "<Primary>" for an unnamed primary index.
  std::string DisplayName() const override;
  std::string Name;
  // Empty for an expression index, whose stored text is no list of fields.
  std::string Fields() const;
  // A new text, or any text on an expression index, makes the index one over fields.
  void SetFields(const std::string& fields);
  const std::string& DescFields() const { return desc_fields_; }
  // A non-empty text makes the index descending.
  void SetDescFields(const std::string& fields);
  TIndexOptions Options() const { return options_; }
  // Descending without descending fields makes every field descending.
  void SetOptions(TIndexOptions options);
  TIndexCompression Compression = icNone;
  bool NoKeyStatistics = false;

  // From the class library's definition: name, fields, descending fields and options, with no
  // compression and key statistics kept.
  void Assign(const classlib::TIndexDef& source);
  // Every field of the other definition.
  void Assign(const TLEDRAIndexDef& source);
  // Into the class library's definition: name, fields, descending fields and options.
  void AssignTo(classlib::TIndexDef& destination) const;
  // The stored properties, each only where it differs from its default.
  void DefineProperties(classlib::TFiler& filer);

 private:
  std::string fields_;
  std::string desc_fields_;
  TIndexOptions options_ = 0;
};

class TLEDRAIndexDefs : public TLEDRATableDefs<TLEDRAIndexDef> {
 public:
  // "Duplicate index name '%s'".
  TLEDRAIndexDef& Add(const std::string& name, const std::string& fields, TIndexOptions options,
                      const std::string& desc_fields = {}, TIndexCompression compression = icNone,
                      bool no_key_statistics = false);
  // A new, empty definition.
  TLEDRAIndexDef& AddIndexDef() { return TCollection::Add(); }
  TLEDRAIndexDef* FindDef(const std::string& name) const;
  // "Index '%s' not found".
  TLEDRAIndexDef& Find(const std::string& name) const;
  // The index over exactly these fields, else one that begins with them; descending and
  // expression indexes never serve, nor (when asked) indexes that heed letter case.
  TLEDRAIndexDef* GetIndexForFields(const std::string& fields, bool case_insensitive) const;
  // GetIndexForFields heeding letter case: "No index for fields '%s'" when none serves.
  TLEDRAIndexDef& FindIndexForFields(const std::string& fields) const;
};

}  // namespace dbc
