// The class library's parameter list: named, typed values a provider hands to a dataset and
// takes back from it. References to its items stay valid while items are added.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "platform/classlib/field_type.h"
#include "platform/classlib/variant.h"

namespace classlib {

struct TParam {
  std::string Name;
  TFieldType DataType = ftUnknown;
  TVariant Value;
  // True once a value was given.
  bool Bound = false;
};

class TParams {
 public:
  std::size_t Count() const { return items_.size(); }
  TParam& operator[](std::size_t index) { return items_[index]; }
  const TParam& operator[](std::size_t index) const { return items_[index]; }
  TParam& Add(const std::string& name, TFieldType type = ftUnknown);
  void Clear() { items_.clear(); }
  // The first item of the name (letter case ignored), or nullptr.
  TParam* FindParam(const std::string& name);
  // "Parameter '%s' not found".
  TParam& ParamByName(const std::string& name);

 private:
  std::deque<TParam> items_;
};

}  // namespace classlib
