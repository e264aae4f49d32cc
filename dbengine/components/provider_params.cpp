/*
 * Copies parameter lists between the class library and the engine, item by item, so the order is
 * kept both ways.
 */
#include "dbengine/components/provider_params.h"

namespace dbc {

TLEDRAParams ToLEDRAParams(const classlib::TParams& params) {
  TLEDRAParams result;
  for (std::size_t i = 0; i < params.Count(); ++i) {
    const classlib::TParam& source = params[i];
    TLEDRAParam& param = result.Add(source.Name);
    // An unknown type is not passed on; the new parameter keeps the type it was made with.
    if (source.DataType != classlib::ftUnknown) param.SetDataType(source.DataType);
    if (source.Value.IsClear()) {
      param.Clear();
    } else {
      param.SetValue(source.Value);
    }
    // Set last, so the source's flag stands whatever storing the value did to it.
    param.SetBound(source.Bound);
  }
  return result;
}

void ToProviderParams(const TLEDRAParams& params, classlib::TParams& target) {
  target.Clear();
  for (std::size_t i = 0; i < params.Count(); ++i) {
    const TLEDRAParam& source = params[i];
    classlib::TParam& param = target.Add(source.Name, source.DataType());
    param.Value = source.IsNull() ? classlib::TVariant::Null() : source.Value();
    param.Bound = source.Bound();
  }
}

}  // namespace dbc
