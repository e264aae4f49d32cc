// TFilter: one filter of a cursor: a reduced expression tree or a record callback of the dataset
// layer, with the bitmap of the records that pass it. Creating an expression filter runs the
// optimizer over its tree; building the bitmap answers index-optimized conditions by key ranges,
// tests the rest record by record and combines AND, OR and NOT as bitmap operations.
// Owned by its cursor's filter list (TCursorFilters), which it uses for record scans.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "dbengine/core/base/data_bitmap.h"
#include "dbengine/sql/expression_evaluator.h"

namespace dbe {

class TCursorFilters;
class TIndexRange;

// The dataset layer's record test: false leaves the record out.
using TFilterRecordCallback = bool (*)(void* user_data, std::int32_t record_size,
                                       const std::uint8_t* record, std::int32_t record_number);

// Bitmap build modes: test mode examines only the records whose bit is set; any other value
// (the operator code of the node asking) examines every record.
inline constexpr std::int32_t kFilterTestMode = 10;
inline constexpr std::int32_t kFilterFullMode = 0;

class TFilter {
 public:
  // An expression filter over the reduced tree; estimate asks the optimizer for counts and
  // costs; without optimize every node stays UN-OPTIMIZED (every record is tested).
  // Requires: the caller holds the table's read lock.
  TFilter(TCursorFilters& owner, std::unique_ptr<TExpToken> tree, std::string text,
          bool estimate, bool evaluate_last, bool optimize = true);
  TFilter(TCursorFilters& owner, TFilterRecordCallback callback, void* user_data,
          bool evaluate_last);
  TFilter(const TFilter&) = delete;
  TFilter& operator=(const TFilter&) = delete;

  void Activate() { active_ = true; }
  void Deactivate() { active_ = false; }
  bool Active() const { return active_; }
  bool IsCallback() const { return callback_ != nullptr; }
  // 0 UN-OPTIMIZED, 1 PARTIALLY-OPTIMIZED, 2 OPTIMIZED; 0 for a callback.
  std::uint8_t Level() const { return level_; }
  bool EvaluateLast() const { return evaluate_last_; }
  // The optimizer was asked for counts and costs.
  bool Estimate() const { return estimate_; }
  // The optimizer moved a condition of an AND chain.
  bool Reordered() const { return reordered_; }
  const std::string& Text() const { return text_; }
  const TExpToken* Tree() const { return tree_.get(); }
  // Building the bitmap reads records, not only index keys: a callback, a condition the indexes
  // do not answer, or one that drops deleted records (a NOT, an inverted comparison).
  bool ReadsRecords() const;

  // The filter's handle on the server (a remote cursor's filter; 0 otherwise) and the
  // optimization level the server's optimizer gave it.
  std::uint32_t ServerHandle() const { return server_handle_; }
  void SetServerHandle(std::uint32_t handle, std::uint8_t level) {
    server_handle_ = handle;
    level_ = level;
  }
  // A record callback's answer for the record; false for an expression filter.
  bool CallbackPasses(std::span<const std::uint8_t> record, std::int32_t record_number) const;

  TDataBitmap& Bitmap() { return bitmap_; }
  const TDataBitmap& Bitmap() const { return bitmap_; }

  // Computes Bitmap, which the caller has prepared: every bit set (full mode) or the records to
  // test (kFilterTestMode). Requires: the caller holds the table's read lock.
  void BuildBitmap(std::int32_t mode);
  // Grows Bitmap to the table's slots, sets the record's bit and clears it when the record
  // fails; returns whether it passes.
  bool TestRecord(std::int32_t record_number, std::span<const std::uint8_t> record);
  void RemoveRecord(std::int32_t record_number);
  // Evaluates again every constant that stands for an outer value from its source expression,
  // through the context's callback and host.
  void RefreshOuterValues(const TEvaluationContext& context);

 private:
  void EvaluateNode(TExpToken& node, TDataBitmap& bitmap, std::int32_t mode);
  void EvaluateOrChain(TExpToken& node, TDataBitmap& bitmap);
  void EvaluateRange(TExpToken& node, TDataBitmap& bitmap);
  // Sets the bits of the records a range condition (not <>) selects, leaving the others.
  void AddRange(TExpToken& node, TDataBitmap& bitmap);
  // A word search compared with TRUE or FALSE, answered from the full-text index; false (bitmap
  // untouched) for any other comparison, which the records must answer.
  bool EvaluateTextSearch(TExpToken& node, TDataBitmap& bitmap);
  void EvaluateList(TExpToken& node, TDataBitmap& bitmap);
  // The index that answers the condition on the side's column.
  TIndexRange RangeFor(const TExpToken* side, bool case_insensitive);
  // A comparison's range on its column's index, and the characters it compares (0: all).
  struct TComparisonRange;
  TComparisonRange ComparisonRangeOf(const TExpToken& node);

  TCursorFilters& owner_;
  std::unique_ptr<TExpToken> tree_;
  std::string text_;
  TFilterRecordCallback callback_ = nullptr;
  void* user_data_ = nullptr;
  TDataBitmap bitmap_;
  bool active_ = false;
  std::uint8_t level_ = 0;
  bool evaluate_last_ = false;
  bool reordered_ = false;
  bool estimate_ = false;
  std::uint32_t server_handle_ = 0;
};

}  // namespace dbe
