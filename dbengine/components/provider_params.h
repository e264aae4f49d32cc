// Parameters between a provider's list (the class library's TParams) and the engine's: name,
// type, value and bound flag of each, in order.
#pragma once

#include "dbengine/components/query_params.h"
#include "platform/classlib/params.h"

namespace dbc {

TLEDRAParams ToLEDRAParams(const classlib::TParams& params);
// The target is emptied first.
void ToProviderParams(const TLEDRAParams& params, classlib::TParams& target);

}  // namespace dbc
