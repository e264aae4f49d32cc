/*
 * Drives a child-process core on one worker thread and passes its hooks on as events. StartRun
 * marks the component busy and starts the core on the calling thread; ResumeForRun then hands the
 * run to Execute, which runs the core's loop to its end, stops it and clears the busy mark. Output
 * lines gather in queued_lines_ and cross to the GUI thread in batches. mutex_ guards busy_,
 * run_pending_ and finished_, and changed_ wakes the threads that wait on them.
 */
#include "actions/pim_app_runner_thread_wrapper.h"

#include <chrono>

#include "platform/desktop/message_box.h"

namespace actions {
namespace {

// How long the waits below block before they pump messages again.
constexpr auto kPumpStep = std::chrono::milliseconds(10);

}  // namespace

void PimAppRunnerWrapper::OutputLineHook(const std::string& line) { worker_.QueueLine(line); }
void PimAppRunnerWrapper::ProcessBeginsHook() { worker_.FireBegins(); }
void PimAppRunnerWrapper::ErrorHook() { worker_.FireError(); }

// Lines still queued go out first, so OnProcessExits comes after the last OnProcessLine of the
// output read so far.
void PimAppRunnerWrapper::ProcessExitsHook() {
  worker_.DeliverQueuedLines();
  worker_.FireExits();
}

// Runs after every poll round: the lines of the round reach the GUI thread together.
void PimAppRunnerWrapper::TickHook() {
  worker_.DeliverQueuedLines();
  if (worker_.TerminateRequested()) {
    if (worker_.KillThreadOnExit) {
      RequestKill();
    } else {
      RequestAbandon();
    }
  }
  // A round with errors hands out their text instead of a tick. The queue was already emptied
  // above, so without the second delivery the text would wait for a later round.
  if (AnyErrors()) {
    worker_.QueueLine(TakeErrors());
    worker_.DeliverQueuedLines();
  } else if (IsRunning()) {
    worker_.FireTick();
  }
}

PimAppRunnerThreadWrapper::PimAppRunnerThreadWrapper(classlib::MessageLoop& loop)
    : loop_(loop), core_(std::make_unique<PimAppRunnerWrapper>(*this)) {}

PimAppRunnerThreadWrapper::~PimAppRunnerThreadWrapper() { Teardown(); }

bool PimAppRunnerThreadWrapper::StartRun(std::string_view arguments) {
  if (terminate_requested_) return false;
  if (IsRunning()) {
    desktop::ShowMessageBox("Not allowed to execute a new thread until current one is stopped.",
                            kRunnerMessageCaption, desktop::MessageBoxButtons::kOk);
    return false;
  }
  // Set before the core starts, so that IsRunning is already true inside OnProcessBegins. After a
  // successful start only Execute clears it, so ResumeForRun must follow; a failed start clears it
  // here.
  SetBusy(true);
  const bool started = core_->Start(arguments);
  last_start_result_ = started;
  if (!started) SetBusy(false);
  return started;
}

void PimAppRunnerThreadWrapper::SetBusy(bool busy) {
  std::lock_guard lock(mutex_);
  busy_ = busy;
}

void PimAppRunnerThreadWrapper::EnsureWorker() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void PimAppRunnerThreadWrapper::ResumeForRun() {
  {
    std::lock_guard lock(mutex_);
    // After a refused or failed start with no other run under way there is nothing to hand over,
    // and no thread is created.
    if (!busy_) return;
    run_pending_ = true;
    EnsureWorker();
  }
  changed_.notify_all();
}

bool PimAppRunnerThreadWrapper::IsRunning() const {
  std::lock_guard lock(mutex_);
  return busy_ || core_->IsRunning();
}

bool PimAppRunnerThreadWrapper::WaitForIdle(int wait_ms) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(wait_ms),
                           [&] { return !busy_ && !core_->IsRunning(); });
}

