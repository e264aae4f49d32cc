// TLEDRAParam: one parameter's value and type, its typed access, its engine buffer form and
// its assignments.
#include <cmath>
#include <cstring>

#include "dbengine/components/query_params.h"
#include "dbengine/components/query_component.h"
#include "dbengine/components/table_component.h"
#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/stored_date_time.h"
#include "dbengine/core/values/value_bytes.h"
#include "platform/classlib/bcd.h"
#include "platform/classlib/field.h"
#include "platform/classlib/message_text.h"
#include "platform/classlib/stream.h"
#include "platform/classlib/stream_persist.h"

namespace dbc {
namespace {

using classlib::TFieldType;
using classlib::TVariant;

constexpr int kParamBcdPrecision = 32;
constexpr int kParamCurrencyDecimals = 4;
// A memo field longer than this is taken as a string parameter by AssignFieldValue; a size of
// exactly 512 stays a memo.
constexpr std::int32_t kMemoFieldLimit = 512;

bool IsParamBlobType(TFieldType type) { return type >= classlib::ftBlob && type <= classlib::ftTypedBinary; }

bool IsParamTextType(TFieldType type) {
  return type == classlib::ftString || type == classlib::ftMemo || type == classlib::ftFixedChar ||
         type == classlib::ftWideString || type == classlib::ftGuid;
}

// Gives the type SetValue assigns to a parameter that has none yet. A byte widens to ftSmallint, a
// currency becomes ftBCD rather than ftCurrency, and a kind not listed leaves the type unknown.
TFieldType ParamTypeOfVariant(const TVariant& value) {
  switch (value.VarType()) {
    case classlib::varSmallint:
    case classlib::varByte: return classlib::ftSmallint;
    case classlib::varInteger: return classlib::ftInteger;
    case classlib::varSingle:
    case classlib::varDouble: return classlib::ftFloat;
    case classlib::varCurrency: return classlib::ftBCD;
    case classlib::varDate: return classlib::ftDateTime;
    case classlib::varString: return classlib::ftString;
    case classlib::varBoolean: return classlib::ftBoolean;
    case classlib::varInt64: return classlib::ftLargeint;
    default: return classlib::ftUnknown;
  }
}

[[noreturn]] void UnsupportedParamType(const std::string& name) {
  classlib::DatabaseError("Field '%s' is of an unsupported type", {name});
}

}  // namespace

TLEDRAParam& TLEDRAParam::ParamRef() {
  return const_cast<TLEDRAParam&>(static_cast<const TLEDRAParam*>(this)->ParamRef());
}

// Finds the parameter that really holds the type and value. Entries of one collection whose names
// match without regard to case share the first one, so with ":id" followed by ":ID" a write
// through either lands in the ":id" entry. A parameter with no collection, no name or no match
// stands for itself.
const TLEDRAParam& TLEDRAParam::ParamRef() const {
  if (collection_ == nullptr || Name.empty()) return *this;
  TLEDRAParam* first = collection_->FindParam(Name);
  return first == nullptr ? *this : *first;
}

// Works on the shared entry and drops its value, so callers set the type first and the value
// after. The bound flag stays as it was.
void TLEDRAParam::SetDataType(TFieldType type) {
  TLEDRAParam& ref = ParamRef();
  ref.data_type_ = type;
  // At run time a new type never keeps a value of the old one.
  ref.value_ = {};
  ref.null_ = true;
}

// The bound flag follows IsEmpty and the null flag follows IsClear, so a parameter can be bound
// and null at once. Both this entry and the shared one are marked bound or unbound, while type,
// null flag and value go to the shared one alone.
void TLEDRAParam::SetValue(TVariant value) {
  TLEDRAParam& ref = ParamRef();
  bound_ = !value.IsEmpty();
  ref.bound_ = bound_;
  ref.null_ = value.IsClear();
  // A type set earlier is kept even when the variant is of another kind. Deriving one has to come
  // before the move below, which takes the contents out of value.
  if (ref.data_type_ == classlib::ftUnknown) ref.data_type_ = ParamTypeOfVariant(value);
  ref.value_ = std::move(value);
}

bool TLEDRAParam::IsNull() const {
  const TLEDRAParam& ref = ParamRef();
  return ref.null_ || ref.value_.IsClear();
}

// Type and bound flag survive a clear, so a caller that wants another bound state sets it
// afterwards, as Assign and AssignFieldValue do.
void TLEDRAParam::Clear() {
  TLEDRAParam& ref = ParamRef();
  ref.null_ = true;
  ref.value_ = {};
}

// --- Typed access ------------------------------------------------------------------------------

void TLEDRAParam::SetAsSmallInt(std::int16_t value) {
  // Here and in the setters below the type goes first: SetDataType wipes the value, so the other
  // order would lose it. SetValue then finds a known type and derives none.
  SetDataType(classlib::ftSmallint);
  SetValue(TVariant::Smallint(value));
}
void TLEDRAParam::SetAsInteger(std::int32_t value) {
  SetDataType(classlib::ftInteger);
  SetValue(TVariant(value));
}
void TLEDRAParam::SetAsWord(std::uint16_t value) {
  SetDataType(classlib::ftWord);
  // Held in 32 bits because a word such as 65535 does not fit a signed 16-bit number.
  SetValue(TVariant(std::int32_t{value}));
}
void TLEDRAParam::SetAsBoolean(bool value) {
  SetDataType(classlib::ftBoolean);
  SetValue(TVariant(value));
}
void TLEDRAParam::SetAsFloat(double value) {
  SetDataType(classlib::ftFloat);
  SetValue(TVariant(value));
}
void TLEDRAParam::SetAsCurrency(classlib::Currency value) {
  // The variant is the same as in SetAsBCD; only the type differs, and it makes GetData write a
  // double here and a BCD number there.
  SetDataType(classlib::ftCurrency);
  SetValue(TVariant::FromCurrency(value));
}
void TLEDRAParam::SetAsBCD(classlib::Currency value) {
  SetDataType(classlib::ftBCD);
  SetValue(TVariant::FromCurrency(value));
}
void TLEDRAParam::SetAsDate(classlib::TDateTime value) {
  // Dates, times and date-times share one kind of variant, so the type alone tells GetData whether
  // to write a day number, milliseconds of the day or a timestamp.
  SetDataType(classlib::ftDate);
  SetValue(TVariant::FromDate(value));
}
void TLEDRAParam::SetAsTime(classlib::TDateTime value) {
  SetDataType(classlib::ftTime);
  SetValue(TVariant::FromDate(value));
}
void TLEDRAParam::SetAsDateTime(classlib::TDateTime value) {
  SetDataType(classlib::ftDateTime);
  SetValue(TVariant::FromDate(value));
}
void TLEDRAParam::SetAsLargeInt(std::int64_t value) {
  SetDataType(classlib::ftLargeint);
  SetValue(TVariant(value));
}
void TLEDRAParam::SetAsString(const std::string& value) {
  SetDataType(classlib::ftString);
  SetValue(TVariant(value));
}
void TLEDRAParam::SetAsMemo(const std::string& value) {
  SetDataType(classlib::ftMemo);
  SetValue(TVariant(value));
}
void TLEDRAParam::SetAsBlob(const std::string& value) {
  SetDataType(classlib::ftBlob);
  SetValue(TVariant(value));
}

// Each getter tests IsNull first, so a null parameter reads as zero, false or empty text and its
// variant is not converted.
std::int32_t TLEDRAParam::AsInteger() const { return IsNull() ? 0 : Value().AsInteger(); }
std::int64_t TLEDRAParam::AsLargeInt() const { return IsNull() ? 0 : Value().AsInt64(); }
bool TLEDRAParam::AsBoolean() const { return !IsNull() && Value().AsBoolean(); }
double TLEDRAParam::AsFloat() const { return IsNull() ? 0 : Value().AsFloat(); }
classlib::Currency TLEDRAParam::AsCurrency() const { return IsNull() ? 0 : Value().AsCurrency(); }
classlib::TDateTime TLEDRAParam::AsDateTime() const {
  return IsNull() ? classlib::TDateTime{} : Value().AsDateTime();
}
std::string TLEDRAParam::AsString() const {
  if (IsNull()) return {};
  if (DataType() == classlib::ftBoolean) return Value().AsBoolean() ? "True" : "False";
  return Value().AsString();
}

// --- Streams -----------------------------------------------------------------------------------

void TLEDRAParam::LoadFromStream(classlib::TStream& stream, TFieldType blob_type) {
  SetDataType(blob_type);
  // Reads from the start wherever the stream stands, so LoadRowsOf and AssignPersistent can pass a
  // stream they have just written.
  stream.SetPosition(0);
  const std::vector<std::uint8_t> bytes = stream.ReadRest();
  SetValue(TVariant(std::string(bytes.begin(), bytes.end())));
}

void TLEDRAParam::SaveToStream(classlib::TStream& stream) const {
  // A null parameter gives empty text here, and a boolean is written as "True" or "False".
  const std::string text = AsString();
  stream.SetPosition(0);
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

// --- The engine buffer form --------------------------------------------------------------------

std::int32_t TLEDRAParam::GetDataSize() const {
  // The byte count GetData needs for the current value. Fixed-width types report their width even
  // when null. ParamsToEngine and WriteCollection size their buffers by it, so a width changed
  // here must change in GetData and SetData too.
  const TFieldType type = DataType();
  switch (type) {
    case classlib::ftSmallint:
    case classlib::ftWord:
    case classlib::ftBoolean: return 2;
    case classlib::ftInteger:
    case classlib::ftAutoInc:
    case classlib::ftDate:
    case classlib::ftTime: return 4;
    case classlib::ftFloat:
    case classlib::ftCurrency:
    case classlib::ftDateTime:
    case classlib::ftLargeint: return 8;
    case classlib::ftBCD: return classlib::kBcdSize;
    case classlib::ftBytes:
    case classlib::ftVarBytes:
      // The class library's variant holds no byte arrays here: never a value.
      return 0;
    case classlib::ftUnknown:
      classlib::DatabaseError("Field '%s' is of an unknown type", {Name});
    default: break;
  }
  // Text is tested before blobs so that a memo gets room for its closing zero byte even if its
  // type also lies in the blob range. "abc" takes 4 bytes as a string and 3 as a blob.
  if (IsParamTextType(type)) return static_cast<std::int32_t>(AsString().size()) + 1;
  if (IsParamBlobType(type)) return static_cast<std::int32_t>(AsString().size());
  UnsupportedParamType(Name);
}

void TLEDRAParam::GetData(std::span<std::uint8_t> buffer) const {
  // The buffer must hold at least GetDataSize bytes. A date takes 4 bytes as a day number, a time
  // 4 bytes as milliseconds, and a date-time 8 bytes as milliseconds in a double.
  const TFieldType type = DataType();
  switch (type) {
    case classlib::ftSmallint: dbe::WriteInt16LE(static_cast<std::int16_t>(AsInteger()), buffer); return;
    case classlib::ftWord: dbe::WriteUInt16LE(static_cast<std::uint16_t>(AsInteger()), buffer); return;
    case classlib::ftBoolean: dbe::WriteUInt16LE(AsBoolean() ? 1 : 0, buffer); return;
    case classlib::ftInteger:
    case classlib::ftAutoInc: dbe::WriteInt32LE(AsInteger(), buffer); return;
    case classlib::ftDate: dbe::WriteInt32LE(dbe::DateToDayNumber(AsDateTime()), buffer); return;
    case classlib::ftTime: dbe::WriteInt32LE(dbe::TimeToMilliseconds(AsDateTime()), buffer); return;
    case classlib::ftFloat:
    case classlib::ftCurrency: dbe::WriteDoubleLE(AsFloat(), buffer); return;
    case classlib::ftDateTime:
      dbe::WriteDoubleLE(dbe::DateTimeToTimestampMs(AsDateTime()), buffer);
      return;
    case classlib::ftLargeint: dbe::WriteInt64LE(AsLargeInt(), buffer); return;
    case classlib::ftBCD:
      classlib::WriteBcd(dbe::CurrencyToBcd(kParamCurrencyDecimals, AsCurrency()), buffer);
      (void)kParamBcdPrecision;
      return;
    case classlib::ftBytes:
    case classlib::ftVarBytes: return;
    default: break;
  }
  const std::int32_t size = GetDataSize();  // raises for the unknown and unsupported types
  const std::string text = AsString();
  std::memcpy(buffer.data(), text.data(), text.size());
  // Only for text types is size one more than the text's length: for "abc" it is 4, and buffer[3]
  // becomes the zero that SetData stops at. A blob has equal lengths and gets no terminator.
  if (size > static_cast<std::int32_t>(text.size())) buffer[text.size()] = 0;
}

void TLEDRAParam::SetData(std::span<const std::uint8_t> buffer) {
  // Reads what GetData writes. The type is fetched once, before a setter replaces it: ftAutoInc
  // ends as ftInteger, the text types other than memo end as ftString, and the blob types other
  // than memo end as ftBlob.
  const TFieldType type = DataType();
  switch (type) {
    case classlib::ftSmallint: SetAsSmallInt(dbe::ReadInt16LE(buffer)); return;
    case classlib::ftWord: SetAsWord(dbe::ReadUInt16LE(buffer)); return;
    case classlib::ftBoolean: SetAsBoolean(dbe::ReadUInt16LE(buffer) != 0); return;
    case classlib::ftInteger:
    case classlib::ftAutoInc: SetAsInteger(dbe::ReadInt32LE(buffer)); return;
    case classlib::ftDate: SetAsDate(dbe::DayNumberToDate(dbe::ReadInt32LE(buffer))); return;
    case classlib::ftTime: SetAsTime(dbe::MillisecondsToTime(dbe::ReadInt32LE(buffer))); return;
    case classlib::ftFloat: SetAsFloat(dbe::ReadDoubleLE(buffer)); return;
    case classlib::ftCurrency:
      // The buffer holds a double but a currency is a scaled whole number. The product can fall
      // just short of that number, and cutting instead of rounding would then lose its last unit.
      SetAsCurrency(static_cast<classlib::Currency>(
          std::llround(dbe::ReadDoubleLE(buffer) * classlib::kCurrencyScale)));
      return;
    case classlib::ftDateTime:
      SetAsDateTime(dbe::TimestampMsToDateTime(dbe::ReadDoubleLE(buffer)));
      return;
    case classlib::ftLargeint: SetAsLargeInt(dbe::ReadInt64LE(buffer)); return;
    case classlib::ftBCD: {
      classlib::Currency value = 0;
      try {
        value = dbe::BcdToCurrency(classlib::ReadBcd(buffer));
      } catch (const std::exception&) {
        value = 0;  // a BCD no currency holds reads as 0
      }
      SetAsBCD(value);
      return;
    }
    case classlib::ftUnknown: classlib::DatabaseError("Field '%s' is of an unknown type", {Name});
    default: break;
  }
  const auto* begin = reinterpret_cast<const char*>(buffer.data());
  // Tested before the blob range, so a memo ends at its first zero byte even if its type lies in
  // that range.
  if (type == classlib::ftMemo) {
    SetAsMemo(std::string(begin, strnlen(begin, buffer.size())));
  } else if (IsParamBlobType(type)) {
    // Blob bytes are taken whole, zero bytes included.
    SetAsBlob(std::string(begin, buffer.size()));
  } else if (IsParamTextType(type)) {
    // Ends at the closing zero, or at the buffer's end if there is none, so bytes behind the zero
    // do not get into the value.
    SetAsString(std::string(begin, strnlen(begin, buffer.size())));
  } else {
    UnsupportedParamType(Name);
  }
}

// --- Assignments -------------------------------------------------------------------------------

void TLEDRAParam::Assign(const TLEDRAParam& source) {
  SetDataType(source.DataType());
  if (source.IsNull()) {
    Clear();
  } else {
    SetValue(source.Value());
  }
  // Set after the value because SetValue works out a bound flag of its own.
  bound_ = source.Bound();
  // The name changes last. ParamRef looks entries up by name, so renaming earlier could send the
  // type and value to a different entry.
  Name = source.Name;
}

void TLEDRAParam::AssignFieldValue(const classlib::TField& field, const TVariant& value) {
  TFieldType type = field.DataType();
  // A memo field of size 1024 becomes a string parameter here; ParamsToEngine later goes by the
  // length of the actual text to decide whether it travels as a blob.
  if (type == classlib::ftMemo && field.Size() > kMemoFieldLimit) type = classlib::ftString;
  SetDataType(type);
  if (value.IsClear()) {
    Clear();
  } else {
    SetValue(value);
  }
  // A null field still counts as a value that was given, so the parameter ends up bound to NULL
  // rather than unbound.
  bound_ = true;
}

void TLEDRAParam::AssignField(const classlib::TField& field) {
  AssignFieldValue(field, field.Value());
  Name = field.FieldName();
}

void TLEDRAParam::AssignStrings(const std::vector<std::string>& lines) {
  // Line breaks go between lines and not after the last: "a" and "b" give "a\r\nb". No lines at
  // all give an empty memo.
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  SetAsMemo(text);
}

// Packs a whole data set into one blob value by way of a memory stream; SaveRowsInto is the way
// back.
void TLEDRAParam::LoadRowsOf(TLEDRADataSet& data_set) {
  classlib::TMemoryStream stream;
  data_set.SaveToStream(stream);
  LoadFromStream(stream, classlib::ftBlob);
}

void TLEDRAParam::SaveRowsInto(TLEDRADataSet& data_set) const {
  classlib::TMemoryStream stream;
  SaveToStream(stream);
  data_set.LoadFromStream(stream);
}

void TLEDRAParam::AssignDataSet(TLEDRATable& table) { LoadRowsOf(table); }

void TLEDRAParam::AssignDataSet(TLEDRAQuery& query) { LoadRowsOf(query); }

void TLEDRAParam::AssignPersistent(classlib::IStreamPersist& source) {
  classlib::TMemoryStream stream;
  source.SaveToStream(stream);
  LoadFromStream(stream, classlib::ftGraphic);
}

void TLEDRAParam::AssignTo(classlib::TField& field) const { field.SetValue(Value()); }

void TLEDRAParam::AssignTo(TLEDRATable& table) const { SaveRowsInto(table); }

void TLEDRAParam::AssignTo(TLEDRAQuery& query) const { SaveRowsInto(query); }

// Variant kinds are compared before values, so an integer 1 and a float 1 differ. Names must match
// exactly here, case included, unlike in FindParam.
bool TLEDRAParam::IsEqual(const TLEDRAParam& other) const {
  const TVariant& mine = Value();
  const TVariant& theirs = other.Value();
  if (mine.VarType() != theirs.VarType()) return false;
  // Two empty variants count as equal without being compared by value.
  if (!mine.IsEmpty() && !(mine == theirs)) return false;
  return Name == other.Name && DataType() == other.DataType() && IsNull() == other.IsNull() &&
         Bound() == other.Bound();
}

}  // namespace dbc
