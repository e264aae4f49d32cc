// Moving one expression node's value into another node of a possibly different data type.
#pragma once

#include "dbengine/sql/exp_token.h"

namespace dbe {

// The target keeps its data type, scale and size (a non-string target takes the source's size
// when either node is a BLOB) and receives the source's value converted by ConvertFieldValue.
// A NULL source or a failed conversion leaves the target NULL with a zeroed buffer; a boolean
// target ends as 0 or 1. Raises nothing.
void AssignConvertedValue(TExpToken& target, const TExpToken& source);

}  // namespace dbe
