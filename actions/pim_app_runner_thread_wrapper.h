// The runner component's worker: one thread per component that drives the runner core through
// its runs, and turns the core's hooks into the component's events. Lines reach OnProcessLine on
// the GUI thread through the message loop's synchronisation, while the worker waits, the lines
// of one read round together; the other
// events fire on the thread that raised them (OnProcessBegins on the thread that started the run,
// OnTick, OnProcessLineV2 and OnProcessExits on the worker, OnError where the error was found).
// Assign the events while no run is under way.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "actions/pim_app_runner.h"
#include "platform/classlib/message_loop.h"

namespace actions {

// The caption of the runner's error message boxes.
inline constexpr char kRunnerMessageCaption[] = "Error";

class PimAppRunnerThreadWrapper;

// The core as the worker drives it: its hooks forward to the worker.
class PimAppRunnerWrapper : public PimAppRunner {
 public:
  explicit PimAppRunnerWrapper(PimAppRunnerThreadWrapper& worker) : worker_(worker) {}

 protected:
  void OutputLineHook(const std::string& line) override;
  void ProcessBeginsHook() override;
  void ProcessExitsHook() override;
  // Ends the run when the worker is asked to terminate; hands collected errors out as an output
  // line; otherwise fires OnTick while the child runs.
  void TickHook() override;
  void ErrorHook() override;

 private:
  PimAppRunnerThreadWrapper& worker_;
};

class PimAppRunnerThreadWrapper {
 public:
  using TNotifyEvent = std::function<void()>;
  using TLineEvent = std::function<void(const std::string& OutputString)>;

  explicit PimAppRunnerThreadWrapper(classlib::MessageLoop& loop);
  // Asks the worker to terminate and waits for it, pumping the loop's messages so that a line it
  // is delivering gets through; a running child is then stopped or left running as
  // KillThreadOnExit says.
  ~PimAppRunnerThreadWrapper();
  PimAppRunnerThreadWrapper(const PimAppRunnerThreadWrapper&) = delete;
  PimAppRunnerThreadWrapper& operator=(const PimAppRunnerThreadWrapper&) = delete;

  PimAppRunner& Core() { return *core_; }
  const PimAppRunner& Core() const { return *core_; }

  // GUI thread: starts the core's run (OnProcessBegins fires here). A run while one is under way
  // is refused with a message box.
  bool StartRun(std::string_view arguments);
  // Hands the started run to the worker, starting the thread at the first run. The end of the
  // run posts an empty message to the loop, so a wait among the loop's messages sees it at once.
  void ResumeForRun();
  // A run is under way: started and not yet fully stopped.
  bool IsRunning() const;
  // Waits up to wait_ms for the run to end; true when it has.
  bool WaitForIdle(int wait_ms);
  bool TerminateRequested() const { return terminate_requested_; }
  bool LastStartResult() const { return last_start_result_; }

  // The wait the worker's stop of the current run gives the child; -1 = the core's kill wait.
  void SetStopWaitMs(int wait_ms) { stop_wait_ms_ = wait_ms; }

  // Worker: takes a line (OnProcessLineV2 fires at once), and hands the lines taken so far to
  // OnProcessLine on the GUI thread, one event per line in order, while the worker waits.
  void QueueLine(const std::string& line);
  void DeliverQueuedLines();
  void FireTick();
  void FireBegins();
  void FireExits();
  void FireError();
  // The line being delivered; valid inside the line events.
  std::string CurrentLine() const;
  // True on the GUI thread while OnProcessLine runs.
  bool InLineEvent() const { return in_line_event_; }

  std::atomic<bool> KillThreadOnExit{true};
  // Docking settings, kept for the form's sake: a console child has no window to dock here.
  bool PanelCaption = false;
  std::int32_t PanelClient_MinWidth = 0;
  std::int32_t PanelClient_MinHeight = 0;
  std::int32_t PanelClient_MaxWidth = 0;
  std::int32_t PanelClient_MaxHeight = 0;
  bool PanelClient_GuessSizeLimits = false;
  bool PanelClient_DisableSizing = false;

  TNotifyEvent OnTick;
  TNotifyEvent OnProcessLine;
  TNotifyEvent OnProcessExits;
  TNotifyEvent OnProcessBegins;
  TNotifyEvent OnError;
  TLineEvent OnProcessLineV2;

 private:
  void Execute();
  void Teardown();
  void SetBusy(bool busy);
  // Starts the worker's thread at the first run. Requires: mutex_ held.
  void EnsureWorker();
  // GUI thread: fires OnProcessLine for the line being delivered.
  void SyncLine();

  classlib::MessageLoop& loop_;
  std::unique_ptr<PimAppRunnerWrapper> core_;
  std::thread thread_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;          // a run was started and its stop has not finished
  bool run_pending_ = false;   // started, not yet picked up by the worker
  bool finished_ = false;      // the worker's thread function has returned
  std::atomic<bool> terminate_requested_{false};
  std::atomic<bool> last_start_result_{true};
  std::atomic<int> stop_wait_ms_{-1};

  mutable std::mutex line_mutex_;
  std::string current_line_;
  std::vector<std::string> queued_lines_;  // worker only
  bool in_line_event_ = false;  // GUI thread only
};

}  // namespace actions
