// A clipboard for tests: keeps its formats in the order they were put, so enumeration follows
// that order, and records how it was used. The test plays the other programs: it can copy
// into it, hold it open, make it refuse data or a close, and make single formats fail or
// announce a huge size. A change is notified through the message loop a few virtual
// milliseconds later, once per change. GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/classlib/message_loop.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/clipboard_watch.h"

namespace sim {

class SimTrace;

class SimClipboard : public desktop::Clipboard, public desktop::ClipboardWatch {
 public:
  using Bytes = std::vector<std::uint8_t>;
  using Entry = std::pair<desktop::ClipboardFormat, Bytes>;

  static constexpr std::uint32_t kDefaultNotifyDelayMs = 10;

  explicit SimClipboard(classlib::MessageLoop& loop = classlib::MainLoop());
  ~SimClipboard() override;
  SimClipboard(const SimClipboard&) = delete;
  SimClipboard& operator=(const SimClipboard&) = delete;

  bool Open(desktop::WindowHandle owner) override;
  bool Empty() override;
  bool SetData(desktop::ClipboardFormat format, Bytes data) override;
  std::vector<desktop::ClipboardFormat> EnumFormats() override;
  desktop::ClipboardData GetData(desktop::ClipboardFormat format, std::uint64_t max_bytes) override;
  bool Close() override;
  bool HeldByThisProgram() override { return held_by_program_; }
  std::uint64_t ReadsByOtherPrograms() const override { return reads_by_others_; }
  std::uint64_t RequestsByOtherPrograms() const override { return requests_by_others_; }
  // The program is named by the window it reads through; none named: every program's counts.
  std::uint64_t ReadsByProgramOf(desktop::WindowHandle window) const override;
  std::uint64_t RequestsByProgramOf(desktop::WindowHandle window) const override;
  std::string TextLineBreak() const override { return line_break_; }
  void SetChangeHandler(ChangeHandler handler) override;
  void SetHolderGoneHandler(std::function<void()> handler) override;
  bool ChangedSinceCreated() override { return copies_by_others_ > 0; }

  // The test's side.
  void SetTrace(SimTrace* trace) { trace_ = trace; }
  bool IsOpen() const { return open_; }
  int OpenCount() const { return open_count_; }        // opens that succeeded
  int OpenAttempts() const { return open_attempts_; }  // refused ones included
  // What the clipboard holds, in enumeration order.
  const std::vector<Entry>& Formats() const { return formats_; }
  // The data of one format; null when the clipboard lacks it.
  const Bytes* Find(desktop::ClipboardFormat format) const;
  // Another program pastes: Find, counted as a request, and as a read when there is data;
  // reader is the program's window that asks (kNoWindow: a program the desktop cannot name).
  const Bytes* ReadFromOtherProgram(desktop::ClipboardFormat format,
                                    desktop::WindowHandle reader = desktop::kNoWindow);
  // Another program asks which formats the clipboard holds (a request, no read), as a rich
  // text editor does before it reads.
  std::vector<desktop::ClipboardFormat> ListFormatsForOtherProgram(
      desktop::WindowHandle reader = desktop::kNoWindow);
  // Another program holds the clipboard open: every Open fails while this is set.
  void RefuseOpen(bool refuse) { refuse_open_ = refuse; }
  void RefuseData(bool refuse) { refuse_data_ = refuse; }
  void RefuseClose(bool refuse) { refuse_close_ = refuse; }
  // Another program copies: the clipboard holds exactly these formats, in this order.
  void PutFromOtherProgram(std::vector<Entry> formats);
  // The program that copied ends and takes what it copied with it, as on X11: the clipboard
  // is empty and the holder-gone word follows (no change notice).
  void HolderEnds();
  // One of the program's own windows copies on its own (a text box's copy command).
  void PutFromThisProgram(std::vector<Entry> formats);
  // GetData of the format gives nothing, as when the holder fails to render it.
  void FailFormat(desktop::ClipboardFormat format) { failing_.insert(format); }
  void ClearFailures() { failing_.clear(); }
  // The format claims this size before its data is fetched.
  void AnnounceSize(desktop::ClipboardFormat format, std::uint64_t size_bytes) {
    announced_sizes_[format] = size_bytes;
  }
  void SetNotifyDelay(std::uint32_t delay_ms) { notify_delay_ms_ = delay_ms; }
  // The desktop's line break: CR LF, as on Windows, until a test plays X11's LF.
  void SetTextLineBreak(std::string line_break) { line_break_ = std::move(line_break); }
  int ChangeCount() const { return change_count_; }

 private:
  void Record(const std::string& event);
  void RequireOpen(const char* what) const;
  void ScheduleNotification();
  // Runs the action from the loop after the notice delay.
  void AfterNotifyDelay(std::function<void()> action);

  classlib::MessageLoop& loop_;
  SimTrace* trace_ = nullptr;
  std::vector<Entry> formats_;
  std::set<desktop::ClipboardFormat> failing_;
  std::map<desktop::ClipboardFormat, std::uint64_t> announced_sizes_;
  ChangeHandler on_change_;
  std::function<void()> on_holder_gone_;
  std::set<classlib::MessageLoop::TimerId> pending_notifications_;
  std::uint32_t notify_delay_ms_ = kDefaultNotifyDelayMs;
  bool open_ = false;
  bool changed_while_open_ = false;
  int open_count_ = 0;
  int open_attempts_ = 0;
  int change_count_ = 0;
  // Content put by other programs since this clipboard was made.
  int copies_by_others_ = 0;
  // Changes are numbered from 1: those up to this one were made before the handler was given.
  int watching_after_change_ = 0;
  std::uint64_t reads_by_others_ = 0;
  std::uint64_t requests_by_others_ = 0;
  struct ReaderCounts {
    std::uint64_t reads = 0;
    std::uint64_t requests = 0;
  };
  std::map<desktop::WindowHandle, ReaderCounts> by_reader_;
  std::string line_break_ = "\r\n";
  bool refuse_open_ = false;
  bool refuse_data_ = false;
  bool refuse_close_ = false;
  bool held_by_program_ = false;
};

}  // namespace sim
