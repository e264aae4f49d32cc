// TPimAppRunner: the non-visual component through which forms run external programs. It wraps
// one runner core in a worker thread, offers the core's settings as properties and its hooks as
// events, and runs, feeds, closes, stops and waits for the child. Use it from the GUI thread;
// set properties and events while no run is under way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "actions/pim_app_runner_thread_wrapper.h"
#include "platform/classlib/message_loop.h"

namespace actions {

enum class TPAR_WindowState {
  ShowWindow_Normal,
  ShowWindow_Minimized,
  ShowWindow_Maximized,
  ShowWindow_Hidden,
  ShowWindow_Paneled,
};

enum class TPAR_Priority {
  ProcessPriority_Normal,
  ProcessPriority_Idle,
  ProcessPriority_High,
  ProcessPriority_Realtime,
};

// The raw values behind the members; a raw value no member has reads as the first member.
std::int32_t RawWindowShowStateOf(TPAR_WindowState state);
TPAR_WindowState WindowShowStateOfRaw(std::int32_t raw);
std::uint32_t RawPriorityOf(TPAR_Priority priority);
TPAR_Priority PriorityOfRaw(std::uint32_t raw);

class TPimAppRunner {
 public:
  using TNotifyEvent = PimAppRunnerThreadWrapper::TNotifyEvent;
  using TLineEvent = PimAppRunnerThreadWrapper::TLineEvent;

  explicit TPimAppRunner(classlib::MessageLoop& loop = classlib::MainLoop());
  // Ends the worker; a running child is stopped (killed after the kill wait) or, with
  // KillThreadOnExit off, left running.
  ~TPimAppRunner();
  TPimAppRunner(const TPimAppRunner&) = delete;
  TPimAppRunner& operator=(const TPimAppRunner&) = delete;

  // Starts a run; non-empty arguments replace ComlineArgs. Asynchronous: returns once started.
  // Otherwise pumps messages until the run has ended. False when the run could not start.
  bool Run(std::string_view arguments, bool asynchronous);
  // Starts a run, writes the input text (and a LF) while reading output, closes the input once
  // all of it is written, and waits, pumping messages, until the child has ended and its output
  // is drained. A slow child is never cut off.
  bool RunWithInput(std::string_view input, std::string_view arguments);
  // Queues a text (and a LF) for the child's standard input; refused with a message box when no
  // run is under way or standard I/O is not redirected.
  void SendInputLine(std::string_view text);
  // Closes the child's standard input once the queued input is written; whether the run goes on.
  bool CloseInput();
  // Stops the run with a 100 ms grace: SIGTERM, then SIGKILL (or left running with
  // KillThreadOnExit off); waits for the stop unless called from inside OnProcessLine.
  void Stop();
  // Waits, pumping messages, until the run has ended.
  void WaitWhileRunning();

  // The core, for the settings no property covers (such as the kill wait or the kill request).
  PimAppRunner& Core() { return worker_->Core(); }

  // Properties.
  const std::string& AppName() const { return worker_->Core().Program(); }
  void SetAppName(std::string value) { Core().SetProgram(std::move(value)); }
  const std::string& ComlineArgs() const { return worker_->Core().Arguments(); }
  void SetComlineArgs(std::string value) { Core().SetArguments(std::move(value)); }
  const std::string& EnvironmentStrings() const { return worker_->Core().EnvironmentLines(); }
  void SetEnvironmentStrings(std::string value) { Core().SetEnvironmentLines(std::move(value)); }
  const std::string& CurrentDir() const { return worker_->Core().WorkingFolder(); }
  void SetCurrentDir(std::string value) { Core().SetWorkingFolder(std::move(value)); }
  const std::string& TempDir() const { return worker_->Core().TempFolder(); }
  void SetTempDir(std::string value) { Core().SetTempFolder(std::move(value)); }
  bool RedirectStdio() const { return worker_->Core().RedirectStdio(); }
  void SetRedirectStdio(bool value) { Core().SetRedirectStdio(value); }
  TPAR_WindowState WindowShowState() const;
  void SetWindowShowState(TPAR_WindowState value);
  void SetRawWindowShowState(std::int32_t raw) { Core().SetShowState(raw); }
  TPAR_Priority Priority() const;
  void SetPriority(TPAR_Priority value);
  void SetRawPriority(std::uint32_t raw) { Core().SetPriority(raw); }
  std::int32_t SleepTime() const { return worker_->Core().SleepTimeMs(); }
  void SetSleepTime(std::int32_t value_ms) { Core().SetSleepTimeMs(value_ms); }
  bool SendInputToOutput() const { return worker_->Core().EchoInputAsOutput(); }
  void SetSendInputToOutput(bool value) { Core().SetEchoInputAsOutput(value); }
  bool KillThreadOnExit() const { return worker_->KillThreadOnExit; }
  void SetKillThreadOnExit(bool value) { worker_->KillThreadOnExit = value; }
  std::string CurrentLine() const { return worker_->CurrentLine(); }
  bool PanelCaption() const { return worker_->PanelCaption; }
  void SetPanelCaption(bool value) { worker_->PanelCaption = value; }
  PimAppRunnerThreadWrapper& Worker() { return *worker_; }

  // Seconds; 0 when there was no start, or no output yet.
  double roRunningTime() const;
  double roTimeSinceLastOutput() const;
  bool roIsRunning() const { return worker_->IsRunning(); }
  // Reading empties the error text.
  std::string roErrorStrings() { return Core().TakeErrors(); }
  bool roAnyErrors() const { return worker_->Core().AnyErrors(); }
  std::uint32_t roExitCode() const { return worker_->Core().ExitCode(); }
  // The child's process id during a run, 0 otherwise.
  std::uint32_t roProcessId() const {
    return static_cast<std::uint32_t>(worker_->Core().ProcessId());
  }

  void SetOnTick(TNotifyEvent handler) { worker_->OnTick = std::move(handler); }
  void SetOnProcessLine(TNotifyEvent handler) { worker_->OnProcessLine = std::move(handler); }
  void SetOnProcessLineV2(TLineEvent handler) { worker_->OnProcessLineV2 = std::move(handler); }
  void SetOnProcessBegins(TNotifyEvent handler) { worker_->OnProcessBegins = std::move(handler); }
  void SetOnProcessExits(TNotifyEvent handler) { worker_->OnProcessExits = std::move(handler); }
  void SetOnError(TNotifyEvent handler) { worker_->OnError = std::move(handler); }

 private:
  bool StartAndResume(std::string_view arguments);

  classlib::MessageLoop& loop_;
  std::unique_ptr<PimAppRunnerThreadWrapper> worker_;
};

}  // namespace actions
