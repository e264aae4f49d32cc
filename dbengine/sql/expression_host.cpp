/*
 * Gives the neutral answers, false or 0, that a host keeps for whatever its derived class does not
 * override.
 */
#include "dbengine/sql/expression_host.h"

namespace dbe {

bool TExpressionHost::TextSearch(const TExpToken&, std::string_view) { return false; }
std::int32_t TExpressionHost::TextOccurs(const TExpToken&, std::string_view) { return 0; }
std::int64_t TExpressionHost::LastAutoIncValue(const TExpToken&) { return 0; }
bool TExpressionHost::SubQueryHasRows(TExpToken&) { return false; }

}  // namespace dbe
