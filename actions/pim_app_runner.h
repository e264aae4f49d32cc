// PimAppRunner: runs at most one child program at a time with its standard input, output and
// error on pipes, polls it, cuts its output into lines, feeds it queued input and stops it,
// politely (SIGTERM) first and by force (SIGKILL) after a wait. It has no thread of its own and
// reports through five overridable hooks; the runner component drives it from a worker thread.
//
// Threads: one thread runs RunLoop/Poll (the worker); another (the GUI thread) may call Start
// while idle, and QueueInput, CloseInput, HasPendingIo, the request flags, SetPriority and the
// readers of times, exit code and errors at any time. Poll and Stop are serialised by the
// object, so two stops of one run close the child, its pipes and fire the exits hook once.
// Hooks run on the thread that makes the call that fires them, with the run lock held.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "actions/output_line_splitter.h"
#include "platform/os/file_descriptor.h"

namespace actions {

class ChildProcess;

class PimAppRunner {
 public:
  // Exit code while the child runs, as the original platform reports it.
  static constexpr std::uint32_t kStillActive = 259;
  static constexpr int kDefaultSleepTimeMs = 50;
  static constexpr int kDefaultKillWaitMs = 5000;
  static constexpr std::int32_t kShowNormal = 1;
  // Priority classes of the original platform; they map to nice values here.
  static constexpr std::uint32_t kPriorityNormal = 0x20;
  static constexpr std::uint32_t kPriorityIdle = 0x40;
  static constexpr std::uint32_t kPriorityHigh = 0x80;
  static constexpr std::uint32_t kPriorityRealtime = 0x100;
  // The error text stays below this many characters; a message that does not fit is dropped.
  static constexpr std::size_t kErrorTextCapacity = 1000;

  PimAppRunner();
  // Stops a running child as the kill-on-destroy setting says: killed after the kill wait, or
  // left running (and reaped by a reaper of its own).
  virtual ~PimAppRunner();
  PimAppRunner(const PimAppRunner&) = delete;
  PimAppRunner& operator=(const PimAppRunner&) = delete;

  // Starts the program. Non-empty arguments replace the stored ones first. False, with the
  // reason in the error text, when a child is still running or the program cannot start.
  bool Start(std::string_view arguments = {});
  // Polls until the run is over or a kill or abandon request arrives. Returns true.
  bool RunLoop();
  // One round: reads waiting output, writes queued input, fires the tick hook. False when the
  // child has ended and its output is drained, or the poll failed.
  bool Poll();
  // Ends the run. With kill (and no abandon request) a running child gets SIGTERM and, unless it
  // ends within wait_ms, SIGKILL (exit code 1); a wait of 0 kills at once (exit code 0); -1
  // means the kill wait. Delivers the last line, reaps the child and fires the exits hook once
  // per run that began. Returns true.
  bool Stop(bool kill, int wait_ms);

  // Queues a text and a LF for the child's standard input, as UTF-8. Any length is kept.
  void QueueInput(std::string_view text);
  // Writes as much queued input as the pipe takes now, without blocking.
  void FlushInput();
  // Closes the child's standard input once all queued input is written, so it reads end of file.
  void CloseInput();
  // CloseInput; returns whether a child is running.
  bool CloseInputAndCheck();
  // Input still queued, a partial output line, or output waiting to be read.
  bool HasPendingIo() const;

  void SetPriority(std::uint32_t priority_class);
  std::uint32_t Priority() const { return priority_class_.load(); }

  // Errors are collected as text, CR LF between messages.
  void AddError(std::string_view message);
  void AddSystemError(int error_code);
  // The error text, which is emptied.
  std::string TakeErrors();
  bool AnyErrors() const;

  // Read by the run loop in every round.
  void RequestKill() { kill_requested_ = true; }
  void RequestAbandon() { abandon_requested_ = true; }
  bool KillRequested() const { return kill_requested_; }
  bool AbandonRequested() const { return abandon_requested_; }

  bool IsRunning() const { return running_; }
  // The child's process id during a run, 0 otherwise.
  pid_t ProcessId() const { return process_id_; }
  std::uint32_t ExitCode() const { return exit_code_; }
  // Seconds since 1970; 0 when there was no start, or no output yet in this run.
  std::int64_t StartTime() const { return start_time_; }
  std::int64_t LastOutputTime() const { return last_output_time_; }

