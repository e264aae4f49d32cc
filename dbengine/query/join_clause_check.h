// The refusals of a query's written joins, made before its join tree is built: a JOIN clause
// whose condition names no earlier table, or a later one; a RIGHT OUTER JOIN onto the table an
// UPDATE or DELETE changes; and a WHERE comparison that would join a second condition onto an
// outer join's table.
#pragma once

namespace dbe {

class TDataQuery;

// Raises the statement's positioned error for the first refusal met.
void CheckJoinClauses(TDataQuery& query);

}  // namespace dbe
