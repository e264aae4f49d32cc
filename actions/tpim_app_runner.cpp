/*
 * Drives an external program through a worker wrapper: settings go to the worker's core, and a run
 * passes through start, resume, optional input and an optional wait. How the wait works depends on
 * the calling thread, since the loop's own thread has to keep dispatching messages while another
 * thread can simply poll the worker. Stopping and sending input first check that a run is under
 * way. Two constant tables translate window states and priorities into the raw numbers the core
 * holds, and back.
 */
#include "actions/tpim_app_runner.h"

#include <chrono>

#include "platform/desktop/message_box.h"
#include "platform/os/clock.h"

namespace actions {
namespace {

constexpr int kStopGraceMs = 100;
constexpr int kPumpStepMs = 10;

struct WindowStateRow {
  TPAR_WindowState member;
  std::int32_t raw;
};
// Show commands of the original platform; "paneled" started the child minimised and docked it.
constexpr WindowStateRow kWindowStates[] = {
    {TPAR_WindowState::ShowWindow_Normal, 1},   {TPAR_WindowState::ShowWindow_Minimized, 7},
    {TPAR_WindowState::ShowWindow_Maximized, 3}, {TPAR_WindowState::ShowWindow_Hidden, 0},
    {TPAR_WindowState::ShowWindow_Paneled, 9872},
};

struct PriorityRow {
  TPAR_Priority member;
  std::uint32_t raw;
};
// Normal has to stay the first row, because both lookups fall back to row 0.
constexpr PriorityRow kPriorities[] = {
    {TPAR_Priority::ProcessPriority_Normal, PimAppRunner::kPriorityNormal},
    {TPAR_Priority::ProcessPriority_Idle, PimAppRunner::kPriorityIdle},
    {TPAR_Priority::ProcessPriority_High, PimAppRunner::kPriorityHigh},
    {TPAR_Priority::ProcessPriority_Realtime, PimAppRunner::kPriorityRealtime},
};

// The tables map members to raw values; anything a table lacks maps to its first row.
template <typename Row, std::size_t N>
auto RawOfMember(const Row (&table)[N], decltype(Row::member) member) {
  for (const auto& row : table) {
    if (row.member == member) return row.raw;
  }
  return table[0].raw;
}

// Raw 9872 gives Paneled; raw 5 is in no row and reads as Normal, so setting the state just read
// would store 1 instead of 5.
template <typename Row, std::size_t N>
auto MemberOfRaw(const Row (&table)[N], decltype(Row::raw) raw) {
  for (const auto& row : table) {
    if (row.raw == raw) return row.member;
  }
  return table[0].member;
}

double SecondsSince(std::int64_t moment_seconds) {
  // Zero marks a moment that has not happened; without this check the result would be the whole
  // time since the clock's epoch.
  if (moment_seconds == 0) return 0;
  const auto now = std::chrono::duration<double>(os::Now().time_since_epoch()).count();
  return now - static_cast<double>(moment_seconds);
}

}  // namespace

std::int32_t RawWindowShowStateOf(TPAR_WindowState state) {
  return RawOfMember(kWindowStates, state);
}

TPAR_WindowState WindowShowStateOfRaw(std::int32_t raw) {
  return MemberOfRaw(kWindowStates, raw);
}

std::uint32_t RawPriorityOf(TPAR_Priority priority) { return RawOfMember(kPriorities, priority); }

TPAR_Priority PriorityOfRaw(std::uint32_t raw) { return MemberOfRaw(kPriorities, raw); }

// The loop is held by reference, here and for the wait, so it must outlive this object.
TPimAppRunner::TPimAppRunner(classlib::MessageLoop& loop)
    : loop_(loop), worker_(std::make_unique<PimAppRunnerThreadWrapper>(loop)) {}

TPimAppRunner::~TPimAppRunner() = default;

TPAR_WindowState TPimAppRunner::WindowShowState() const {
  // Const getters go through worker_ because Core() is not a const member; a unique_ptr does not
  // pass constness on to what it points to.
  return WindowShowStateOfRaw(worker_->Core().ShowState());
}

void TPimAppRunner::SetWindowShowState(TPAR_WindowState value) {
  Core().SetShowState(RawWindowShowStateOf(value));
}

TPAR_Priority TPimAppRunner::Priority() const { return PriorityOfRaw(worker_->Core().Priority()); }

void TPimAppRunner::SetPriority(TPAR_Priority value) { Core().SetPriority(RawPriorityOf(value)); }

double TPimAppRunner::roRunningTime() const { return SecondsSince(worker_->Core().StartTime()); }

double TPimAppRunner::roTimeSinceLastOutput() const {
  return SecondsSince(worker_->Core().LastOutputTime());
}

bool TPimAppRunner::StartAndResume(std::string_view arguments) {
  // A failed start returns before the resume, so callers neither send input nor wait for a run
  // that does not exist.
  if (!worker_->StartRun(arguments)) return false;
  worker_->ResumeForRun();
  return true;
}

bool TPimAppRunner::Run(std::string_view arguments, bool asynchronous) {
  if (!StartAndResume(arguments)) return false;
  if (!asynchronous) WaitWhileRunning();
  return true;
}

bool TPimAppRunner::RunWithInput(std::string_view input, std::string_view arguments) {
  if (!StartAndResume(arguments)) return false;
  // A quick child may have ended already; without this check SendInputLine would show its message
  // box for a run that simply finished.
  if (worker_->IsRunning()) SendInputLine(input);
  // Must follow the queued input: a child that reads to end of file ends only after this close,
  // and the wait below depends on that.
  Core().CloseInput();
  WaitWhileRunning();
  return true;
}

void TPimAppRunner::SendInputLine(std::string_view text) {
  if (!worker_->IsRunning()) {
    desktop::ShowMessageBox("Cannot send input lines to process if it isn't running.",
                            kRunnerMessageCaption, desktop::MessageBoxButtons::kOk);
    return;
  }
  if (!RedirectStdio()) {
    desktop::ShowMessageBox(
        "Cannot send input lines to process since redirection of io was not enabled for this "
        "process.",
        kRunnerMessageCaption, desktop::MessageBoxButtons::kOk);
    return;
  }
  Core().QueueInput(text);
}

bool TPimAppRunner::CloseInput() {
  Core().CloseInputAndCheck();
  return worker_->IsRunning();
}

void TPimAppRunner::Stop() {
  if (!worker_->IsRunning()) return;
  // Set before the request, so that the short grace is in place when the worker acts on it.
  worker_->SetStopWaitMs(kStopGraceMs);
  if (KillThreadOnExit()) {
    Core().RequestKill();
  } else {
    Core().RequestAbandon();
  }
  // Inside OnProcessLine the worker waits for this very call: the stop completes after it.
  if (!worker_->InLineEvent()) WaitWhileRunning();
}

void TPimAppRunner::WaitWhileRunning() {
  if (!loop_.IsLoopThread()) {
    // Another thread has no messages of this loop to dispatch, so it repeats waits of 10 ms until
    // the worker reports idle.
    while (!worker_->WaitForIdle(kPumpStepMs)) {
    }
    return;
  }
  // Pumps without pause: every line the worker hands over is a message to this loop, and so is
  // the end of the run, so the wait for the next message sleeps only while nothing happens.
  while (worker_->IsRunning()) loop_.HandleMessage();
  // Handles messages still queued when the running state clears, so their handlers have run before
  // the caller continues.
  loop_.ProcessMessages();
}

}  // namespace actions
