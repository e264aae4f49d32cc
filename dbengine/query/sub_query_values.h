// TSubQueryValues: the values of an IN sub-query's single result column, read once from its
// result and kept sorted, so that each outer row's test is a binary search.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dbengine/sql/exp_token.h"

namespace dbe {

class TDataCursor;

class TSubQueryValues {
 public:
  // Reads field 1 of every row of the result cursor.
  TSubQueryValues(TDataCursor& result, std::uint32_t locale);
  // Whether the value equals one of the column's values by the language's = rule (NULL equals
  // NULL).
  bool Contains(const TExpToken& value) const;

 private:
  std::vector<std::unique_ptr<TExpToken>> values_;  // not NULL, ascending
  bool has_null_ = false;
  std::uint32_t locale_;
};

}  // namespace dbe
