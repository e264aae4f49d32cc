/*
 * Looks definitions up by name with a linear search in which the first match wins. The lookups
 * build on one another and differ in how they report a missing name: -1, a null pointer or an
 * error.
 */
#include "platform/classlib/field_defs.h"

#include "platform/classlib/message_text.h"
#include "platform/classlib/text_compare.h"

namespace classlib {

TFieldDef& TFieldDefs::AddFieldDef(const std::string& name, TFieldType type, int size,
                                   bool required) {
  // Number 0 makes FieldNo follow the position, so the first definition answers 1.
  return Add(name, type, size, required, 0);
}

int TFieldDefs::IndexOf(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    if (AnsiSameText((*this)[i].Name(), name)) return i;
  }
  return -1;
}

TFieldDef* TFieldDefs::FindDef(const std::string& name) const {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : &(*this)[index];
}

TFieldDef& TFieldDefs::Find(const std::string& name) const {
  TFieldDef* def = FindDef(name);
  if (def == nullptr) DatabaseError("Field '%s' not found", {name});
  return *def;
}

void TFieldDefs::Update() {
  if (updated_) return;
  if (OnUpdate) OnUpdate();
  // Set only after OnUpdate returns, so a reading that throws is tried again at the next call.
  updated_ = true;
}

}  // namespace classlib
