// TAggregateState: the running value of one aggregate column for one group, fed with each
// row's argument value and finished into the column's result value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dbengine/query/statement_model.h"
#include "dbengine/sql/exp_token.h"

namespace dbe {

class TAggregateState {
 public:
  // The result node takes the column's result type.
  explicit TAggregateState(const TResultField& column);

  // argument: the row's value of the aggregate's argument (ignored for COUNT(*)).
  void Add(const TExpToken* argument, std::uint32_t locale);
  // The finished value (NULL when no value was seen, COUNT 0).
  const TExpToken& Finish();
  // RUNSUM: the running total so far becomes the group's value.
  TExpToken& Value() { return *value_; }
  bool HasValue() const { return has_value_; }
  // The parts a result keeps in its hidden fields: AVG's and STDDEV's count of values, and
  // STDDEV's sum of them.
  std::int64_t Count() const { return count_; }
  double Sum() const { return sum_; }

 private:
  const TResultField* column_;
  std::unique_ptr<TExpToken> value_ = std::make_unique<TExpToken>();
  std::unique_ptr<TExpToken> work_ = std::make_unique<TExpToken>();
  bool has_value_ = false;
  std::int64_t count_ = 0;
  double sum_ = 0;
  double sum_of_squares_ = 0;
  std::string list_;
};

}  // namespace dbe
