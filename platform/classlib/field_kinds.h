// The kinds of dataset field and their native layouts (the engine's value layouts):
//   string   Size + 1 bytes, the text NUL-terminated       bytes, varbytes   Size bytes
//   smallint int16 LE   integer, autoinc int32 LE   word uint16 LE   largeint int64 LE
//   float, currency  IEEE double LE                         BCD   the 34-byte BCD record
//   boolean  uint16 LE, any value above 0 reads true
//   date     int32 LE day number (0001-01-01 is day 1)      time  int32 LE ms since midnight
//   datetime IEEE double LE: day number * 86,400,000 + ms of the day
// BLOB fields keep no native value: they read and write through the dataset's BLOB stream.
#pragma once

#include <memory>

#include "platform/classlib/field.h"
#include "platform/classlib/stream.h"

namespace classlib {

// ftString, ftFixedChar, ftWideString, ftGuid.
class TStringField : public TField {
 public:
  explicit TStringField(TComponent* owner = nullptr, TFieldType type = ftString);
  int DataSize() const override { return Size() + 1; }
  TVariant Value() const override;
  std::string AsString() const override;

 protected:
  // The text is cut to Size characters.
  void SetVarValue(const TVariant& value) override;
};

// ftSmallint, ftInteger, ftWord, ftAutoInc; values outside the type's range are refused.
class TIntegerField : public TField {
 public:
  explicit TIntegerField(TComponent* owner = nullptr, TFieldType type = ftInteger);
  int DataSize() const override;
  TVariant Value() const override;

 protected:
  void SetVarValue(const TVariant& value) override;
};

class TLargeintField : public TField {
 public:
  explicit TLargeintField(TComponent* owner = nullptr) : TField(owner, ftLargeint) {}
  int DataSize() const override { return 8; }
  TVariant Value() const override;

 protected:
  void SetVarValue(const TVariant& value) override;
};

// ftFloat, ftCurrency.
class TFloatField : public TField {
 public:
  explicit TFloatField(TComponent* owner = nullptr, TFieldType type = ftFloat);
  int DataSize() const override { return 8; }
  TVariant Value() const override;

 protected:
  void SetVarValue(const TVariant& value) override;
};

// Size is the number of decimals.
class TBCDField : public TField {
 public:
  explicit TBCDField(TComponent* owner = nullptr) : TField(owner, ftBCD) {}
  int DataSize() const override { return 34; }
  TVariant Value() const override;

 protected:
  void SetVarValue(const TVariant& value) override;
};

class TBooleanField : public TField {
 public:
  explicit TBooleanField(TComponent* owner = nullptr) : TField(owner, ftBoolean) {}
  int DataSize() const override { return 2; }
  TVariant Value() const override;

 protected:
  void SetVarValue(const TVariant& value) override;
};

// ftDate, ftTime, ftDateTime.
class TDateTimeField : public TField {
 public:
  explicit TDateTimeField(TComponent* owner = nullptr, TFieldType type = ftDateTime);
  int DataSize() const override;
  TVariant Value() const override;
  std::string AsString() const override;

 protected:
  void SetVarValue(const TVariant& value) override;
};

// ftBytes, ftVarBytes: the value is the bytes as a text.
class TBinaryField : public TField {
 public:
  explicit TBinaryField(TComponent* owner = nullptr, TFieldType type = ftBytes);
  int DataSize() const override { return Size(); }
  TVariant Value() const override;

 protected:
  void SetVarValue(const TVariant& value) override;
};

// Every BLOB and memo type: the value is the BLOB's bytes as a text.
class TBlobField : public TField {
 public:
  explicit TBlobField(TComponent* owner = nullptr, TFieldType type = ftBlob);
  int DataSize() const override { return 0; }
  TVariant Value() const override;
  std::string AsString() const override;
  void SetAsString(const std::string& text) override;
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  // Written in the current edit; the dataset clears it at post and cancel.
  bool Modified = false;

 protected:
  void SetVarValue(const TVariant& value) override { SetAsString(value.AsString()); }
};

// A new field of the class that serves the type; nullptr for a type no field serves.
std::unique_ptr<TField> CreateFieldForType(TFieldType type, TComponent* owner = nullptr);

}  // namespace classlib
