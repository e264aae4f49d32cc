#include "actions/pim_app_runner.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "actions/child_process.h"
#include "actions/launch_plan.h"
#include "actions/pipe_write.h"
#include "platform/os/clock.h"
#include "platform/os/code_page.h"
#include "platform/os/last_error.h"

namespace actions {
namespace {

constexpr char kErrorSeparator[] = "\r\n";
constexpr std::size_t kReadChunkBytes = 4096;
// Output read in one poll before input and the tick get their turn.
constexpr std::size_t kMaxReadPerPollBytes = 64 * 1024;
// Exit code of a child killed at once, and of one killed after it ignored the polite stop.
constexpr std::uint32_t kKilledAtOnceExitCode = 0;
constexpr std::uint32_t kKilledAfterWaitExitCode = 1;

// The original platform's priority classes as nice values; raising the priority needs a right
// the user may lack, and is then left undone.
int NiceValueOf(std::uint32_t priority_class) {
  switch (priority_class) {
    case PimAppRunner::kPriorityIdle: return 19;
    case PimAppRunner::kPriorityHigh:
    case PimAppRunner::kPriorityRealtime: return -5;
    default: return 0;
  }
}

}  // namespace

PimAppRunner::PimAppRunner() { read_buffer_.resize(kReadChunkBytes); }

PimAppRunner::~PimAppRunner() {
  if (kill_on_destroy_) {
    kill_requested_ = true;
  } else {
    abandon_requested_ = true;
  }
  Stop(kill_on_destroy_, -1);
}

bool PimAppRunner::Start(std::string_view arguments) {
  std::lock_guard run_lock(run_mutex_);
  return StartLocked(arguments);
}

bool PimAppRunner::StartLocked(std::string_view arguments) {
  if (running_ || child_) {
    AddError("Unable to spawn new process because prior process is still running.");
    return false;
  }
  exit_code_ = 0;
  start_time_ = 0;
  last_output_time_ = 0;
  process_id_ = 0;
  kill_requested_ = false;
  abandon_requested_ = false;
  splitter_.Reset();
  partial_line_waiting_ = false;
  output_waiting_ = false;
  {
    std::lock_guard error_lock(error_mutex_);
    error_text_.clear();
  }
  if (!arguments.empty()) arguments_ = arguments;

  const LaunchSettings settings{program_, arguments_, environment_lines_, working_folder_,
                                redirect_stdio_};
  try {
    SpawnRequest request = PlanLaunch(settings);
    request.nice_value = NiceValueOf(priority_class_);
    child_ = std::make_unique<ChildProcess>(request);
  } catch (const std::system_error& error) {
    AddError("Unable to create process:");
    AddSystemError(error.code().value());
    return false;
  }
  {
    std::lock_guard input_lock(input_mutex_);
    input_pipe_ = child_->TakeInput();
    input_queue_.clear();
    input_written_ = 0;
    close_input_when_written_ = false;
  }
  process_id_ = child_->Pid();
  exit_code_ = kStillActive;
  running_ = true;
  start_time_ = os::UnixSecondsNow();
  ApplyPriority();
  ProcessBeginsHook();
  begins_reported_ = true;
  return true;
}

bool PimAppRunner::RunLoop() {
  while (running_ && !kill_requested_ && !abandon_requested_) {
    if (!Poll()) {
      running_ = false;
      break;
    }
  }
  return true;
}

bool PimAppRunner::Poll() {
  std::lock_guard run_lock(run_mutex_);
  if (!child_) return false;
  // The exit is looked at before the pipe: once the child has ended, everything it wrote is
  // already in the pipe, so an empty pipe then means the output is drained.
  const bool ended = child_->TryReap();
  if (ended) exit_code_ = child_->ExitCode();

  int input_fd = -1;
  {
    std::lock_guard input_lock(input_mutex_);
    if (input_written_ < input_queue_.size()) input_fd = input_pipe_.Get();
  }
  pollfd fds[2] = {{child_->OutputFd(), POLLIN, 0}, {input_fd, POLLOUT, 0}};
  const int wait_ms = ended ? 0 : sleep_time_ms_.load();
  if (fds[0].fd < 0 && fds[1].fd < 0) {
    if (ended) return false;
    // Nothing to read or write: the child's end is what can happen next.
    if (child_->WaitForExit(wait_ms)) exit_code_ = child_->ExitCode();
  } else if (poll(fds, 2, wait_ms) < 0 && errno != EINTR) {
    AddError("Poll error:");
    AddSystemError(errno);
    return false;
  }

  const bool read_any = ReadWaitingOutput();
  FlushInput();
  if (!read_any && ended) return false;
  TickHook();
  return true;
}

bool PimAppRunner::ReadWaitingOutput() {
  const int fd = child_->OutputFd();
  if (fd < 0) return false;
  bool read_any = false;
  std::size_t read_total = 0;
  while (read_total < kMaxReadPerPollBytes) {
    const ssize_t got = read(fd, read_buffer_.data(), read_buffer_.size());
    if (got > 0) {
      read_any = true;
      read_total += static_cast<std::size_t>(got);
      last_output_time_ = os::UnixSecondsNow();
      SplitOutput(std::string_view(read_buffer_.data(), static_cast<std::size_t>(got)));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // End of file: every writer has closed the pipe. Any other failure ends the output too.
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) child_->CloseOutput();
    break;
  }
  output_waiting_ = read_total >= kMaxReadPerPollBytes;
  return read_any;
}

// The pipe carries the child's own text, UTF-8; lines are cut first (a line end never lies
// inside a UTF-8 sequence, a read may) and each is handed out as the program's 8-bit text.
void PimAppRunner::SplitOutput(std::string_view chunk) {
  splitter_.Split(chunk, [this](const std::string& line) { HandOutLine(line); });
  partial_line_waiting_ = splitter_.HasPartialLine();
}

void PimAppRunner::FlushPartialLine() {
  splitter_.FlushPartialLine([this](const std::string& line) { HandOutLine(line); });
  partial_line_waiting_ = false;
}

void PimAppRunner::HandOutLine(const std::string& native_line) {
  OutputLineHook(os::Utf8ToCp1252(native_line));
}

bool PimAppRunner::Stop(bool kill, int wait_ms) {
  std::lock_guard stop_lock(stop_mutex_);
  std::lock_guard run_lock(run_mutex_);
  if (wait_ms == -1) wait_ms = kill_wait_ms_;
  const bool abandon = abandon_requested_;
  if (child_ && !child_->TryReap() && kill && !abandon) {
    if (wait_ms <= 0) {
      child_->KillAndReap();
      exit_code_ = kKilledAtOnceExitCode;
    } else {
      child_->Signal(SIGTERM);
      if (child_->WaitForExit(wait_ms)) {
        exit_code_ = child_->ExitCode();
      } else {
        child_->KillAndReap();
        exit_code_ = kKilledAfterWaitExitCode;
      }
    }
  }
  if (child_) {
    const bool leave_running = !child_->HasEnded();
    if (!leave_running) {
      // What the child wrote before it ended is still delivered; one read round takes all a
      // pipe holds, and stops output that others keep writing from holding the stop up.
      ReadWaitingOutput();
      if (exit_code_ == kStillActive) exit_code_ = child_->ExitCode();
    }
    FlushPartialLine();
    ReleaseChild(leave_running);
  }
  running_ = false;
  if (begins_reported_) {
    begins_reported_ = false;
    ProcessExitsHook();
  }
  return true;
}

void PimAppRunner::ReleaseChild(bool leave_running) {
  {
    std::lock_guard input_lock(input_mutex_);
    input_pipe_.Close();
    input_queue_.clear();
    input_written_ = 0;
    close_input_when_written_ = false;
  }
  if (leave_running) child_->Abandon();
  child_.reset();
  process_id_ = 0;
  output_waiting_ = false;
}

void PimAppRunner::QueueInput(std::string_view text) {
  const char* refusal = nullptr;
  {
    std::lock_guard input_lock(input_mutex_);
    if (!redirect_stdio_) {
      refusal = "attempt to send text to stdin but stdio not redirected for this app.";
    } else if (!running_) {
      refusal = "attempt to send text to stdin but process is not running.";
    } else if (!input_pipe_.IsOpen() || close_input_when_written_) {
      refusal = "attempt to send text to stdin but pipes not initialized.";
    } else {
      // The child reads UTF-8, as the output it writes.
      input_queue_.append(os::Cp1252ToUtf8(text));
      input_queue_ += '\n';
    }
  }
  // Reported outside the lock: the error hook may call back.
  if (refusal != nullptr) AddError(refusal);
}

void PimAppRunner::FlushInput() {
  std::string echo;
  {
    std::lock_guard input_lock(input_mutex_);
    while (input_pipe_.IsOpen() && input_written_ < input_queue_.size()) {
      const char* pending = input_queue_.data() + input_written_;
      const std::size_t pending_bytes = input_queue_.size() - input_written_;
      const PipeWriteResult result = WriteToPipe(input_pipe_.Get(), pending, pending_bytes);
      if (result.bytes_written > 0) {
        if (echo_input_) echo.append(pending, result.bytes_written);
        input_written_ += result.bytes_written;
      }
      if (result.status == PipeWriteStatus::kReaderGone ||
          result.status == PipeWriteStatus::kFailed) {
        // The child no longer reads: the rest of the input has nowhere to go.
        input_pipe_.Close();
        input_written_ = input_queue_.size();
        break;
      }
      if (result.status == PipeWriteStatus::kPipeFull) break;
    }
    if (input_written_ >= input_queue_.size()) {
      input_queue_.clear();
      input_written_ = 0;
      if (close_input_when_written_) input_pipe_.Close();
    }
  }
  if (!echo.empty()) {
    std::lock_guard run_lock(run_mutex_);
    SplitOutput(echo);
    FlushPartialLine();
  }
}

void PimAppRunner::CloseInput() {
  std::lock_guard input_lock(input_mutex_);
  if (input_written_ >= input_queue_.size()) {
    input_pipe_.Close();
  } else {
    close_input_when_written_ = true;
  }
}

bool PimAppRunner::CloseInputAndCheck() {
  CloseInput();
  return running_;
}

bool PimAppRunner::HasPendingIo() const {
  {
    std::lock_guard input_lock(input_mutex_);
    if (input_written_ < input_queue_.size()) return true;
  }
  return partial_line_waiting_ || output_waiting_;
}

void PimAppRunner::SetPriority(std::uint32_t priority_class) {
  priority_class_ = priority_class;
  if (running_) ApplyPriority();
}

void PimAppRunner::ApplyPriority() {
  const pid_t pid = process_id_;
  if (pid > 0) setpriority(PRIO_PROCESS, static_cast<id_t>(pid), NiceValueOf(priority_class_));
}

void PimAppRunner::AddError(std::string_view message) {
  {
    std::lock_guard error_lock(error_mutex_);
    const std::size_t separator = error_text_.empty() ? 0 : sizeof kErrorSeparator - 1;
    if (error_text_.size() + separator + message.size() < kErrorTextCapacity) {
      if (separator != 0) error_text_ += kErrorSeparator;
      error_text_.append(message);
    }
  }
  ErrorHook();
}

void PimAppRunner::AddSystemError(int error_code) { AddError(os::ErrorMessage(error_code)); }

std::string PimAppRunner::TakeErrors() {
  std::lock_guard error_lock(error_mutex_);
  std::string taken;
  taken.swap(error_text_);
  return taken;
}

bool PimAppRunner::AnyErrors() const {
  std::lock_guard error_lock(error_mutex_);
  return !error_text_.empty();
}

}  // namespace actions
