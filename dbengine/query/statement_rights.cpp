// The right each statement kind needs on a database, as a database server's rights checks name
// them; the transaction statements need none of their own.
#include <array>

#include "dbengine/query/data_query.h"

namespace dbe {
namespace {

// Indexed by TStatementType.
constexpr std::array<std::uint8_t, 23> kRightKinds = {
    0,   // none
    0,   // SELECT
    1,   // INSERT
    2,   // UPDATE
    3,   // DELETE
    4,   // CREATE TABLE
    5,   // ALTER TABLE
    3,   // EMPTY TABLE
    8,   // OPTIMIZE TABLE
    0,   // EXPORT TABLE
    1,   // IMPORT TABLE
    8,   // VERIFY TABLE
    8,   // REPAIR TABLE
    8,   // UPGRADE TABLE
    6,   // DROP TABLE
    7,   // RENAME TABLE
    4,   // CREATE INDEX
    6,   // DROP INDEX
    0,   // START TRANSACTION
    0,   // ROLLBACK
    0,   // COMMIT
    9,   // BACKUP
    10,  // RESTORE
};

}  // namespace

std::uint8_t TDataQuery::RightKind() const {
  return StatementType < kRightKinds.size() ? kRightKinds[StatementType] : 0;
}

}  // namespace dbe
