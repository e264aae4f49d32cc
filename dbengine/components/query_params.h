// Query parameters: named, typed values that ":name" references in SQL text stand for, the
// arguments of custom functions and of server procedures. ParseSQL cuts one statement off a
// script and makes each reference a "?" marker; ParamsToEngine and EngineToParams carry the
// values to and from the engine as field descriptors over one value buffer.
// Parameters of the same name in one collection share one value and type: every value and type
// access goes through ParamRef, the collection's first parameter of that name.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/format/field_descriptor.h"
#include "platform/classlib/currency.h"
#include "platform/classlib/date_time.h"
#include "platform/classlib/field_type.h"
#include "platform/classlib/variant.h"

namespace classlib {
class IStreamPersist;
class TField;
class TFiler;
class TStream;
}  // namespace classlib

namespace dbe {
class TExpToken;
}

namespace dbc {

class TLEDRADataSet;
class TLEDRAParams;
class TLEDRAQuery;
class TLEDRATable;

class TLEDRAParam {
 public:
  // Without a collection the parameter is its own reference.
  explicit TLEDRAParam(TLEDRAParams* collection = nullptr) : collection_(collection) {}

  std::string Name;
  // The name; a parameter without one shows as the class library's items do (empty).
  std::string DisplayName() const { return Name; }
  TLEDRAParam& ParamRef();
  const TLEDRAParam& ParamRef() const;

  classlib::TFieldType DataType() const { return ParamRef().data_type_; }
  // A new type drops the value.
  void SetDataType(classlib::TFieldType type);
  const classlib::TVariant& Value() const { return ParamRef().value_; }
  // A type not set yet follows the value's variant type.
  void SetValue(classlib::TVariant value);
  // True once a value was set.
  bool Bound() const { return bound_; }
  void SetBound(bool bound) { bound_ = bound; }
  bool IsNull() const;
  void Clear();

  // Typed setters: the type first, then the value.
  void SetAsSmallInt(std::int16_t value);
  void SetAsInteger(std::int32_t value);
  void SetAsWord(std::uint16_t value);
  void SetAsBoolean(bool value);
  void SetAsFloat(double value);
  void SetAsCurrency(classlib::Currency value);
  void SetAsBCD(classlib::Currency value);
  void SetAsDate(classlib::TDateTime value);
  void SetAsTime(classlib::TDateTime value);
  void SetAsDateTime(classlib::TDateTime value);
  void SetAsLargeInt(std::int64_t value);
  void SetAsString(const std::string& value);
  void SetAsMemo(const std::string& value);
  void SetAsBlob(const std::string& value);
  // Typed getters: 0, false or '' for a null parameter; AsString of a Boolean is "True" or
  // "False".
  std::int32_t AsInteger() const;
  std::int64_t AsLargeInt() const;
  bool AsBoolean() const;
  double AsFloat() const;
  classlib::Currency AsCurrency() const;
  classlib::TDateTime AsDateTime() const;
  std::string AsString() const;

  // The whole stream from its start becomes the text value of the BLOB type.
  void LoadFromStream(classlib::TStream& stream, classlib::TFieldType blob_type);
  // The value as text, written from the stream's start.
  void SaveToStream(classlib::TStream& stream) const;

  // The value in the engine's buffer format of DataType: "Field '%s' is of an unknown type"
  // for ftUnknown, "Field '%s' is of an unsupported type" for the types the engine has no
  // value of.
  std::int32_t GetDataSize() const;
  void GetData(std::span<std::uint8_t> buffer) const;
  // Reads a value of DataType through its typed setter (auto-increment becomes ftInteger, the
  // BLOB kinds ftBlob); bytes types are unsupported here.
  void SetData(std::span<const std::uint8_t> buffer);

  // Type, value, bound flag and name of another parameter.
  void Assign(const TLEDRAParam& source);
  // The field's type and value, then its name.
  void AssignField(const classlib::TField& field);
  // The field's type (ftFixedChar for a fixed-width string, ftString for a memo over 512) and
  // the value; bound.
  void AssignFieldValue(const classlib::TField& field, const classlib::TVariant& value);
  // The lines joined by CR LF, as a memo.
  void AssignStrings(const std::vector<std::string>& lines);
  // The table's or the open query's rows in the engine's stream format, as a BLOB.
  void AssignDataSet(TLEDRATable& table);
  void AssignDataSet(TLEDRAQuery& query);
  // What the object saves of itself, as a graphic.
  void AssignPersistent(classlib::IStreamPersist& source);
  // A field gets the value; a table or an open query loads its rows from the value as text.
  void AssignTo(classlib::TField& field) const;
  void AssignTo(TLEDRATable& table) const;
  void AssignTo(TLEDRAQuery& query) const;
  // Same variant type and value, name (letter case heeded), type, null state and bound flag.
  bool IsEqual(const TLEDRAParam& other) const;