  // Settings, read by Start; change them between runs. Texts are Windows-1252.
  void SetProgram(std::string program) { program_ = std::move(program); }
  const std::string& Program() const { return program_; }
  void SetArguments(std::string arguments) { arguments_ = std::move(arguments); }
  const std::string& Arguments() const { return arguments_; }
  // NAME=value lines; empty = the caller's environment.
  void SetEnvironmentLines(std::string lines) { environment_lines_ = std::move(lines); }
  const std::string& EnvironmentLines() const { return environment_lines_; }
  void SetWorkingFolder(std::string folder) { working_folder_ = std::move(folder); }
  const std::string& WorkingFolder() const { return working_folder_; }
  // Kept as a setting: documents open through the desktop's opener, which needs no scratch file.
  void SetTempFolder(std::string folder) { temp_folder_ = std::move(folder); }
  const std::string& TempFolder() const { return temp_folder_; }
  void SetRedirectStdio(bool on) { redirect_stdio_ = on; }
  bool RedirectStdio() const { return redirect_stdio_; }
  // A console child has no window here: the show state is kept as a setting only.
  void SetShowState(std::int32_t state) { show_state_ = state; }
  std::int32_t ShowState() const { return show_state_; }
  void SetEchoInputAsOutput(bool on) { echo_input_ = on; }
  bool EchoInputAsOutput() const { return echo_input_; }
  void SetKillOnDestroy(bool on) { kill_on_destroy_ = on; }
  bool KillOnDestroy() const { return kill_on_destroy_; }
  void SetKillWaitMs(int wait_ms) { kill_wait_ms_ = wait_ms; }
  int KillWaitMs() const { return kill_wait_ms_; }
  void SetSleepTimeMs(int sleep_ms) { sleep_time_ms_ = sleep_ms; }
  int SleepTimeMs() const { return sleep_time_ms_; }

 protected:
  // The completed line, converted from the child's UTF-8; valid only during the call.
  virtual void OutputLineHook(const std::string& line) { (void)line; }
  virtual void ProcessBeginsHook() {}
  virtual void ProcessExitsHook() {}
  virtual void TickHook() {}
  // The text is read with TakeErrors.
  virtual void ErrorHook() {}

 private:
  bool StartLocked(std::string_view arguments);
  // Reads what the output pipe holds now; true when anything was read.
  bool ReadWaitingOutput();
  void SplitOutput(std::string_view chunk);
  void FlushPartialLine();
  void HandOutLine(const std::string& native_line);
  // Closes the pipes and forgets the child; reaps it or hands it to a reaper.
  void ReleaseChild(bool leave_running);
  void ApplyPriority();

  // Settings.
  std::string program_;
  std::string arguments_;
  std::string environment_lines_;
  std::string working_folder_;
  std::string temp_folder_;
  bool redirect_stdio_ = true;
  std::int32_t show_state_ = kShowNormal;
  std::atomic<bool> echo_input_{false};
  std::atomic<bool> kill_on_destroy_{true};
  std::atomic<std::uint32_t> priority_class_{kPriorityNormal};
  std::atomic<int> kill_wait_ms_{kDefaultKillWaitMs};
  std::atomic<int> sleep_time_ms_{kDefaultSleepTimeMs};

  // Run state, written under run_mutex_; the atomics are also read without it.
  std::recursive_mutex run_mutex_;
  std::mutex stop_mutex_;
  std::unique_ptr<ChildProcess> child_;
  std::atomic<bool> running_{false};
  bool begins_reported_ = false;
  std::atomic<bool> kill_requested_{false};
  std::atomic<bool> abandon_requested_{false};
  std::atomic<pid_t> process_id_{0};
  std::atomic<std::uint32_t> exit_code_{0};
  std::atomic<std::int64_t> start_time_{0};
  std::atomic<std::int64_t> last_output_time_{0};
  std::atomic<bool> output_waiting_{false};
  std::atomic<bool> partial_line_waiting_{false};
  OutputLineSplitter splitter_;
  std::string read_buffer_;

  // Input: the queue, the position written so far and the pipe's end.
  mutable std::mutex input_mutex_;
  std::string input_queue_;
  std::size_t input_written_ = 0;
  bool close_input_when_written_ = false;
  os::FileDescriptor input_pipe_;

  mutable std::mutex error_mutex_;
  std::string error_text_;
};

}  // namespace actions
