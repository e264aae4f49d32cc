/*
 * Models a clipboard as an ordered list of formats behind one open flag. The program calls Open,
 * then reads or writes, then Close, and whatever it changed in between leads to a single notice,
 * scheduled by Close. The Put methods stand for copies made elsewhere: they replace the whole
 * content without opening and schedule their notice themselves. Notices run from message loop
 * timers, so a test has to let the loop run before a handler hears of a change.
 */
#include "platform/sim/sim_clipboard.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/sim/sim_trace.h"

namespace sim {
namespace {

std::string Hex4(desktop::ClipboardFormat format) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(format));
  return text;
}

}  // namespace

SimClipboard::SimClipboard(classlib::MessageLoop& loop) : loop_(loop) {}

// The timers' callbacks capture this, so none may outlive the clipboard.
SimClipboard::~SimClipboard() {
  for (const auto id : pending_notifications_) loop_.KillTimer(id);
}

void SimClipboard::Record(const std::string& event) {
  if (trace_ != nullptr) trace_->Add("clipboard " + event);
}

// Using the clipboard outside Open and Close throws rather than returning false, so a caller's
// wrong order can't pass for an ordinary refusal.
void SimClipboard::RequireOpen(const char* what) const {
  if (!open_) throw std::logic_error(std::string("clipboard ") + what + " while not open");
}

// A second Open before Close is refused too, whoever asks, since the window is ignored. The
// attempt is counted before the refusal, the success after it.
bool SimClipboard::Open(desktop::WindowHandle) {
  ++open_attempts_;
  if (refuse_open_ || open_) {
    Record("open refused");
    return false;
  }
  Record("open");
  open_ = true;
  changed_while_open_ = false;
  ++open_count_;
  return true;
}

// Counts as a change even when there was nothing to clear, so Close will still send a notice.
bool SimClipboard::Empty() {
  RequireOpen("emptied");
  Record("empty");
  formats_.clear();
  changed_while_open_ = true;
  return true;
}

bool SimClipboard::SetData(desktop::ClipboardFormat format, Bytes data) {
  RequireOpen("written");
  if (refuse_data_) {
    Record("set " + Hex4(format) + " refused");
    return false;
  }
  Record("set " + Hex4(format) + " " + std::to_string(data.size()) + " bytes");
  // A format set again keeps its place in the enumeration order; only its bytes are replaced.
  const auto found = std::find_if(formats_.begin(), formats_.end(),
                                  [&](const Entry& entry) { return entry.first == format; });
  if (found != formats_.end()) {
    found->second = std::move(data);
  } else {
    formats_.emplace_back(format, std::move(data));
  }
  changed_while_open_ = true;
  return true;
}

std::vector<desktop::ClipboardFormat> SimClipboard::EnumFormats() {
  RequireOpen("enumerated");
  std::vector<desktop::ClipboardFormat> ids;
  for (const Entry& entry : formats_) ids.push_back(entry.first);
  return ids;
}

desktop::ClipboardData SimClipboard::GetData(desktop::ClipboardFormat format,
                                             std::uint64_t max_bytes) {
  RequireOpen("read");
  desktop::ClipboardData result;
  const Bytes* data = Find(format);
  // Tested before the size, so a failing format reports unavailable even if it also announces a
  // huge size.
  if (data == nullptr || failing_.count(format) != 0) {
    Record("get " + Hex4(format) + " unavailable");
    return result;
  }
  const auto announced = announced_sizes_.find(format);
  // An announced size stands in for the real one in this check only. Three bytes announced as 5000
  // are too large for a limit of 1000; a size equal to the limit passes.
  const std::uint64_t size = announced != announced_sizes_.end() ? announced->second : data->size();
  if (size > max_bytes) {
    Record("get " + Hex4(format) + " too large");
    result.outcome = desktop::ClipboardData::Outcome::kTooLarge;
    return result;
  }
  Record("get " + Hex4(format));
  result.outcome = desktop::ClipboardData::Outcome::kOk;
  result.bytes = *data;
  return result;
}

