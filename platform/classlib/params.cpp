/*
 * Appends parameters and finds them by a linear search.
 */
#include "platform/classlib/params.h"

#include "platform/classlib/message_text.h"
#include "platform/os/code_page.h"

namespace classlib {

TParam& TParams::Add(const std::string& name, TFieldType type) {
  // Names are not checked for duplicates: a second "ID" is stored, but a search by name still
  // returns the first.
  TParam& param = items_.emplace_back();
  param.Name = name;
  param.DataType = type;
  return param;
}

TParam* TParams::FindParam(const std::string& name) {
  for (TParam& param : items_) {
    if (os::Cp1252SameText(param.Name, name)) return &param;
  }
  return nullptr;
}

TParam& TParams::ParamByName(const std::string& name) {
  TParam* param = FindParam(name);
  // DatabaseError does not return, so param is not null below.
  if (param == nullptr) DatabaseError("Parameter '%s' not found", {name});
  return *param;
}

}  // namespace classlib
