#include "log_file.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include "platform/os/clock.h"
#include "platform/os/file_replace.h"
#include "platform/os/files.h"
#include "platform/os/range_lock.h"
#include "util/kv_file_ops.h"
#include "util/log_line_reader.h"

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr std::size_t kLineEndBytes = 2;
constexpr char kSessionStartPrefix[] = "::: [ Starting ";

bool BeginsSession(const std::string& line) { return line.starts_with(kSessionStartPrefix); }

// The file a name stands for now; nothing when it cannot be opened.
std::optional<os::FileIdentity> IdentityOfName(const std::string& file_name) {
  const os::CFile file = os::OpenCFile(file_name, "rb");
  if (!file) return std::nullopt;
  return os::IdentifyFile(fileno(file.get()));
}

bool WriteBytes(std::FILE* file, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// Where a truncation cuts, and how the lines from the cut on are sifted.
struct CutChoice {
  std::int64_t cut = TKVtlog::kNoCut;
  bool drop_first_line = false;
  bool seek_session_start = false;
};

// Modes fall through to the next one when their condition fails: 1 -> 3 -> 4 -> 5 -> 2.
// An unknown offset (-1) never satisfies a test.
CutChoice ChooseCut(std::int8_t mode, std::int64_t half, const TKVtlog::SessionStarts& starts) {
  const CutChoice at_half_dropping{half, true, false};
  switch (mode) {
    case 0:
      return CutChoice{};
    case 1:
      if (starts.second >= 0) return CutChoice{starts.second, false, false};
      [[fallthrough]];
    case 3:
      if (starts.latest >= 0 && half < starts.latest) return CutChoice{half, false, true};
      [[fallthrough]];
    case 4:
      if (starts.latest >= 0 && half <= starts.latest) return CutChoice{starts.latest, false, false};
      [[fallthrough]];
    case 5:
      if (starts.previous >= 0 && half <= starts.previous) {
        return CutChoice{starts.previous, false, false};
      }
      return at_half_dropping;
    default:
      return at_half_dropping;
  }
}

}  // namespace

TKVtlog::TKVtlog() { Reset(); }

TKVtlog::~TKVtlog() { Shutdown(); }

void TKVtlog::Reset() {
  shut_down_ = false;
  file_.reset();
  size_limit_bytes_ = kDefaultSizeLimit;
  truncation_mode_ = kDefaultTruncationMode;
  ResetStats();
}

void TKVtlog::ResetStats() {
  size_bytes_ = 0;
  last_line_.clear();
  session_starts_ = SessionStarts{};
  ClearEcho();
}

void TKVtlog::Shutdown() {
  if (shut_down_) return;
  DetachEcho();
  WriteEndBanner();
  Close();
  shut_down_ = true;
}

bool TKVtlog::Open(const std::string& file_name, bool append) {
  Close();
  file_name_ = file_name;
  append_ = append;
  return OpenStream(append ? "a+b" : "w+b");
}

bool TKVtlog::OpenStream(const char* mode) {
  Close();
  file_ = os::OpenCFile(file_name_, mode);
  if (!file_) return false;
  scanned_identity_ = os::IdentifyFile(fileno(file_.get()));
  return Rescan();
}

void TKVtlog::Close() { file_.reset(); }

bool TKVtlog::Rescan() {
  if (!file_) return false;
  ResetStats();
  BeginEcho();
  std::FILE* file = file_.get();
  fseeko(file, 0, SEEK_SET);
  util::LogLineReader reader(file, 0);
  std::string line;
  std::string last_line;
  while (reader.Next(&line)) {
    AddToSize(line.size());
    util::StripLineEnd(&line);
    OnLineRead(line, reader.piece_offset());
    EchoLine(line, false);
    last_line = line;
  }
  std::clearerr(file);
  fseeko(file, 0, SEEK_END);
  EndEcho();
  last_line_ = last_line;
  TruncateIfNeeded(false, truncation_mode_);
  return true;
}

