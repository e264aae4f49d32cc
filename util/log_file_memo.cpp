/*
 * Passes the log's echo calls on to a line view; with no view set, each of them does nothing.
 */
#include "log_file_memo.h"

TKVtlog_Memo::TKVtlog_Memo() { Reset(); }

void TKVtlog_Memo::SetEchoControl(desktop::LineSink* control) { echo_control_ = control; }

void TKVtlog_Memo::BeginEcho() {
  if (echo_control_) echo_control_->BeginUpdate();
}

void TKVtlog_Memo::EchoLine(const std::string& line, bool /*flushed*/) {
  if (echo_control_) echo_control_->AppendLine(line);
}

void TKVtlog_Memo::EndEcho() {
  if (echo_control_) echo_control_->EndUpdate();
}

void TKVtlog_Memo::ClearEcho() {
  if (echo_control_) echo_control_->Clear();
}

// Shutdown calls this before it writes the end banner, so the banner never reaches the view.
void TKVtlog_Memo::DetachEcho() { echo_control_ = nullptr; }
