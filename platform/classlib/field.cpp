/*
 * The base field holds no value: bytes are read and written through the dataset it is attached to.
 * The typed readers convert what the descendant's Value returns, while the typed setters meet in
 * SetValue, which either clears the field or hands over to the descendant's SetVarValue. Both ways
 * of writing are meant to end in SetData.
 */
#include "platform/classlib/field.h"

#include "platform/classlib/data_set.h"
#include "platform/classlib/message_text.h"

namespace classlib {

TField::TField(TComponent* owner, TFieldType data_type)
    : TComponent(owner), data_type_(data_type) {}

TField::~TField() {
  // Takes the field off the dataset's list, which would otherwise keep a pointer to a destroyed
  // field.
  if (data_set_ != nullptr) data_set_->RemoveField(*this);
}

void TField::SetDataSet(TDataSet* data_set) {
  if (data_set == data_set_) return;
  // Both datasets are checked before anything changes, so a refused call leaves the field where it
  // was.
  if ((data_set_ != nullptr && data_set_->Active()) ||
      (data_set != nullptr && data_set->Active())) {
    DatabaseError("Cannot perform this operation on an open dataset");
  }
  if (data_set_ != nullptr) data_set_->RemoveField(*this);
  // Cleared before joining, so if AddField throws, the field belongs to no dataset and does not
  // still point to the one it left.
  data_set_ = nullptr;
  if (data_set != nullptr) {
    data_set->AddField(*this);
    data_set_ = data_set;
  }
}

const std::string& TField::DisplayName() const {
  return display_label_.empty() ? field_name_ : display_label_;
}

int TField::Index() const {
  if (data_set_ == nullptr) return -1;
  const auto& fields = data_set_->Fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i] == this) return static_cast<int>(i);
  }
  return -1;
}

bool TField::IsBlob() const {
  switch (data_type_) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftOraBlob: case ftOraClob: case ftWideMemo:
      return true;
    default:
      return false;
  }
}

bool TField::GetData(std::span<std::uint8_t> buffer) const {
  // DatabaseError must not return, since the next line uses the pointer unchecked.
  if (data_set_ == nullptr) DatabaseError("Field '%s' has no dataset", {DisplayName()});
  return data_set_->GetFieldData(*this, buffer);
}

void TField::SetData(std::optional<std::span<const std::uint8_t>> value) {
  if (data_set_ == nullptr) DatabaseError("Field '%s' has no dataset", {DisplayName()});
  data_set_->WriteFieldData(*this, value);
}

bool TField::IsNull() const {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(DataSize()));
  // The bytes are read only to learn whether there is a value. For a BLOB field DataSize is 0, so
  // the buffer is empty and the dataset's answer alone decides.
  return !GetData(buffer);
}

std::optional<std::vector<std::uint8_t>> TField::ReadNative() const {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(DataSize()));
  if (!GetData(buffer)) return std::nullopt;
  return buffer;
}

TVariant TField::OldValue() const {
  // Without a dataset this gives null, where GetData raises an error.
  if (data_set_ == nullptr) return TVariant::Null();
  return data_set_->GetStateFieldValue(dsOldValue, *this);
}

TVariant TField::NewValue() const {
  if (data_set_ == nullptr) return TVariant::Null();
  return data_set_->GetStateFieldValue(dsNewValue, *this);
}

void TField::SetValue(const TVariant& value) {
  // Empty and null are dealt with here because SetVarValue expects a real value to convert.
  if (value.IsClear()) {
    Clear();
  } else {
    SetVarValue(value);
  }
}

std::string TField::AsString() const { return Value().AsString(); }

std::int32_t TField::AsInteger() const {
  // Value is called once and kept, as a second call could read the dataset again. The test for a
  // clear value makes null read as 0 without a conversion; the numeric, boolean and date readers
  // below work the same way.
  const TVariant value = Value();
  return value.IsClear() ? 0 : value.AsInteger();
}

std::int64_t TField::AsLargeInt() const {
  const TVariant value = Value();
  return value.IsClear() ? 0 : value.AsInt64();
}

double TField::AsFloat() const {
  const TVariant value = Value();
  return value.IsClear() ? 0 : value.AsFloat();
}

Currency TField::AsCurrency() const {
  const TVariant value = Value();
  return value.IsClear() ? 0 : value.AsCurrency();
}

bool TField::AsBoolean() const {
  const TVariant value = Value();
  return value.IsClear() ? false : value.AsBoolean();
}

TDateTime TField::AsDateTime() const {
  const TVariant value = Value();
  return value.IsClear() ? 0 : value.AsDateTime();
}

}  // namespace classlib
