// TKVtlog_Memo: the log with an echo. Every line read or written is also appended to a line
// view (the log page of the options dialog), which the log never owns.
#pragma once

#include <string>

#include "platform/desktop/line_sink.h"
#include "util/log_file.h"

class TKVtlog_Memo : public TKVtlog {
 public:
  TKVtlog_Memo();

  // Set before Open so the echo receives the whole existing file; nullptr stops the echo.
  // Requires: the control outlives the log or is detached first.
  void SetEchoControl(desktop::LineSink* control);

  void BeginEcho() override;
  void EchoLine(const std::string& line, bool flushed) override;
  void EndEcho() override;
  void ClearEcho() override;
  void DetachEcho() override;

 private:
  desktop::LineSink* echo_control_ = nullptr;
};