void TKVtlog::SetSizeLimit(std::int32_t size_limit_bytes) { size_limit_bytes_ = size_limit_bytes; }

void TKVtlog::SetTruncationMode(std::int8_t mode) { truncation_mode_ = mode; }

void TKVtlog::WriteStartBanner(const std::string& text) {
  NoteSessionStart(size_bytes_);
  WriteLine(kSessionStartPrefix + text + " on " + DateText() + " ] :::", true, false);
}

void TKVtlog::WriteEndBanner() {
  // The embedded line end leaves an empty line after the banner.
  WriteLine("::: [ Program ends on " + DateText() + " ] :::" + kLineEnd, true, false);
}

void TKVtlog::WriteLine(const std::string& text, bool flush, bool date_prefix) {
  if (!file_) return;
  std::string line;
  if (date_prefix) {
    const std::string date = DateText();
    line.reserve(date.size() + text.size() + 3);
    line.append("[").append(date).append("] ");
  }
  line.append(text);
  WriteBytes(file_.get(), line);
  WriteBytes(file_.get(), kLineEnd);
  AddToSize(line.size() + kLineEndBytes);
  if (flush) std::fflush(file_.get());
  EchoLine(line, flush);
  if (flush) TruncateIfNeeded(false, truncation_mode_);
}

void TKVtlog::WriteMarker(const std::string& text) {
  const std::string inner = text.empty() ? DateText() : DateText() + " : " + text;
  WriteLine("*** [ " + inner + " ] ***", true, false);
}

void TKVtlog::Flush() {
  if (file_) std::fflush(file_.get());
}

void TKVtlog::Reopen() {
  const bool kept_append = append_;
  Close();
  Open(file_name_, false);
  append_ = kept_append;
}

bool TKVtlog::ArchiveAll() { return TruncateIfNeeded(true, 0); }

void TKVtlog::BeginEcho() {}

void TKVtlog::EchoLine(const std::string&, bool) {}

void TKVtlog::EndEcho() {}

void TKVtlog::ClearEcho() {}

void TKVtlog::DetachEcho() {}

void TKVtlog::OnLineRead(const std::string& line, std::int64_t offset) {
  if (BeginsSession(line)) NoteSessionStart(offset);
}

void TKVtlog::NoteSessionStart(std::int64_t offset) {
  session_starts_.previous = session_starts_.latest;
  session_starts_.latest = offset;
  if (session_starts_.second == -1 && session_starts_.first != -1) session_starts_.second = offset;
  if (session_starts_.first == -1) session_starts_.first = offset;
}

