// The description of a custom SQL function as the engine's function list holds it: what the
// parser and the verifier need to type the call and check its arguments.
#pragma once

#include <string>
#include <vector>

#include "dbengine/core/values/field_data_type.h"

namespace dbe {

struct TCustomFunctionArgument {
  TFieldDataType DataType = kDataTypeUnknown;
  TFieldSubType SubType = kSubTypeNone;
};

struct TCustomFunctionInfo {
  std::string Name;
  TFieldDataType ResultType = kDataTypeUnknown;
  TFieldSubType ResultSubType = kSubTypeNone;
  // 0 to 64 entries; their count is the number of arguments every call must give.
  std::vector<TCustomFunctionArgument> Arguments;
};

}  // namespace dbe