void PimAppRunnerThreadWrapper::Execute() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return run_pending_ || terminate_requested_; });
    // A pending run goes before termination: one handed over just before Teardown is still picked
    // up, ended and stopped, and the thread leaves on the next pass.
    if (!run_pending_) break;
    run_pending_ = false;
    // The run must not hold the mutex: IsRunning and WaitForIdle take it on other threads, and a
    // delivery waits for the GUI thread, which may be inside one of them.
    lock.unlock();
    // A termination asked before the run was picked up ends it at once.
    if (terminate_requested_) {
      if (KillThreadOnExit) {
        core_->RequestKill();
      } else {
        core_->RequestAbandon();
      }
    }
    last_start_result_ = core_->RunLoop();
    // The exchange makes the wait good for one run: a value of 500 serves this stop, and the next
    // run gets -1 unless it is set again.
    core_->Stop(true, stop_wait_ms_.exchange(-1));
    DeliverQueuedLines();
    lock.lock();
    busy_ = false;
    changed_.notify_all();
    // Wakes a GUI thread that waits for the run's end among its messages.
    loop_.Post([] {});
  }
  finished_ = true;
  changed_.notify_all();
}

void PimAppRunnerThreadWrapper::Teardown() {
  terminate_requested_ = true;
  core_->SetKillOnDestroy(KillThreadOnExit);
  if (KillThreadOnExit) {
    core_->RequestKill();
  } else {
    core_->RequestAbandon();
  }
  changed_.notify_all();
  if (thread_.joinable()) {
    std::unique_lock lock(mutex_);
    // The worker may be blocked in Synchronize until this thread handles its message, so a plain
    // join could wait forever. The mutex is free while messages are pumped, because their handlers
    // may call IsRunning and Execute needs it to set finished_.
    while (!finished_) {
      lock.unlock();
      if (loop_.IsLoopThread()) loop_.ProcessMessages();
      lock.lock();
      changed_.wait_for(lock, kPumpStep, [&] { return finished_; });
    }
    lock.unlock();
    thread_.join();
  }
  // Only after the join, since Execute uses the core until it returns.
  core_.reset();
}

void PimAppRunnerThreadWrapper::QueueLine(const std::string& line) {
  if (terminate_requested_) return;
  {
    std::lock_guard lock(line_mutex_);
    current_line_ = line;
  }
  if (OnProcessLineV2) OnProcessLineV2(line);
  // Without an OnProcessLine handler nothing is queued, so the worker never waits for the GUI
  // thread on account of lines.
  if (OnProcessLine) queued_lines_.push_back(line);
}

// One hand-over to the GUI thread for all the lines a poll round read: a hand-over per line
// would make each line wait for the GUI thread to wake.
void PimAppRunnerThreadWrapper::DeliverQueuedLines() {
  if (queued_lines_.empty()) return;
  std::vector<std::string> lines;
  lines.swap(queued_lines_);
  if (terminate_requested_) return;
  loop_.Synchronize([this, &lines] {
    for (const std::string& line : lines) {
      // Checked again for each line, as a handler may ask for termination: if the second of five
      // does, the last three are dropped.
      if (terminate_requested_) break;
      {
        // QueueLine left the round's last line here. Setting it per event lets the events for a, b
        // and c read a, b and c instead of c three times.
        std::lock_guard lock(line_mutex_);
        current_line_ = line;
      }
      SyncLine();
    }
  });
}

void PimAppRunnerThreadWrapper::SyncLine() {
  in_line_event_ = true;
  OnProcessLine();
  in_line_event_ = false;
}

void PimAppRunnerThreadWrapper::FireTick() {
  if (!terminate_requested_ && OnTick) OnTick();
}

void PimAppRunnerThreadWrapper::FireBegins() {
  if (!terminate_requested_ && OnProcessBegins) OnProcessBegins();
}

void PimAppRunnerThreadWrapper::FireExits() {
  if (!terminate_requested_ && OnProcessExits) OnProcessExits();
}

void PimAppRunnerThreadWrapper::FireError() {
  if (!terminate_requested_ && OnError) OnError();
}

std::string PimAppRunnerThreadWrapper::CurrentLine() const {
  std::lock_guard lock(line_mutex_);
  return current_line_;
}

}  // namespace actions