std::string TKVtlog::DateText() {
  static constexpr std::array<const char*, 7> kDays = {
      "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static constexpr std::array<const char*, 12> kMonths = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  const os::LocalDateTime now = os::LocalNow();
  const int hour12 = now.hour % 12 == 0 ? 12 : now.hour % 12;
  char text[80];
  std::snprintf(text, sizeof text, "%s %s %02d, %d at %02d:%02d:%02d %s",
                kDays[static_cast<std::size_t>(now.day_of_week % 7)],
                kMonths[static_cast<std::size_t>((now.month + 11) % 12)], now.day, now.year,
                hour12, now.minute, now.second, now.hour < 12 ? "AM" : "PM");
  return text;
}

void TKVtlog::AddToSize(std::size_t bytes) { size_bytes_ += static_cast<std::int64_t>(bytes); }

bool TKVtlog::TruncateIfNeeded(bool force, std::int8_t mode) {
  if (!file_ || size_bytes_ == 0) return false;
  if (!force && size_bytes_ < size_limit_bytes_) return false;
  if (running_truncation_size_ >= 0 && size_bytes_ >= running_truncation_size_) return false;
  const std::int64_t started_at = size_bytes_;
  // This line belongs to the text that is about to be cut.
  WriteLine("About to check for truncate with curfilesize = " + std::to_string(size_bytes_),
            false, true);
  Close();
  const CutChoice choice = ChooseCut(mode, size_bytes_ / 2, session_starts_);
  const std::int64_t outer = running_truncation_size_;
  running_truncation_size_ = started_at;
  const bool truncated =
      TruncateFile(file_name_, choice.cut, choice.drop_first_line, choice.seek_session_start);
  running_truncation_size_ = outer;
  return truncated;
}

std::int64_t TKVtlog::CopyKeptText(std::FILE* source, os::FileReplacement& target,
                                   std::int64_t cut, bool drop_first_line,
                                   bool seek_session_start) const {
  constexpr std::size_t kWriteChunkBytes = 64 * 1024;
  fseeko(source, cut, SEEK_SET);
  util::LogLineReader reader(source, cut);
  std::int64_t first_kept_offset = -1;
  std::string line;
  std::string pending;
  bool written = true;
  while (reader.Next(&line)) {
    util::StripLineEnd(&line);
    if (seek_session_start) {
      if (!BeginsSession(line)) continue;
      seek_session_start = false;
    } else if (drop_first_line) {
      drop_first_line = false;
      continue;
    }
    if (first_kept_offset < 0) first_kept_offset = reader.piece_offset();
    if (!line.empty()) pending.append(line).append(kLineEnd);
    if (pending.size() >= kWriteChunkBytes) {
      written = written && target.Write(pending);
      pending.clear();
    }
  }
  pending.append("Truncation ends here.").append(kLineEnd);
  written = written && target.Write(pending);
  return written ? first_kept_offset : kCopyFailed;
}

// The log itself stays whole until its shortened text, written under a fresh temporary name,
// is renamed into place; the head goes to the archive before that, so a failure at any step
// loses nothing (at worst the archive repeats text the log still holds). Another process may
// cut the same log at the same moment: the log file's lock keeps the two apart, and the one
// that comes second finds the log replaced and leaves it as the first one cut it, since its
// offsets belong to the old file.
bool TKVtlog::TruncateFile(const std::string& file_name, std::int64_t cut, bool drop_first_line,
                           bool seek_session_start) {
  constexpr std::chrono::milliseconds kLockWait{5000};
  if (file_name.empty()) return false;
  const std::optional<os::FileIdentity> scanned = scanned_identity_;
  Close();
  std::int64_t archive_bytes = 0;
  os::CFile source = os::OpenCFile(file_name, "rb");
  if (!source) return false;
  if (!os::WaitForShareLock(fileno(source.get()), os::RangeLockKind::kExclusive, kLockWait)) {
    return false;
  }
  const std::optional<os::FileIdentity> locked = os::IdentifyFile(fileno(source.get()));
  if (locked != IdentityOfName(file_name) ||
      (scanned && file_name == file_name_ && locked != scanned)) {
    source.reset();
    OpenStream("a+b");
    return false;
  }
  fseeko(source.get(), 0, SEEK_END);
  const std::int64_t source_bytes = ftello(source.get());
  // A log kept elsewhere through a link is replaced in its target's folder, so the link stays.
  os::FileReplacement kept(file_name);
  if (!kept.IsOpen()) return false;
  archive_bytes = source_bytes;
  if (cut != kNoCut) {
    const std::int64_t first_kept =
        CopyKeptText(source.get(), kept, cut, drop_first_line, seek_session_start);
    if (first_kept == kCopyFailed) return false;
    // With no line kept, everything dropped goes to the archive rather than being lost.
    if (first_kept >= 0) archive_bytes = first_kept;
  }
  if (archive_bytes > 0 &&
      !KV_AppendFileHead(file_name.c_str(), (file_name + ".old").c_str(), archive_bytes)) {
    return false;
  }
  if (!kept.Commit()) return false;
  // The lock goes with the replaced file; the kept text is appended to, whatever the last
  // Open's mode: reopening "w+b" would empty the file that was just shortened.
  source.reset();
  OpenStream("a+b");
  return true;
}
