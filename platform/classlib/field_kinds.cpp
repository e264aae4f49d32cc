/*
 * Converts field values between variants and the bytes the engine stores. Reading starts at
 * ReadNative, whose empty result becomes a null variant, and decodes the bytes by the field's data
 * type. Writing encodes the variant into a byte vector and passes it to WriteNative. BLOB fields
 * leave this path and open a stream on their dataset for each read or write. CreateFieldForType
 * chooses the class that handles a given type.
 */
#include "platform/classlib/field_kinds.h"

#include <algorithm>
#include <cstring>

#include "platform/classlib/bcd.h"
#include "platform/classlib/data_set.h"
#include "platform/classlib/date_time_format.h"
#include "platform/classlib/integer_text.h"
#include "platform/classlib/message_text.h"
#include "platform/classlib/time_stamp.h"

namespace classlib {
namespace {

// Copies the first sizeof(T) bytes into a T, so the caller has to choose a T no wider than the
// stored value. memcpy is used because the vector's bytes need not be aligned for T.
template <typename T>
T LoadLE(const std::vector<std::uint8_t>& bytes) {
  T value;
  static_assert(std::endian::native == std::endian::little);
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

// The argument's type sets the number of bytes written, so callers cast to the exact stored width
// first: an int16_t gives 2 bytes, a double 8.
template <typename T>
std::vector<std::uint8_t> StoreLE(T value) {
  std::vector<std::uint8_t> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

}  // namespace

TStringField::TStringField(TComponent* owner, TFieldType type) : TField(owner, type) {
  SetSize(20);
}

// The text ends at the first zero byte, or at the end of the buffer if there is none. Null reads
// as an empty string here, so only Value tells null from empty.
std::string TStringField::AsString() const {
  const auto bytes = ReadNative();
  if (!bytes) return {};
  const auto end = std::find(bytes->begin(), bytes->end(), 0);
  return std::string(bytes->begin(), end);
}

TVariant TStringField::Value() const {
  if (IsNull()) return TVariant::Null();
  return TVariant(AsString());
}

void TStringField::SetVarValue(const TVariant& value) {
  const std::string text = value.AsString();
  // The buffer starts zeroed and at most Size of its Size + 1 bytes are filled, which leaves the
  // terminator in place. With Size 20, a text of 25 characters keeps its first 20 and byte 21
  // stays zero.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(DataSize()), 0);
  std::memcpy(bytes.data(), text.data(), std::min<std::size_t>(text.size(), Size()));
  WriteNative(bytes);
}

TIntegerField::TIntegerField(TComponent* owner, TFieldType type) : TField(owner, type) {}

int TIntegerField::DataSize() const {
  return DataType() == ftSmallint || DataType() == ftWord ? 2 : 4;
}

TVariant TIntegerField::Value() const {
  const auto bytes = ReadNative();
  if (!bytes) return TVariant::Null();
  // The data type decides the sign: the bytes FF FF read as -1 in a ftSmallint field and as 65535
  // in a ftWord field.
  switch (DataType()) {
    case ftSmallint: return TVariant(std::int32_t{LoadLE<std::int16_t>(*bytes)});
    case ftWord: return TVariant(std::int32_t{LoadLE<std::uint16_t>(*bytes)});
    default: return TVariant(LoadLE<std::int32_t>(*bytes));
  }
}

void TIntegerField::SetVarValue(const TVariant& value) {
  // The range check works on the 64-bit number because the casts below would wrap silently: 70000
  // cast to uint16_t would become 4464.
  const std::int64_t number = value.AsInt64();
  std::int64_t low = INT32_MIN;
  std::int64_t high = INT32_MAX;
  if (DataType() == ftSmallint) {
    low = INT16_MIN;
    high = INT16_MAX;
  } else if (DataType() == ftWord) {
    low = 0;
    high = UINT16_MAX;
  }
  if (number < low || number > high) {
    DatabaseError("%d is not a valid value for field '%s'. The allowed range is %d to %d",
                  {IntToStr(number), DisplayName(), IntToStr(low), IntToStr(high)});
  }
  if (DataType() == ftSmallint) {
    WriteNative(StoreLE(static_cast<std::int16_t>(number)));
  } else if (DataType() == ftWord) {
    WriteNative(StoreLE(static_cast<std::uint16_t>(number)));
  } else {
    WriteNative(StoreLE(static_cast<std::int32_t>(number)));
  }
}

TVariant TLargeintField::Value() const {
  const auto bytes = ReadNative();
  if (!bytes) return TVariant::Null();
  return TVariant(LoadLE<std::int64_t>(*bytes));
}

void TLargeintField::SetVarValue(const TVariant& value) {
  WriteNative(StoreLE(value.AsInt64()));
}

TFloatField::TFloatField(TComponent* owner, TFieldType type) : TField(owner, type) {}

TVariant TFloatField::Value() const {
  const auto bytes = ReadNative();
  if (!bytes) return TVariant::Null();
  return TVariant(LoadLE<double>(*bytes));
}

void TFloatField::SetVarValue(const TVariant& value) { WriteNative(StoreLE(value.AsFloat())); }

// The stored record can hold a number that does not convert to Currency; that is reported as an
// error, distinct from null.
TVariant TBCDField::Value() const {
  const auto bytes = ReadNative();
  if (!bytes) return TVariant::Null();
  Currency value = 0;
  if (!BCDToCurr(ReadBcd(*bytes), value)) {
    DatabaseError("Field '%s' holds no currency value", {DisplayName()});
  }
  return TVariant::FromCurrency(value);
}

void TBCDField::SetVarValue(const TVariant& value) {
  std::vector<std::uint8_t> bytes(34, 0);
  // Size gives the decimals but is held to 0..4, as Currency carries no more than four: Size 2
  // stores two decimals, Size 6 stores four.
  WriteBcd(CurrToBCD(value.AsCurrency(), 32, std::clamp(Size(), 0, 4)), bytes);
  WriteNative(bytes);
}

TVariant TBooleanField::Value() const {
  const auto bytes = ReadNative();
  if (!bytes) return TVariant::Null();
  return TVariant(LoadLE<std::uint16_t>(*bytes) != 0);
}

// Writes exactly 1 or 0, though Value takes any nonzero word as true.
void TBooleanField::SetVarValue(const TVariant& value) {
  WriteNative(StoreLE(static_cast<std::uint16_t>(value.AsBoolean() ? 1 : 0)));
}

TDateTimeField::TDateTimeField(TComponent* owner, TFieldType type) : TField(owner, type) {}

int TDateTimeField::DataSize() const { return DataType() == ftDateTime ? 8 : 4; }

// Each type rebuilds a time stamp from the part it stores, and one conversion then turns the stamp
// into a date variant.
TVariant TDateTimeField::Value() const {
  const auto bytes = ReadNative();
  if (!bytes) return TVariant::Null();
  TTimeStamp stamp;
  switch (DataType()) {
    case ftDate:
      stamp.Date = LoadLE<std::int32_t>(*bytes);
      break;
    case ftTime:
      // A time field stores no day, so a fixed one is filled in; equal times then give equal
      // values whatever date they were set from.
      stamp.Date = kDateDelta;
      stamp.Time = LoadLE<std::int32_t>(*bytes);
      break;
    default:
      stamp = MSecsToTimeStamp(LoadLE<double>(*bytes));
      break;
  }
  return TVariant::FromDate(TimeStampToDateTime(stamp));
}

// Formats by data type, so that a date field shows no time and a time field no date. Null gives an
// empty text.
std::string TDateTimeField::AsString() const {
  const TVariant value = Value();
  if (value.IsNull()) return {};
  const char* format = DataType() == ftDate ? "ddddd" : DataType() == ftTime ? "tt" : "c";
  return FormatDateTime(format, value.AsDateTime());
}

// Splits the value into day and milliseconds and stores what the type keeps: a date field drops
// the time of day, a time field drops the day. StoreLE takes its width from the stamp's members,
// so changing their types changes the stored layout.
void TDateTimeField::SetVarValue(const TVariant& value) {
  const TTimeStamp stamp = DateTimeToTimeStamp(value.AsDateTime());
  switch (DataType()) {
    case ftDate: WriteNative(StoreLE(stamp.Date)); break;
    case ftTime: WriteNative(StoreLE(stamp.Time)); break;
    default: WriteNative(StoreLE(TimeStampToMSecs(stamp))); break;
  }
}

TBinaryField::TBinaryField(TComponent* owner, TFieldType type) : TField(owner, type) {
  SetSize(16);
}

// Returns all the bytes, zeros included. A two-byte value set in a field of Size 16 therefore
// reads back as 16 bytes, the last 14 zero.
TVariant TBinaryField::Value() const {
  const auto bytes = ReadNative();
  if (!bytes) return TVariant::Null();
  return TVariant(std::string(bytes->begin(), bytes->end()));
}

void TBinaryField::SetVarValue(const TVariant& value) {
  const std::string text = value.AsString();
  // Shorter input is padded with zeros and longer input is cut at DataSize; unlike the string
  // field, no byte is kept for a terminator.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(DataSize()), 0);
  std::memcpy(bytes.data(), text.data(), std::min<std::size_t>(text.size(), bytes.size()));
  WriteNative(bytes);
}

TBlobField::TBlobField(TComponent* owner, TFieldType type) : TField(owner, type) {}

TVariant TBlobField::Value() const {
  if (IsNull()) return TVariant::Null();
  return TVariant(AsString());
}

std::string TBlobField::AsString() const {
  if (DataSet() == nullptr) DatabaseError("Field '%s' has no dataset", {DisplayName()});
  // CreateBlobStream takes a non-const field because it serves writing too; the cast lets this
  // const method open the stream in read mode.
  auto stream = DataSet()->CreateBlobStream(const_cast<TBlobField&>(*this), bmRead);
  const std::vector<std::uint8_t> bytes = stream->ReadRest();
  return std::string(bytes.begin(), bytes.end());
}

void TBlobField::SetAsString(const std::string& text) {
  if (DataSet() == nullptr) DatabaseError("Field '%s' has no dataset", {DisplayName()});
  auto stream = DataSet()->CreateBlobStream(*this, bmWrite);
  stream->WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

void TBlobField::LoadFromStream(TStream& stream) {
  // Rewinds first, so the whole source is loaded wherever its position stood. SaveToStream does
  // not rewind its target and writes at the current position.
  stream.SetPosition(0);
  const std::vector<std::uint8_t> bytes = stream.ReadRest();
  SetAsString(std::string(bytes.begin(), bytes.end()));
}

void TBlobField::SaveToStream(TStream& stream) const {
  const std::string text = AsString();
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

// Classes that serve several types are told which one, since their layout or text may depend on
// it. String and binary fields start with their constructor's Size, 20 and 16, so a column of
// another width needs SetSize afterwards. Types such as ftCursor or ftFMTBcd give nullptr, which
// the caller has to check.
std::unique_ptr<TField> CreateFieldForType(TFieldType type, TComponent* owner) {
  switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftGuid:
      return std::make_unique<TStringField>(owner, type);
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
      return std::make_unique<TIntegerField>(owner, type);
    case ftLargeint: return std::make_unique<TLargeintField>(owner);
    case ftFloat: case ftCurrency: return std::make_unique<TFloatField>(owner, type);
    case ftBCD: return std::make_unique<TBCDField>(owner);
    case ftBoolean: return std::make_unique<TBooleanField>(owner);
    case ftDate: case ftTime: case ftDateTime:
      return std::make_unique<TDateTimeField>(owner, type);
    case ftBytes: case ftVarBytes: return std::make_unique<TBinaryField>(owner, type);
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftOraBlob: case ftOraClob:
      return std::make_unique<TBlobField>(owner, type);
    default:
      return nullptr;
  }
}

}  // namespace classlib