// A refused close affects only the result and the trace: the clipboard is no longer open, and a
// change made meanwhile still makes the program its holder and is notified.
bool SimClipboard::Close() {
  RequireOpen("closed");
  open_ = false;
  if (changed_while_open_) {
    held_by_program_ = true;
    ScheduleNotification();
  }
  changed_while_open_ = false;
  if (refuse_close_) {
    Record("close refused");
    return false;
  }
  Record("close");
  return true;
}

void SimClipboard::SetChangeHandler(ChangeHandler handler) {
  on_change_ = std::move(handler);
  // Changes so far count as made before watching, even if their notices are still due. With two
  // changes made this becomes 2, so change 2 arrives with SetBeforeWatching true and change 3 with
  // false.
  watching_after_change_ = change_count_;
}

void SimClipboard::SetHolderGoneHandler(std::function<void()> handler) {
  on_holder_gone_ = std::move(handler);
}

// Leaves change_count_ alone, so the change handler hears nothing. The content is gone at once,
// but the holder-gone handler runs only after the delay.
void SimClipboard::HolderEnds() {
  Record("holder ended");
  formats_.clear();
  held_by_program_ = false;
  AfterNotifyDelay([this] {
    // Only while still held by no one: a copy meanwhile has a holder again.
    if (formats_.empty() && on_holder_gone_) on_holder_gone_();
  });
}

const SimClipboard::Bytes* SimClipboard::Find(desktop::ClipboardFormat format) const {
  for (const Entry& entry : formats_) {
    if (entry.first == format) return &entry.second;
  }
  return nullptr;
}

const SimClipboard::Bytes* SimClipboard::ReadFromOtherProgram(desktop::ClipboardFormat format,
                                                               desktop::WindowHandle reader) {
  ++requests_by_others_;
  // Indexing creates a reader's zeroed counts on first use. Requests through kNoWindow get an
  // entry as well, though the query methods answer kNoWindow with the totals.
  ++by_reader_[reader].requests;
  const Bytes* bytes = Find(format);
  if (bytes != nullptr) {
    ++reads_by_others_;
    ++by_reader_[reader].reads;
  }
  return bytes;
}

std::vector<desktop::ClipboardFormat> SimClipboard::ListFormatsForOtherProgram(
    desktop::WindowHandle reader) {
  ++requests_by_others_;
  ++by_reader_[reader].requests;
  std::vector<desktop::ClipboardFormat> formats;
  for (const Entry& entry : formats_) formats.push_back(entry.first);
  return formats;
}

std::uint64_t SimClipboard::ReadsByProgramOf(desktop::WindowHandle window) const {
  if (window == desktop::kNoWindow) return reads_by_others_;
  const auto found = by_reader_.find(window);
  return found != by_reader_.end() ? found->second.reads : 0;
}

std::uint64_t SimClipboard::RequestsByProgramOf(desktop::WindowHandle window) const {
  if (window == desktop::kNoWindow) return requests_by_others_;
  const auto found = by_reader_.find(window);
  return found != by_reader_.end() ? found->second.requests : 0;
}

void SimClipboard::PutFromOtherProgram(std::vector<Entry> formats) {
  Record("copied by another program");
  formats_ = std::move(formats);
  held_by_program_ = false;
  ++copies_by_others_;
  ScheduleNotification();
}

void SimClipboard::PutFromThisProgram(std::vector<Entry> formats) {
  Record("copied by the program's own window");
  formats_ = std::move(formats);
  held_by_program_ = true;
  ScheduleNotification();
}

void SimClipboard::ScheduleNotification() {
  // The number is taken now and carried by the timer, so two quick changes give two notices, each
  // judged by its own number.
  const int change = ++change_count_;
  AfterNotifyDelay([this, change] {
    Record("change notified");
    if (on_change_) {
      on_change_(desktop::ClipboardChange{.SetBeforeWatching = change <= watching_after_change_});
    }
  });
}

void SimClipboard::AfterNotifyDelay(std::function<void()> action) {
  // A one-shot timer: the loop's timers repeat, so the first call kills it.
  auto id = std::make_shared<classlib::MessageLoop::TimerId>(0);
  *id = loop_.SetTimer(notify_delay_ms_, [this, id, action = std::move(action)] {
    loop_.KillTimer(*id);
    pending_notifications_.erase(*id);
    action();
  });
  pending_notifications_.insert(*id);
}

}  // namespace sim
