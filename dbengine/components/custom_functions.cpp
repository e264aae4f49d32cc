/*
 * Holds the definitions of custom SQL functions as nested collections and turns them into
 * descriptors for the engine. Functions of the same name share one name and one result type: reads
 * and writes go through Ref to the first of them, while each keeps its own parameters. Setters and
 * Assign methods consult the engine-wide settings before changing anything. FillEngineDescriptors
 * then walks the collection in order and raises an error at the first incomplete definition.
 */
#include "dbengine/components/custom_functions.h"

#include <utility>

#include "dbengine/components/engine_settings.h"
#include "dbengine/core/values/field_data_type.h"
#include "platform/classlib/message_text.h"
#include "platform/os/code_page.h"

namespace dbc {
namespace {

constexpr std::size_t kMaxFunctionNameLength = 128;
constexpr std::size_t kMaxFunctionParams = 64;

// Without an engine-wide settings instance there is no engine to ask, so the change goes ahead.
void CheckEngineInactive() {
  if (const TLEDRAEngineInstance* settings = GetLEDRAEngineInstance()) settings->CheckInactive();
}

bool IsBlobKind(classlib::TFieldType type) {
  switch (type) {
    case classlib::ftBlob: case classlib::ftMemo: case classlib::ftGraphic:
    case classlib::ftFmtMemo: case classlib::ftParadoxOle: case classlib::ftDBaseOle:
    case classlib::ftTypedBinary:
      return true;
    default:
      return false;
  }
}

dbe::TCustomFunctionArgument EngineTypeOf(classlib::TFieldType type) {
  // Every blob kind maps to the one blob data type instead of its table entry; the subtype still
  // comes from the table.
  return {.DataType = IsBlobKind(type) ? dbe::kDataTypeBlob : dbe::FieldTypeToDataType[type],
          .SubType = dbe::FieldTypeToSubType[type]};
}

}  // namespace

// --- Parameters ------------------------------------------------------------------------------

void TLEDRAFunctionParam::SetDataType(classlib::TFieldType type) {
  // Setting the current value returns before the engine check, so it is accepted even while the
  // engine is active.
  if (type == data_type_) return;
  CheckEngineInactive();
  data_type_ = type;
  Changed();
}

void TLEDRAFunctionParam::Assign(const TLEDRAFunctionParam& other) {
  CheckEngineInactive();
  data_type_ = other.data_type_;
  Changed();
}

void TLEDRAFunctionParams::Assign(const TLEDRAFunctionParams& other) {
  CheckEngineInactive();
  // Must come before Clear, which would otherwise empty the source as well.
  if (&other == this) return;
  BeginUpdate();
  Clear();
  for (int i = 0; i < other.Count(); ++i) Add().Assign(other[i]);
  EndUpdate();
}

// --- Functions -------------------------------------------------------------------------------

const TLEDRAFunction& TLEDRAFunction::Ref() const {
  // Resolves to the lowest-indexed function of the same name. With "Total" at index 0 and "TOTAL"
  // at index 2, the latter reads and writes the name and result type of index 0. An item outside
  // such a collection, or one without a name, stands for itself.
  const auto* functions = dynamic_cast<const TLEDRAFunctions*>(Collection());
  if (functions == nullptr || name_.empty()) return *this;
  const TLEDRAFunction* first = functions->FindFunction(name_);
  return first != nullptr ? *first : *this;
}

TLEDRAFunction& TLEDRAFunction::Ref() {
  return const_cast<TLEDRAFunction&>(std::as_const(*this).Ref());
}

const std::string& TLEDRAFunction::Name() const { return Ref().name_; }

void TLEDRAFunction::SetName(const std::string& name) {
  TLEDRAFunction& target = Ref();
  // The comparison is exact, so changing only the letter case counts as a change.
  if (name == target.name_) return;
  CheckEngineInactive();
  target.name_ = name;
  Changed();
}

classlib::TFieldType TLEDRAFunction::ResultType() const { return Ref().result_type_; }

void TLEDRAFunction::SetResultType(classlib::TFieldType type) {
  TLEDRAFunction& target = Ref();
  if (type == target.result_type_) return;
  CheckEngineInactive();
  target.result_type_ = type;
  Changed();
}

void TLEDRAFunction::SetParams(const TLEDRAFunctionParams& params) {
  CheckEngineInactive();
  params_.Assign(params);
}

void TLEDRAFunction::Assign(const TLEDRAFunction& other) {
  CheckEngineInactive();
  if (&other == this) return;
  // The result type has to be read before name_ is set. If both items are in one collection and
  // this one comes first, taking the name makes other.Ref() resolve to this item, and ResultType
  // would return the old type from here. The fields are written directly, not through Ref.
  result_type_ = other.ResultType();
  name_ = other.Name();
  params_.Assign(other.params_);
  Changed();
}

// --- The collection --------------------------------------------------------------------------

const TLEDRAFunction* TLEDRAFunctions::FindFunction(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    // The item's own name: Name() would ask this search again.
    const TLEDRAFunction& function = (*this)[i];
    if (os::Cp1252SameText(function.name_, name)) return &function;
  }
  return nullptr;
}

const TLEDRAFunction& TLEDRAFunctions::FunctionByName(const std::string& name) const {
  const TLEDRAFunction* function = FindFunction(name);
  if (function == nullptr) classlib::DatabaseError("Function '%s' not found", {name});
  return *function;
}

void TLEDRAFunctions::Assign(const TLEDRAFunctions& other) {
  CheckEngineInactive();
  if (&other == this) return;
  BeginUpdate();
  Clear();
  for (int i = 0; i < other.Count(); ++i) Add().Assign(other[i]);
  EndUpdate();
}

std::vector<dbe::TCustomFunctionInfo> TLEDRAFunctions::FillEngineDescriptors() const {
  std::vector<dbe::TCustomFunctionInfo> descriptors;
  for (int i = 0; i < Count(); ++i) {
    const TLEDRAFunction& function = (*this)[i];
    dbe::TCustomFunctionInfo& info = descriptors.emplace_back();
    // Longer names are cut to 128 characters without an error.
    info.Name = function.Name().substr(0, kMaxFunctionNameLength);
    const dbe::TCustomFunctionArgument result = EngineTypeOf(function.ResultType());
    if (result.DataType == dbe::kDataTypeUnknown) {
      classlib::DatabaseError("No function result type for function '%s'", {function.Name()});
    }
    info.ResultType = result.DataType;
    info.ResultSubType = result.SubType;
    const TLEDRAFunctionParams& params = function.Params();
    // Exactly 64 parameters pass; 65 raise the error.
    if (static_cast<std::size_t>(params.Count()) > kMaxFunctionParams) {
      classlib::DatabaseError("Function '%s' has more than 64 parameters", {function.Name()});
    }
    for (int p = 0; p < params.Count(); ++p) {
      const dbe::TCustomFunctionArgument argument = EngineTypeOf(params[p].DataType());
      if (argument.DataType == dbe::kDataTypeUnknown) {
        classlib::DatabaseError("Function parameter data type missing for function '%s'",
                                {function.Name()});
      }
      info.Arguments.push_back(argument);
    }
  }
  return descriptors;
}

}  // namespace dbc
