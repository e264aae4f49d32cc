// Update objects: what applies a provider's record updates for a database-bound dataset in its
// place. Both are interfaces; the SQL kind hands over the statement text of each update kind,
// which the dataset runs with the changed record's values.
#pragma once

#include <string>
#include <vector>

#include "platform/classlib/component.h"
#include "platform/classlib/provider_support.h"

namespace dbc {

class TLEDRADBDataSet;

class TLEDRADataSetUpdateObject : public classlib::TComponent {
 public:
  using classlib::TComponent::TComponent;
  // The dataset whose UpdateObject this is, or nullptr; the dataset keeps it in step.
  virtual TLEDRADBDataSet* GetDataSet() const = 0;
  virtual void SetDataSet(TLEDRADBDataSet* data_set) = 0;
  // Applies the update of the dataset's current record.
  virtual void Apply(classlib::TUpdateKind kind) = 0;
};

class TLEDRASQLUpdateObject : public TLEDRADataSetUpdateObject {
 public:
  using TLEDRADataSetUpdateObject::TLEDRADataSetUpdateObject;
  // The statement's lines for the kind of update; ":name" stands for a field's new value,
  // ":OLD_name" for its old one.
  virtual std::vector<std::string> GetSQL(classlib::TUpdateKind kind) const = 0;
};

}  // namespace dbc
