// The dataset framework's field: one column of a dataset's current record. A field reads and
// writes its value in the native layout of its type through its dataset (GetFieldData and
// WriteFieldData); the typed accessors convert. The kinds of field are in field_kinds.h.
// A field belongs to one dataset at a time and leaves it when destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/classlib/component.h"
#include "platform/classlib/currency.h"
#include "platform/classlib/data_set_types.h"
#include "platform/classlib/date_time.h"
#include "platform/classlib/field_type.h"
#include "platform/classlib/variant.h"

namespace classlib {

class TDataSet;

class TField : public TComponent {
 public:
  TField(TComponent* owner, TFieldType data_type);
  ~TField() override;

  TDataSet* DataSet() const { return data_set_; }
  // Leaves the old dataset's field list and joins the new one's (nullptr: none). Refused with
  // "Cannot perform this operation on an open dataset" while either dataset is open.
  void SetDataSet(TDataSet* data_set);

  const std::string& FieldName() const { return field_name_; }
  void SetFieldName(const std::string& name) { field_name_ = name; }
  // The dataset's number of the field; 0 while unbound.
  int FieldNo() const { return field_no_; }
  void SetFieldNo(int number) { field_no_ = number; }
  TFieldType DataType() const { return data_type_; }
  TFieldKind FieldKind() const { return field_kind_; }
  void SetFieldKind(TFieldKind kind) { field_kind_ = kind; }
  int Size() const { return size_; }
  virtual void SetSize(int size) { size_ = size; }
  bool Required() const { return required_; }
  void SetRequired(bool on) { required_ = on; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool on) { read_only_ = on; }
  bool Visible() const { return visible_; }
  void SetVisible(bool on) { visible_ = on; }
  const std::string& DisplayLabel() const { return display_label_; }
  void SetDisplayLabel(const std::string& label) { display_label_ = label; }
  // The display label, or the field name without one.
  const std::string& DisplayName() const;
  const std::string& Origin() const { return origin_; }
  void SetOrigin(const std::string& origin) { origin_ = origin; }
  // Position in the dataset's field list; -1 outside one.
  int Index() const;
  // A calculated field's place in its dataset's calculated area (a flag byte, then the value);
  // set when the dataset binds its fields.
  int Offset() const { return offset_; }
  bool IsCalculated() const { return field_kind_ == fkCalculated || field_kind_ == fkLookup; }

  // Bytes of one value in the native layout; 0 for BLOB fields, whose data the dataset keeps.
  virtual int DataSize() const = 0;
  bool IsBlob() const;

  // The native value; false (and the buffer untouched) when the field is null.
  bool GetData(std::span<std::uint8_t> buffer) const;
  // Writes the native value (nullopt: null) through the dataset's checks and events.
  void SetData(std::optional<std::span<const std::uint8_t>> value);
  virtual bool IsNull() const;
  void Clear() { SetData(std::nullopt); }

  // Null for a null field.
  virtual TVariant Value() const = 0;
  // Empty and null clear the field; any other value is converted to the field's type.
  void SetValue(const TVariant& value);
  // The value before the current change and the value it is changed to, as the dataset keeps
  // them (GetStateFieldValue); NewValue is empty for a value left unchanged.
  TVariant OldValue() const;
  TVariant NewValue() const;
  // A null field reads as the empty text, 0 or false.
  virtual std::string AsString() const;
  virtual void SetAsString(const std::string& text) { SetValue(TVariant(text)); }
  std::int32_t AsInteger() const;
  void SetAsInteger(std::int32_t value) { SetValue(TVariant(value)); }
  std::int64_t AsLargeInt() const;
  void SetAsLargeInt(std::int64_t value) { SetValue(TVariant(value)); }
  double AsFloat() const;
  void SetAsFloat(double value) { SetValue(TVariant(value)); }
  Currency AsCurrency() const;
  void SetAsCurrency(Currency value) { SetValue(TVariant::FromCurrency(value)); }
  bool AsBoolean() const;
  void SetAsBoolean(bool value) { SetValue(TVariant(value)); }
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime value) { SetValue(TVariant::FromDate(value)); }

  // Raised after the dataset took a new value of the field.
  std::function<void(TField&)> OnChange;

 protected:
  // Converts a non-empty, non-null value to the native layout and writes it.
  virtual void SetVarValue(const TVariant& value) = 0;
  // The native bytes of the field; nullopt when null.
  std::optional<std::vector<std::uint8_t>> ReadNative() const;
  void WriteNative(std::span<const std::uint8_t> bytes) { SetData(bytes); }

 private:
  friend class TDataSet;  // detaches its fields when it goes first
  TDataSet* data_set_ = nullptr;
  std::string field_name_;
  int field_no_ = 0;
  int offset_ = 0;
  TFieldType data_type_;
  TFieldKind field_kind_ = fkData;
  int size_ = 0;
  bool required_ = false;
  bool read_only_ = false;
  bool visible_ = true;
  std::string display_label_;
  std::string origin_;
};

}  // namespace classlib
