// Custom SQL function definitions: the name, result type and parameter types of each function
// the application defines. The engine reads them when it starts (FillEngineDescriptors) and
// calls OnCustomFunction of the engine-wide settings for every call in an expression.
// While the engine is active, every change is refused. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "dbengine/core/engine/custom_function_info.h"
#include "platform/classlib/collection.h"
#include "platform/classlib/field_type.h"

namespace dbc {

class TLEDRAFunctionParam : public classlib::TCollectionItem {
 public:
  classlib::TFieldType DataType() const { return data_type_; }
  void SetDataType(classlib::TFieldType type);
  void Assign(const TLEDRAFunctionParam& other);

 private:
  classlib::TFieldType data_type_ = classlib::ftUnknown;
};

class TLEDRAFunctionParams : public classlib::TCollection<TLEDRAFunctionParam> {
 public:
  void Assign(const TLEDRAFunctionParams& other);
};

class TLEDRAFunction : public classlib::TCollectionItem {
 public:
  // Name and ResultType are those of the first function of the collection with the same name
  // (letter case ignored), read and written there.
  const std::string& Name() const;
  void SetName(const std::string& name);
  classlib::TFieldType ResultType() const;
  void SetResultType(classlib::TFieldType type);
  TLEDRAFunctionParams& Params() { return params_; }
  const TLEDRAFunctionParams& Params() const { return params_; }
  // Always refused while the engine is active.
  void SetParams(const TLEDRAFunctionParams& params);
  void Assign(const TLEDRAFunction& other);
  std::string DisplayName() const override { return Name(); }

 private:
  friend class TLEDRAFunctions;
  const TLEDRAFunction& Ref() const;
  TLEDRAFunction& Ref();

  std::string name_;
  classlib::TFieldType result_type_ = classlib::ftUnknown;
  TLEDRAFunctionParams params_;
};

class TLEDRAFunctions : public classlib::TCollection<TLEDRAFunction> {
 public:
  // The first function of the name, letter case ignored, or nullptr.
  const TLEDRAFunction* FindFunction(const std::string& name) const;
  // "Function '%s' not found".
  const TLEDRAFunction& FunctionByName(const std::string& name) const;
  void Assign(const TLEDRAFunctions& other);
  // One engine description per function, in order: "No function result type for function
  // '%s'", "Function parameter data type missing for function '%s'", and "Function '%s' has
  // more than 64 parameters" (the engine's descriptor holds 64).
  std::vector<dbe::TCustomFunctionInfo> FillEngineDescriptors() const;
};

}  // namespace dbc
