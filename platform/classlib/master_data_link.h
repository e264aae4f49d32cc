// The link a detail dataset follows its master through: it keeps the master's fields named in
// FieldNames and tells the detail when the master's current values of those fields change, or
// when the master closes. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/classlib/data_source.h"

namespace classlib {

class TField;

class TMasterDataLink : public TDataLink {
 public:
  // The detail dataset is the one whose CheckBrowseMode runs before the master moves.
  explicit TMasterDataLink(TDataSet& detail) : detail_(detail) {}

  const std::string& FieldNames() const { return field_names_; }
  // ';'-separated names of the master's fields; the link re-reads them when active.
  void SetFieldNames(const std::string& names);
  // The master's fields while active.
  const std::vector<TField*>& Fields() const { return fields_; }

  // The master moved or one of the linked fields changed.
  std::function<void()> OnMasterChange;
  // The master closed, or the link lost its fields.
  std::function<void()> OnMasterDisable;

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override { ActiveChanged(); }
  void RecordChanged(TField* field) override;

 private:
  TDataSet& detail_;
  std::string field_names_;
  std::vector<TField*> fields_;
};

}  // namespace classlib
