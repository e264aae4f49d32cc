/*
 * Holds a parameter's value as a variant plus type, null and bound flags, and converts it to and
 * from the engine's byte buffers. Nearly every read and write first resolves to the first
 * parameter of the same name, so duplicates share one state while each item keeps its own name.
 * The typed setters set the type and then the value, because setting a type wipes the value.
 * Sizing, writing and reading a buffer branch on the data type and must agree on each width. The
 * collection functions look items up by name and copy or compare whole sets.
 */
#include "dbengine/components/params.h"

#include <cmath>
#include <cstring>

#include "platform/classlib/bcd.h"
#include "platform/classlib/database_error.h"
#include "platform/classlib/field.h"
#include "platform/classlib/message_text.h"
#include "platform/classlib/stream.h"
#include "platform/classlib/time_stamp.h"
#include "platform/os/code_page.h"

namespace dbc {

using classlib::TFieldType;
using classlib::TVariant;

namespace {

// The width written is that of T, which is deduced from the argument, so callers cast to the exact
// engine type first. An int passed for a smallint would fill 4 bytes instead of 2.
template <typename T>
void Put(std::span<std::uint8_t> buffer, T value) {
  if (buffer.size() < sizeof(T)) throw classlib::EDatabaseError("Invalid parameter data");
  // A byte copy works at whatever alignment the slot has within the larger value buffer.
  std::memcpy(buffer.data(), &value, sizeof(T));
}

// Reads the leading sizeof(T) bytes and ignores the rest. A shorter buffer raises an error instead
// of being read past its end.
template <typename T>
T Get(std::span<const std::uint8_t> buffer) {
  if (buffer.size() < sizeof(T)) throw classlib::EDatabaseError("Invalid parameter data");
  T value;
  std::memcpy(&value, buffer.data(), sizeof(T));
  return value;
}

// The variant type's parameter type, for a value set while DataType is unknown.
TFieldType TypeOfVariant(const TVariant& value) {
  // Currency maps to ftBCD, since ftCurrency values are held here as doubles. An empty variant
  // falls to the default, so the type stays unknown and a later value can still decide it.
  switch (value.VarType()) {
    case classlib::varSmallint: case classlib::varByte: return classlib::ftSmallint;
    case classlib::varInteger: return classlib::ftInteger;
    case classlib::varSingle: case classlib::varDouble: return classlib::ftFloat;
    case classlib::varCurrency: return classlib::ftBCD;
    case classlib::varDate: return classlib::ftDateTime;
    case classlib::varString: return classlib::ftString;
    case classlib::varBoolean: return classlib::ftBoolean;
    case classlib::varInt64: return classlib::ftLargeint;
    default: return classlib::ftUnknown;
  }
}

}  // namespace

// --- Reference and value ---------------------------------------------------------------------

const TLEDRAParams* TLEDRAParam::Params() const {
  // Gives null both for an item without a collection and for one held by some other kind of
  // collection.
  return dynamic_cast<const TLEDRAParams*>(Collection());
}

// Searches the collection on each call, so a rename or reorder takes effect at once and no pointer
// can go stale. FindParam compares the items' own names and doesn't come back here, which keeps
// the lookup from recursing.
const TLEDRAParam& TLEDRAParam::ParamRef() const {
  const TLEDRAParams* params = Params();
  if (params == nullptr || name_.empty()) return *this;
  const TLEDRAParam* first = params->FindParam(name_);
  return first == nullptr ? *this : *first;
}

TLEDRAParam& TLEDRAParam::ParamRef() {
  // The cast only gives back the write access that the non-const caller already has to this item.
  return const_cast<TLEDRAParam&>(static_cast<const TLEDRAParam*>(this)->ParamRef());
}

// The bound flag is left as it was; only SetValue, the assignments or SetBound change it. Calling
// this after a value has been set loses that value, even when the type is the same.
void TLEDRAParam::SetDataType(TFieldType type) {
  TLEDRAParam& ref = ParamRef();
  ref.data_type_ = type;
  ref.value_ = TVariant();
  ref.null_ = true;
}

// The type is derived only while unknown; afterwards the variant is stored as given, without
// conversion to DataType. Null and unbound are separate states: a null variant that isn't empty
// leaves the parameter null but bound, while an empty one leaves it unbound.
void TLEDRAParam::SetValue(const TVariant& value) {
  TLEDRAParam& ref = ParamRef();
  ref.bound_ = !value.IsEmpty();
  ref.null_ = value.IsClear();
  if (ref.data_type_ == classlib::ftUnknown) ref.data_type_ = TypeOfVariant(value);
  ref.value_ = value;
}

bool TLEDRAParam::IsNull() const {
  const TLEDRAParam& ref = ParamRef();
  return ref.null_ || ref.value_.IsClear();
}

// Keeps the type and the bound flag, so a bound parameter stays bound and is sent as null.
void TLEDRAParam::Clear() {
  TLEDRAParam& ref = ParamRef();
  ref.null_ = true;
  ref.value_ = TVariant();
}

// Type, value and flags come from the shared parameters, but the names are those of the two items
// themselves. The variant types are compared first, and two empty variants count as equal without
// comparing their contents.
bool TLEDRAParam::IsEqual(const TLEDRAParam& other) const {
  const TLEDRAParam& a = ParamRef();
  const TLEDRAParam& b = other.ParamRef();
  return a.value_.VarType() == b.value_.VarType() &&
         (a.value_.IsEmpty() || a.value_ == b.value_) && name_ == other.name_ &&
         a.data_type_ == b.data_type_ && IsNull() == other.IsNull() && a.bound_ == b.bound_;
}

// Everything is copied out of the source before anything is written, because source and target may
// resolve to the same shared parameter and the rename may change which one the target resolves to.
void TLEDRAParam::Assign(const TLEDRAParam& source) {
  if (&source == this) return;
  const TLEDRAParam& from = source.ParamRef();
  const TFieldType type = from.data_type_;
  const TVariant value = from.value_;
  const bool is_null = source.IsNull();
  const bool bound = from.bound_;
  // The name must change before ParamRef is called, so that type and value land in the first
  // parameter of the new name. When a second "id" is copied into a collection, it writes to the
  // first "id".
  name_ = source.name_;
  TLEDRAParam& ref = ParamRef();
  ref.data_type_ = type;
  if (is_null) {
    ref.value_ = TVariant();
    ref.null_ = true;
  } else {
    ref.value_ = value;
    ref.null_ = false;
  }
  ref.bound_ = bound;
}

// Takes the value apart from the field, so a caller can pass one other than the field's current
// value. The name is left alone.
void TLEDRAParam::AssignFieldValue(const classlib::TField& field, const TVariant& value) {
  TFieldType type = field.DataType();
  if (type == classlib::ftMemo && field.Size() > 512) type = classlib::ftString;
  TLEDRAParam& ref = ParamRef();
  ref.data_type_ = type;
  if (value.IsClear()) {
    ref.value_ = TVariant();
    ref.null_ = true;
  } else {
    ref.value_ = value;
    ref.null_ = false;
  }
  // A field's null counts as a supplied value, so the parameter is bound even then, unlike
  // SetValue with an empty variant.
  ref.bound_ = true;
}

void TLEDRAParam::AssignField(const classlib::TField& field) {
  AssignFieldValue(field, field.Value());
  name_ = field.FieldName();
}

// --- Typed access ----------------------------------------------------------------------------

namespace {

// The order matters: SetDataType clears the value, and with the type already known SetValue
// doesn't derive one from the variant.
void SetTyped(TLEDRAParam& param, TFieldType type, const TVariant& value) {
  param.SetDataType(type);
  param.SetValue(value);
}

}  // namespace

void TLEDRAParam::SetAsSmallInt(std::int16_t value) {
  SetTyped(*this, classlib::ftSmallint, TVariant::Smallint(value));
}
void TLEDRAParam::SetAsInteger(std::int32_t value) {
  SetTyped(*this, classlib::ftInteger, TVariant(value));
}
// Widened to 32 bits so that values above 32767 stay positive: 40000 would be negative in a 16-bit
// signed variant.
void TLEDRAParam::SetAsWord(std::uint16_t value) {
  SetTyped(*this, classlib::ftWord, TVariant(std::int32_t{value}));
}
void TLEDRAParam::SetAsBoolean(bool value) { SetTyped(*this, classlib::ftBoolean, TVariant(value)); }
void TLEDRAParam::SetAsFloat(double value) { SetTyped(*this, classlib::ftFloat, TVariant(value)); }
void TLEDRAParam::SetAsCurrency(double value) {
  SetTyped(*this, classlib::ftCurrency, TVariant(value));
}
void TLEDRAParam::SetAsBCD(double value) {
  SetTyped(*this, classlib::ftBCD,
           TVariant::FromCurrency(static_cast<classlib::Currency>(std::llround(value * 10000))));
}
// The variant keeps the time of day as well; GetData drops it by writing only the day number.
void TLEDRAParam::SetAsDate(double value) {
  SetTyped(*this, classlib::ftDate, TVariant::FromDate(value));
}
void TLEDRAParam::SetAsTime(double value) {
  SetTyped(*this, classlib::ftTime, TVariant::FromDate(value));
}
void TLEDRAParam::SetAsDateTime(double value) {
  SetTyped(*this, classlib::ftDateTime, TVariant::FromDate(value));
}
void TLEDRAParam::SetAsLargeInt(std::int64_t value) {
  SetTyped(*this, classlib::ftLargeint, TVariant(value));
}
void TLEDRAParam::SetAsString(const std::string& value) {
  SetTyped(*this, classlib::ftString, TVariant(value));
}
void TLEDRAParam::SetAsMemo(const std::string& value) {
  SetTyped(*this, classlib::ftMemo, TVariant(value));
}
void TLEDRAParam::SetAsBlob(const std::string& value) {
  SetTyped(*this, classlib::ftBlob, TVariant(value));
}

// Null is tested first in these readers, so the variant's conversion isn't run on a cleared value.
std::int32_t TLEDRAParam::AsInteger() const { return IsNull() ? 0 : Value().AsInteger(); }
std::int64_t TLEDRAParam::AsLargeInt() const { return IsNull() ? 0 : Value().AsInt64(); }
double TLEDRAParam::AsFloat() const { return IsNull() ? 0 : Value().AsFloat(); }
bool TLEDRAParam::AsBoolean() const { return IsNull() ? false : Value().AsBoolean(); }

// GetDataSize and GetData both take their text from here, so the measured length and the copied
// bytes agree.
std::string TLEDRAParam::AsString() const {
  if (IsNull()) return {};
  if (DataType() == classlib::ftBoolean) return Value().AsBoolean() ? "True" : "False";
  return Value().AsString();
}

// The type is set first because that clears the value. The stream is rewound, so its current
// position doesn't matter, and it is left at its end after the read.
void TLEDRAParam::LoadFromStream(classlib::TStream& stream, TFieldType blob_type) {
  SetDataType(blob_type);
  stream.SetPosition(0);
  std::string text(static_cast<std::size_t>(stream.Size()), '\0');
  if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  SetValue(TVariant(std::move(text)));
}

void TLEDRAParam::SaveToStream(classlib::TStream& stream) const {
  const std::string text = AsString();
  stream.SetPosition(0);
  if (!text.empty()) stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

// --- The engine's buffer format --------------------------------------------------------------

std::int32_t TLEDRAParam::GetDataSize() const {
  using namespace classlib;
  const TFieldType type = DataType();
  switch (type) {
    case ftSmallint: case ftWord: case ftBoolean: return 2;
    case ftInteger: case ftAutoInc: case ftDate: case ftTime: return 4;
    case ftFloat: case ftCurrency: case ftDateTime: case ftLargeint: return 8;
    case ftBCD: return kBcdSize;
    // Only a variant array has bytes to send; its element count is the size, and null gives 0.
    case ftBytes: case ftVarBytes:
      return Value().IsArray() ? static_cast<std::int32_t>(Value().Elements().size()) : 0;
    case ftBlob: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary:
      return static_cast<std::int32_t>(AsString().size());
    // The extra byte is the terminating NUL, so "abc" needs 4 bytes and a null string needs 1.
    case ftString: case ftMemo: case ftFixedChar: case ftWideString: case ftGuid:
      return static_cast<std::int32_t>(AsString().size()) + 1;
    case ftUnknown: DatabaseError("Field '%s' is of an unknown type", {name_});
    default: DatabaseError("Field '%s' is of an unsupported type", {name_});
  }
}

// The buffer may be larger than needed; bytes past the value's size stay untouched. A null value
// is written as zero or empty text, so the caller must carry the null state separately.
void TLEDRAParam::GetData(std::span<std::uint8_t> buffer) const {
  using namespace classlib;
  const std::size_t size = static_cast<std::size_t>(GetDataSize());
  if (buffer.size() < size) throw EDatabaseError("Invalid parameter data");
  switch (DataType()) {
    case ftSmallint: Put(buffer, static_cast<std::int16_t>(AsInteger())); break;
    case ftWord: Put(buffer, static_cast<std::uint16_t>(AsInteger())); break;
    case ftBoolean: Put(buffer, static_cast<std::uint16_t>(AsBoolean() ? 1 : 0)); break;
    case ftInteger: case ftAutoInc: Put(buffer, AsInteger()); break;
    case ftDate:
      Put(buffer, IsNull() ? 0 : DateTimeToTimeStamp(Value().AsDateTime()).Date);
      break;
    case ftTime:
      Put(buffer, IsNull() ? 0 : DateTimeToTimeStamp(Value().AsDateTime()).Time);
      break;
    case ftFloat: case ftCurrency: Put(buffer, AsFloat()); break;
    case ftDateTime:
      // Whole days and time are joined into one millisecond count: day 1 at noon is 86400000 +
      // 43200000 = 129600000.
      Put(buffer, IsNull() ? 0.0 : TimeStampToMSecs(DateTimeToTimeStamp(Value().AsDateTime())));
      break;
    case ftLargeint: Put(buffer, AsLargeInt()); break;
    case ftBCD:
      WriteBcd(CurrToBCD(IsNull() ? 0 : Value().AsCurrency(), 32, 4), buffer);
      break;
    case ftBytes: case ftVarBytes:
      for (std::size_t i = 0; i < size; ++i) {
        buffer[i] = static_cast<std::uint8_t>(Value().Elements()[i].AsInteger());
      }
      break;
    default: {
      const std::string text = AsString();
      std::memcpy(buffer.data(), text.data(), text.size());
      // True just for the string kinds and memo, whose size counts a terminator. For the other
      // BLOB kinds size equals the text length and no byte follows.
      if (size > text.size()) buffer[text.size()] = 0;
      break;
    }
  }
}

// The current DataType selects the layout, so it must be set before the call. The setters then
// replace the value and mark the parameter bound and not null.
void TLEDRAParam::SetData(std::span<const std::uint8_t> buffer) {
  using namespace classlib;
  switch (DataType()) {
    case ftSmallint: SetAsSmallInt(Get<std::int16_t>(buffer)); break;
    case ftWord: SetAsWord(Get<std::uint16_t>(buffer)); break;
    case ftBoolean: SetAsBoolean(Get<std::uint16_t>(buffer) != 0); break;
    case ftInteger: case ftAutoInc: SetAsInteger(Get<std::int32_t>(buffer)); break;
    // The time stamp's first member is the time and the second the day number, so the result is
    // midnight of that day.
    case ftDate: SetAsDate(TimeStampToDateTime({0, Get<std::int32_t>(buffer)})); break;
    // Milliseconds become a fraction of a day: 43200000 gives 0.5, which is noon.
    case ftTime: SetAsTime(Get<std::int32_t>(buffer) / 86400000.0); break;
    case ftFloat: SetAsFloat(Get<double>(buffer)); break;
    case ftCurrency:
      // Rounds to 4 decimals, which removes binary noise from the double: 2.50000001 becomes 2.5.
      SetAsCurrency(std::round(Get<double>(buffer) * 10000) / 10000);
      break;
    case ftDateTime: SetAsDateTime(TimeStampToDateTime(MSecsToTimeStamp(Get<double>(buffer))));
      break;
    case ftLargeint: SetAsLargeInt(Get<std::int64_t>(buffer)); break;
    case ftBCD: {
      Currency value = 0;
      // A short buffer or a BCD that can't be converted gives 0 here, while the other fixed-width
      // types raise an error on a short buffer.
      if (buffer.size() < static_cast<std::size_t>(kBcdSize) ||
          !BCDToCurr(ReadBcd(buffer), value)) {
        value = 0;
      }
      SetDataType(ftBCD);
      SetValue(TVariant::FromCurrency(value));
      break;
    }
    case ftBlob: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary:
      SetAsBlob(std::string(buffer.begin(), buffer.end()));
      break;
    case ftString: case ftMemo: case ftFixedChar: case ftWideString: case ftGuid: {
      const auto* text = reinterpret_cast<const char*>(buffer.data());
      // Stops at the first NUL or at the end of the buffer, so text that fills the buffer without
      // a terminator is read whole.
      const std::size_t length = strnlen(text, buffer.size());
      const TFieldType type = DataType();
      // The type is set back to itself so that a memo or fixed-width string keeps its kind;
      // SetAsString would turn it into ftString.
      SetDataType(type);
      SetValue(TVariant(std::string(text, length)));
      break;
    }
    case ftUnknown: DatabaseError("Field '%s' is of an unknown type", {name_});
    default: DatabaseError("Field '%s' is of an unsupported type", {name_});
  }
}

// --- The collection --------------------------------------------------------------------------

TLEDRAParam* TLEDRAParams::FindParam(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    if (os::Cp1252SameText((*this)[i].Name(), name)) return &(*this)[i];
  }
  return nullptr;
}

TLEDRAParam& TLEDRAParams::ParamByName(const std::string& name) const {
  TLEDRAParam* param = FindParam(name);
  if (param == nullptr) classlib::DatabaseError("Parameter '%s' not found", {name});
  return *param;
}

// The name comes first, since SetDataType acts on the first parameter of that name. Giving a type
// for a name already present therefore clears the shared value; ftUnknown leaves it alone.
TLEDRAParam& TLEDRAParams::CreateParam(const std::string& name, TFieldType type) {
  TLEDRAParam& param = Add();
  param.SetName(name);
  if (type != classlib::ftUnknown) param.SetDataType(type);
  return param;
}

// Parameters without a counterpart in the other collection keep their values, and names found only
// there are skipped.
void TLEDRAParams::AssignValues(const TLEDRAParams& other) {
  for (int i = 0; i < other.Count(); ++i) {
    if (TLEDRAParam* param = FindParam(other[i].Name())) param->Assign(other[i]);
  }
}

void TLEDRAParams::Assign(const TLEDRAParams& other) {
  // Clearing would empty the source too if both were the same collection.
  if (&other == this) return;
  BeginUpdate();
  Clear();
  for (int i = 0; i < other.Count(); ++i) Add().Assign(other[i]);
  EndUpdate();
}

// Compares position by position, so the same parameters in another order are not equal.
bool TLEDRAParams::IsEqual(const TLEDRAParams& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i) {
    if (!(*this)[i].IsEqual(other[i])) return false;
  }
  return true;
}

}  // namespace dbc
