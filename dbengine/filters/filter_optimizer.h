// The filter optimizer: labels every node of a reduced filter tree with its optimization level
// (0 UN-OPTIMIZED: records must be read and tested, 1 PARTIALLY-OPTIMIZED, 2 OPTIMIZED: an index
// answers it alone), optionally with the records it selects and the bytes reading them costs,
// and moves the cheapest condition of each AND chain to its front. Estimates come from the
// indexes' per-page key counts (and the full-text index's estimator); no record is read.
// Requires: the caller holds the table's read lock.
#pragma once

#include <cstdint>

#include "dbengine/sql/exp_token.h"

namespace dbe {

class TDataCursor;

inline constexpr std::uint8_t kUnOptimized = 0;
inline constexpr std::uint8_t kPartiallyOptimized = 1;
inline constexpr std::uint8_t kOptimized = 2;

// AND: 2 when both are 2, 0 when both are 0, else 1.
std::uint8_t CombineOptimizeLevels(std::uint8_t left, std::uint8_t right);
// OR: 2 when both are 2, 0 when either is 0, else 1.
std::uint8_t CombineOrOptimizeLevels(std::uint8_t left, std::uint8_t right);

// The field a condition's column side stands for: a column, or UPPER / LOWER of a column when
// case_function_allowed; 0 for any other node.
std::int32_t ConditionField(const TExpToken* side, bool case_function_allowed);

class TFilterOptimizer {
 public:
  // Deeper trees are left to record tests below this depth.
  static constexpr int kMaxDepth = 256;

  TFilterOptimizer(TDataCursor& cursor, bool estimate);

  // The root's level; every node below is labelled.
  std::uint8_t OptimizeFilterExpression(TExpToken& tree);
  // True when a condition moved; the caller optimizes again then.
  bool ReorderAndConditions(TExpToken& tree);

 private:
  std::uint8_t Optimize(TExpToken& node, int depth);
  std::uint8_t OptimizeComparison(TExpToken& node);
  std::uint8_t OptimizeCompare(TExpToken& node);
  std::uint8_t OptimizeList(TExpToken& node);
  void OptimizeAnd(TExpToken& node, int depth);
  void OptimizeOr(TExpToken& node, int depth);
  // The cost of reading count keys of the index.
  std::int64_t IndexCost(std::int32_t count, std::int32_t index_number) const;
  std::int64_t RecordCost(std::int64_t count) const;
  bool Reorder(TExpToken& node, int depth);

  TDataCursor& cursor_;
  bool estimate_;
  std::int32_t slot_count_ = 0;
  std::int32_t record_size_ = 0;
};

}  // namespace dbe
