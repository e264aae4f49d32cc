// The dataset framework's field definitions: name, type, size, required flag and field number
// of each physical field a dataset offers, from which it makes its default fields.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/classlib/collection.h"
#include "platform/classlib/field_type.h"

namespace classlib {

class TFieldDef : public TCollectionItem {
 public:
  TFieldDef() = default;
  TFieldDef(std::string name, TFieldType data_type, int size, bool required, int field_no)
      : name_(std::move(name)), data_type_(data_type), size_(size), required_(required),
        field_no_(field_no) {}

  std::string DisplayName() const override { return name_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; Changed(); }
  TFieldType DataType() const { return data_type_; }
  virtual void SetDataType(TFieldType type) { data_type_ = type; Changed(); }
  int Size() const { return size_; }
  virtual void SetSize(int size) { size_ = size; Changed(); }
  bool Required() const { return required_; }
  void SetRequired(bool on) { required_ = on; Changed(); }
  // The number the dataset reads the field by; 0 means the position plus one.
  int FieldNo() const { return field_no_ != 0 ? field_no_ : Index() + 1; }
  void SetFieldNo(int number) { field_no_ = number; }
  int Precision() const { return precision_; }
  void SetPrecision(int precision) { precision_ = precision; Changed(); }

 private:
  std::string name_;
  TFieldType data_type_ = ftUnknown;
  int size_ = 0;
  bool required_ = false;
  int field_no_ = 0;
  int precision_ = 0;
};

class TFieldDefs : public TCollection<TFieldDef> {
 public:
  // Runs when Update finds the definitions not up to date (the dataset reads them then).
  std::function<void()> OnUpdate;

  TFieldDef& AddFieldDef(const std::string& name, TFieldType type, int size = 0,
                         bool required = false);
  // Position of the name (letter case ignored), or -1.
  int IndexOf(const std::string& name) const;
  TFieldDef* FindDef(const std::string& name) const;
  // EDatabaseError "Field '%s' not found".
  TFieldDef& Find(const std::string& name) const;

  bool Updated() const { return updated_; }
  void SetUpdated(bool on) { updated_ = on; }
  // Reads the definitions when not up to date.
  void Update();

 protected:
  // The change notice of the collection, which the reading above would otherwise hide.
  using TCollection<TFieldDef>::Update;

 private:
  bool updated_ = false;
};

}  // namespace classlib
