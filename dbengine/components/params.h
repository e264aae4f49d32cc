// Named, typed values that travel into and out of the engine: the parameters of an SQL
// statement (":name" references in its text), of a custom function call and of a server
// procedure. Parameters of the same name (letter case ignored) share one value through the
// first of them (ParamRef). The collection also splits script text into statements, replaces
// the references by '?', and converts the values to and from the engine's buffers.
//
// A value's engine buffer (GetData / SetData), by DataType, native byte order:
//   ftSmallint, ftWord             2  int16 / uint16
//   ftBoolean                      2  uint16, 1 true, 0 false
//   ftInteger, ftAutoInc           4  int32          ftDate  4  day number (0001-01-01 is 1)
//   ftTime                         4  ms of the day  ftFloat, ftCurrency  8  IEEE double
//   ftDateTime                     8  timestamp ms as a double      ftLargeint  8  int64
//   ftBCD                         34  the class library's BCD, precision 32, 4 decimals
//   ftBytes, ftVarBytes            n  the bytes of a variant array (0 for any other value)
//   BLOB kinds but memo            n  the text's bytes, no terminator
//   ftString, ftMemo, ftFixedChar,
//   ftWideString, ftGuid         n+1  the text and a NUL
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/format/field_descriptor.h"
#include "platform/classlib/collection.h"
#include "platform/classlib/field_type.h"
#include "platform/classlib/variant.h"

namespace classlib {
class TField;
class TStream;
}  // namespace classlib

namespace dbc {

class TLEDRAParams;

class TLEDRAParam : public classlib::TCollectionItem {
 public:
  TLEDRAParam() = default;
  std::string DisplayName() const override { return name_; }

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  // The first parameter of the collection with this name; itself outside a collection or
  // without a name. Type and value are read and written there.
  TLEDRAParam& ParamRef();
  const TLEDRAParam& ParamRef() const;

  classlib::TFieldType DataType() const { return ParamRef().data_type_; }
  // Clears the value.
  void SetDataType(classlib::TFieldType type);
  const classlib::TVariant& Value() const { return ParamRef().value_; }
  // Bound unless empty; takes the type from the variant while DataType is ftUnknown.
  void SetValue(const classlib::TVariant& value);
  bool Bound() const { return ParamRef().bound_; }
  void SetBound(bool bound) { ParamRef().bound_ = bound; }
  bool IsNull() const;
  void Clear();
  // Same variant type and value, name (letter case kept), type, null state and bound flag.
  bool IsEqual(const TLEDRAParam& other) const;
  void Assign(const TLEDRAParam& source);
  // The field's type (ftString for a memo above 512 characters) and value, and its name.
  void AssignField(const classlib::TField& field);
  void AssignFieldValue(const classlib::TField& field, const classlib::TVariant& value);

  // Typed setters set DataType first, then the value.
  void SetAsSmallInt(std::int16_t value);
  void SetAsInteger(std::int32_t value);
  void SetAsWord(std::uint16_t value);
  void SetAsBoolean(bool value);
  void SetAsFloat(double value);
  void SetAsCurrency(double value);
  void SetAsBCD(double value);
  void SetAsDate(double value);
  void SetAsTime(double value);
  void SetAsDateTime(double value);
  void SetAsLargeInt(std::int64_t value);
  void SetAsString(const std::string& value);
  void SetAsMemo(const std::string& value);
  void SetAsBlob(const std::string& value);
  // A null parameter reads as 0, false or the empty text; a Boolean as "True" or "False".
  std::int32_t AsInteger() const;
  std::int64_t AsLargeInt() const;
  double AsFloat() const;
  bool AsBoolean() const;
  std::string AsString() const;

  // The whole stream from its start becomes the text value of the BLOB type.
  void LoadFromStream(classlib::TStream& stream, classlib::TFieldType blob_type);
  void SaveToStream(classlib::TStream& stream) const;

  // The value in the engine's buffer format (the table above). "Field '%s' is of an unknown
  // type", "Field '%s' is of an unsupported type".
  std::int32_t GetDataSize() const;
  void GetData(std::span<std::uint8_t> buffer) const;
  // Through the typed setter of the type: ftAutoInc becomes ftInteger, BLOB kinds ftBlob.
  void SetData(std::span<const std::uint8_t> buffer);

 private:
  const TLEDRAParams* Params() const;

  classlib::TVariant value_;
  bool null_ = true;
  std::string name_;
  classlib::TFieldType data_type_ = classlib::ftUnknown;
  bool bound_ = false;
};

// Where ParseSQL stands in a script: all 1-based. The statement line and column say where the
// statement returned last began, so that errors point into the whole script.
struct TScriptPosition {
  std::int32_t Position = 1;
  std::int32_t Line = 1;
  std::int32_t Column = 1;
  std::int32_t StatementLine = 1;
  std::int32_t StatementColumn = 1;
};

// Parameters in the engine's form: one descriptor per parameter and one value buffer whose
// slot for each is a null-indicator byte (1: a value) followed by the value. A value sent as a
// BLOB (BLOB kinds, and strings above 512 characters, as memos) is a 32-bit length and the
// 32-bit index of its copy in Blobs.
struct TEngineParams {
  std::vector<dbe::TFieldDescriptor> Descriptors;
  std::vector<std::uint8_t> Values;
  std::vector<std::string> Blobs;
};

class TLEDRAParams : public classlib::TCollection<TLEDRAParam> {
 public:
  TLEDRAParam& Items(int index) { return (*this)[index].ParamRef(); }
  // The first item of the name (letter case ignored), not its reference; nullptr for none.
  TLEDRAParam* FindParam(const std::string& name) const;
  // "Parameter '%s' not found".
  TLEDRAParam& ParamByName(const std::string& name) const;
  TLEDRAParam& CreateParam(const std::string& name, classlib::TFieldType type = classlib::ftUnknown);
  // Each parameter of the other collection is assigned to this one's of the same name.
  void AssignValues(const TLEDRAParams& other);
  void Assign(const TLEDRAParams& other);
  bool IsEqual(const TLEDRAParams& other) const;

  // Reads the next statement of the script from position and returns it with every parameter
  // reference replaced by '?'; with create the collection is emptied first and gets one
  // parameter per named reference.
  std::string ParseSQL(const std::string& sql, TScriptPosition& position, bool create);

  // "No parameter type for parameter '%s'"; "Parameter values too large" when the slots pass
  // the engine's 16-bit offsets.
  TEngineParams ParamsToEngine() const;
  // Empties the collection and fills it from the engine's form; corrupt slots give
  // "Invalid parameter data".
  void EngineToParams(const TEngineParams& params);
};

}  // namespace dbc
