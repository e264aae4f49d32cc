// TLEDRATable: what a provider asks of a table (its name, key fields, orders and index
// definitions, parameters as a key range) and the fields a detail table follows its master by.
#include <utility>

#include "dbengine/components/table_component.h"
#include "platform/classlib/data_source.h"
#include "platform/classlib/field.h"

namespace dbc {
namespace {

classlib::TIndexDef ToProviderIndexDef(const TLEDRAIndexDef& def) {
  classlib::TIndexDef copy;
  def.AssignTo(copy);
  return copy;
}

}  // namespace

// An index whose fields are not all present in the dataset is of no use to a provider. One over
// RecordID, for example, fails here unless the dataset has a field of that name.
bool TLEDRATable::HasAllFields(const TLEDRAIndexDef& def) const {
  for (const std::string& name : classlib::SplitFieldNames(def.Fields())) {
    if (FindField(name) == nullptr) return false;
  }
  return true;
}

// Returns the first match in list order. ReadIndexDefs adds the primary index before the others,
// so it is preferred whenever it carries the option too. When any_without_fields is set and no
// fields have been created yet, the field check is waived, because HasAllFields would reject an
// index for each name it could not find.
const TLEDRAIndexDef* TLEDRATable::FirstIndexDefWith(TIndexOptions option,
                                                     bool any_without_fields) const {
  for (int i = 0; i < index_defs_.Count(); ++i) {
    const TLEDRAIndexDef& def = index_defs_[i];
    if ((def.Options() & option) == 0) continue;
    if ((any_without_fields && FieldCount() == 0) || HasAllFields(def)) return &def;
  }
  return nullptr;
}

// The named index comes first, then one that fits IndexFieldNames, then the primary. A field list
// that no index fits falls through to the primary, while a given IndexName settles the matter
// without any fallback.
const TLEDRAIndexDef* TLEDRATable::ActiveIndexDef() const {
  if (!IndexName().empty()) return &index_defs_.Find(IndexName());
  if (!IndexFieldNames().empty()) {
    if (const TLEDRAIndexDef* def = index_defs_.GetIndexForFields(IndexFieldNames(), false)) {
      return def;
    }
  }
  for (int i = 0; i < index_defs_.Count(); ++i) {
    if ((index_defs_[i].Options() & ixPrimary) != 0) return &index_defs_[i];
  }
  return nullptr;
}

void TLEDRATable::PSSetCommandText(const std::string& text) {
  if (!text.empty()) SetTableName(text);
}

std::string TLEDRATable::PSGetKeyFields() {
  std::string fields = TLEDRADBDataSet::PSGetKeyFields();
  // Exists() is asked before UpdateIndexDefs, which needs a table it can open to read the
  // definitions.
  if (!fields.empty() || !Exists()) return fields;
  UpdateIndexDefs();
  const TLEDRAIndexDef* unique = FirstIndexDefWith(ixUnique, true);
  return unique != nullptr ? unique->Fields() : std::string();
}

std::optional<classlib::TIndexDef> TLEDRATable::PSGetDefaultOrder() {
  UpdateIndexDefs();
  const TLEDRAIndexDef* chosen = nullptr;
  try {
    if (!IndexName().empty()) {
      chosen = &index_defs_.Find(IndexName());
    } else if (!IndexFieldNames().empty()) {
      chosen = &index_defs_.FindIndexForFields(IndexFieldNames());
    }
  } catch (const classlib::Exception&) {
    // A lookup that throws counts as no choice, so the primary and then the unique indexes below
    // still get their turn.
    chosen = nullptr;
  }
  if (chosen != nullptr && !HasAllFields(*chosen)) chosen = nullptr;
  if (chosen == nullptr) chosen = FirstIndexDefWith(ixPrimary, false);
  if (chosen == nullptr) chosen = FirstIndexDefWith(ixUnique, false);
  if (chosen == nullptr) return std::nullopt;
  return ToProviderIndexDef(*chosen);
}

std::vector<classlib::TIndexDef> TLEDRATable::PSGetIndexDefs(classlib::TIndexOptions types) {
  UpdateIndexDefs();
  std::vector<classlib::TIndexDef> defs;
  for (int i = 0; i < index_defs_.Count(); ++i) {
    defs.push_back(ToProviderIndexDef(index_defs_[i]));
  }
  return classlib::SelectIndexDefs(defs, types);
}

// Serves both ends of the range. A named parameter goes to the field of that name, an unnamed one
// to the index field at its own position, so an unnamed third parameter (i = 2) sets
// GetIndexField(2).
void TLEDRATable::AssignRangeParams(const classlib::TParams& params) {
  for (std::size_t i = 0; i < params.Count(); ++i) {
    const classlib::TParam& param = params[i];
    classlib::TField& field =
        param.Name.empty() ? GetIndexField(static_cast<int>(i)) : FieldByName(param.Name);
    field.SetValue(param.Value);
  }
}

// Both ends receive the same values, so the range holds the records whose key fields equal the
// parameters. An empty list removes the range of an open table and does not open a closed one.
void TLEDRATable::PSSetParams(const classlib::TParams& params) {
  if (params.Count() != 0) {
    Open();
    try {
      SetRangeStart();
      AssignRangeParams(params);
      SetRangeEnd();
      AssignRangeParams(params);
    } catch (...) {
      // A parameter that fits no field leaves the range as it was.
      if (State() == classlib::dsSetKey) Cancel();
      throw;
    }
    ApplyRange();
  } else if (Active()) {
    CancelRange();
  }
  PSReset();
}

// The master list is filled first, so without an active index the caller gets master fields and an
// empty detail list. Detail follows the whole index: MasterFields "A" against an index on "X;Y"
// gives one master and two detail entries.
void TLEDRATable::GetDetailLinkFields(std::vector<classlib::TField*>& master,
                                      std::vector<classlib::TField*>& detail) {
  master.clear();
  detail.clear();
  const classlib::TDataSet* master_set = master_link_.DataSet();
  if (master_set == nullptr || MasterFields().empty()) return;
  master = master_set->GetFieldList(MasterFields());
  UpdateIndexDefs();
  const TLEDRAIndexDef* def = ActiveIndexDef();
  if (def == nullptr) return;
  for (const std::string& name : classlib::SplitFieldNames(def->Fields())) detail.push_back(FindField(name));
}

}  // namespace dbc