 private:
  friend class TLEDRAParams;
  void LoadRowsOf(TLEDRADataSet& data_set);
  void SaveRowsInto(TLEDRADataSet& data_set) const;

  TLEDRAParams* collection_;
  classlib::TVariant value_;
  bool null_ = true;
  classlib::TFieldType data_type_ = classlib::ftUnknown;
  bool bound_ = false;
};

// The parameters as the engine takes them: one descriptor per parameter (numbered from 1), one
// value buffer of slots, and the texts sent as BLOBs. Slot layout at a descriptor's Offset:
//   0  1 byte   1: a value follows, 0: NULL
//   1  Size     the value in the engine buffer format; for a BLOB-sent value 8 bytes: its
//               length (int32 LE) and its index in Blobs (int32 LE)
struct TEngineParams {
  std::vector<dbe::TFieldDescriptor> Descriptors;
  std::vector<std::uint8_t> Buffer;
  std::vector<std::string> Blobs;
};

class TLEDRAParams {
 public:
  TLEDRAParams() = default;
  TLEDRAParams(const TLEDRAParams& other);
  TLEDRAParams& operator=(const TLEDRAParams& other);
  TLEDRAParams(TLEDRAParams&& other) noexcept;
  TLEDRAParams& operator=(TLEDRAParams&& other) noexcept;

  std::size_t Count() const { return items_.size(); }
  // The item itself; Items gives its reference.
  TLEDRAParam& operator[](std::size_t index) { return *items_[index]; }
  const TLEDRAParam& operator[](std::size_t index) const { return *items_[index]; }
  TLEDRAParam& Items(std::size_t index) { return items_[index]->ParamRef(); }
  TLEDRAParam& Add(const std::string& name);
  void Clear() { items_.clear(); }
  // The first parameter of that name (letter case ignored), or null.
  TLEDRAParam* FindParam(const std::string& name) const;
  // "Parameter '%s' not found".
  TLEDRAParam& ParamByName(const std::string& name) const;
  // Each parameter of the other list goes to this list's parameter of its name, if any.
  void AssignValues(const TLEDRAParams& other);
  bool IsEqual(const TLEDRAParams& other) const;

  // "No parameter type for parameter '%s'" for a parameter without a type. A string longer
  // than 512 characters and every BLOB kind go as BLOBs (a string as a memo); a string empty
  // once trailing blanks are cut goes as NULL.
  TEngineParams ParamsToEngine() const;
  // Empties the list and makes one parameter per descriptor from its slot.
  void EngineToParams(const TEngineParams& engine);
  // One constant node per parameter, in order, built from ParamsToEngine.
  std::vector<std::unique_ptr<dbe::TExpToken>> ToEngine() const;

  // Reads the older "Data" form of a stored list (little-endian): int32 count; per parameter
  // int32 name length, the name, one byte TFieldType, unless ftUnknown an int32 size and the
  // value in the engine buffer format (the BLOB kinds as raw bytes), one byte null flag, one
  // byte bound flag. The list read replaces this one whole; a damaged stream leaves it as it was.
  void ReadData(classlib::TStream& stream);
  // Defines the stored "Data" property: read through ReadData, never written.
  void DefineProperties(classlib::TFiler& filer);
  // The stored form of the list, in the same little-endian codes: int32 count; per parameter
  // int32 name length, the name, one byte TFieldType, one byte bound flag, and when bound one
  // byte null flag and, unless null or ftUnknown, int32 size and the value in the engine buffer
  // format (the BLOB kinds as raw bytes). Reading replaces the list whole, or leaves it as it was.
  void WriteCollection(classlib::TStream& stream) const;
  void ReadCollection(classlib::TStream& stream);

 private:
  // Fill an empty list; the public readers swap it in only once it is whole.
  void AppendData(classlib::TStream& stream);
  void AppendCollection(classlib::TStream& stream);

  std::vector<std::unique_ptr<TLEDRAParam>> items_;
};

// Where a script is read: a 1-based character position, the running line and column, and the
// line and column where the statement just read began.
struct TScriptPosition {
  std::size_t Position = 1;
  std::int32_t Line = 1;
  std::int32_t Column = 1;
  std::int32_t StatementLine = 1;
  std::int32_t StatementColumn = 1;
};

// Reads one statement from the position on and returns it with every ":name" reference made
// "?" (the ";" that ends it is dropped); params, when given, is emptied and receives one
// parameter per named reference.
std::string ParseSQL(const std::string& text, TScriptPosition& position, TLEDRAParams* params);

}  // namespace dbc
