// TForwardProgress: the statement handle's reports (progress, step progress, log lines, data
// loss questions), given to a cursor for one engine operation and taken back afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/query/query_statement.h"

namespace dbe {

class TForwardProgress {
 public:
  TForwardProgress(TDataCursor& cursor, TQueryStatement& statement)
      : cursor_(cursor), statement_(statement) {
    cursor_.SetProgressCallback(this, &Progress);
    cursor_.SetStepProgressCallback(this, &StepProgress);
    cursor_.SetLogCallback(this, &Log);
    cursor_.SetDataLostCallback(this, &DataLost);
  }
  ~TForwardProgress() {
    cursor_.SetProgressCallback(nullptr, nullptr);
    cursor_.SetStepProgressCallback(nullptr, nullptr);
    cursor_.SetLogCallback(nullptr, nullptr);
    cursor_.SetDataLostCallback(nullptr, nullptr);
  }
  TForwardProgress(const TForwardProgress&) = delete;
  TForwardProgress& operator=(const TForwardProgress&) = delete;

  bool HasStepProgress() const { return static_cast<bool>(statement_.StepProgress); }
  bool HasLog() const { return static_cast<bool>(statement_.Log); }

 private:
  static void Progress(void* self, std::int32_t percent) {
    // These operations cannot be cancelled part-way; the answer is not asked for.
    static_cast<TForwardProgress*>(self)->statement_.DoQueryProgress(percent);
  }
  static void StepProgress(void* self, const std::string& text, std::int32_t percent) {
    const auto& report = static_cast<TForwardProgress*>(self)->statement_.StepProgress;
    if (report) report(text, percent);
  }
  static void Log(void* self, const std::string& line) {
    const auto& report = static_cast<TForwardProgress*>(self)->statement_.Log;
    if (report) report(line);
  }
  static void DataLost(void* self, std::int32_t cause, const std::string& context,
                       bool& keep_going, bool& stop_asking) {
    const auto& report = static_cast<TForwardProgress*>(self)->statement_.DataLost;
    if (report) report(cause, context, keep_going, stop_asking);
  }

  TDataCursor& cursor_;
  TQueryStatement& statement_;
};

}  // namespace dbe
