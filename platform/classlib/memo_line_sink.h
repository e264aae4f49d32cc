// A memo as somewhere lines are shown: what is written goes to the end of its lines, a batch
// between BeginUpdate and EndUpdate arriving as one change. It does not own the memo, which
// must outlive it.
#pragma once

#include <string>

#include "platform/classlib/edit.h"
#include "platform/desktop/line_sink.h"

namespace classlib {

class TMemoLineSink final : public desktop::LineSink {
 public:
  explicit TMemoLineSink(TMemo& memo) : memo_(memo) {}

  void AppendLine(const std::string& line) override;
  void Clear() override;
  void BeginUpdate() override { ++update_depth_; }
  void EndUpdate() override;

 private:
  TMemo& memo_;
  int update_depth_ = 0;
  TStringLines pending_;  // written during a batch
};

}  // namespace classlib
