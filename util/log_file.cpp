#include "log_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "util/kv_convert.h"
#include "util/kv_file_ops.h"
#include "util/log_line_reader.h"

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr std::size_t kLineEndBytes = 2;
constexpr char kSessionStartPrefix[] = "::: [ Starting ";

bool BeginsSession(const std::string& line) { return line.starts_with(kSessionStartPrefix); }

std::int32_t ClampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

bool WriteBytes(std::FILE* file, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// Where a truncation cuts, and how the lines from the cut on are sifted.
struct CutChoice {
  std::int32_t cut = TKVtlog::kNoCut;
  bool drop_first_line = false;
  bool seek_session_start = false;
};

// Modes fall through to the next one when their condition fails: 1 -> 3 -> 4 -> 5 -> 2.
// An unknown offset (-1) never satisfies a test.
CutChoice ChooseCut(std::int8_t mode, std::int32_t half, const TKVtlog::SessionStarts& starts) {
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
  return Rescan();
}

void TKVtlog::Close() { file_.reset(); }

bool TKVtlog::Rescan() {
  if (!file_) return false;
  ResetStats();
  BeginEcho();
  std::FILE* file = file_.get();
  std::fseek(file, 0, SEEK_SET);
  util::LogLineReader reader(file, 0);
  std::string line;
  std::string last_line;
  while (reader.Next(&line)) {
    AddToSize(line.size());
    util::StripLineEnd(&line);
    OnLineRead(line, ClampToInt32(reader.piece_offset()));
    EchoLine(line, false);
    last_line = line;
  }
  std::clearerr(file);
  std::fseek(file, 0, SEEK_END);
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
  // Built by appending: GCC 12 misreads the inlined prepend of "[" + ... as overlapping copies.
  std::string line;
  if (date_prefix) line.append("[").append(DateText()).append("] ");
  line.append(text);
  WriteBytes(file_.get(), line + kLineEnd);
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

void TKVtlog::OnLineRead(const std::string& line, std::int32_t offset) {
  if (BeginsSession(line)) NoteSessionStart(offset);
}

void TKVtlog::NoteSessionStart(std::int32_t offset) {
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

void TKVtlog::AddToSize(std::size_t bytes) {
  size_bytes_ = ClampToInt32(static_cast<std::int64_t>(size_bytes_) +
                             static_cast<std::int64_t>(std::min<std::size_t>(
                                 bytes, std::numeric_limits<std::int32_t>::max())));
}

bool TKVtlog::TruncateIfNeeded(bool force, std::int8_t mode) {
  if (!file_ || size_bytes_ == 0) return false;
  if (!force && size_bytes_ < size_limit_bytes_) return false;
  if (running_truncation_size_ >= 0 && size_bytes_ >= running_truncation_size_) return false;
  const std::int32_t started_at = size_bytes_;
  // This line belongs to the text that is about to be cut.
  WriteLine("About to check for truncate with curfilesize = " + KV_IntToStr(size_bytes_),
            false, true);
  Close();
  const CutChoice choice = ChooseCut(mode, size_bytes_ / 2, session_starts_);
  const std::int32_t outer = running_truncation_size_;
  running_truncation_size_ = started_at;
  const bool truncated =
      TruncateFile(file_name_, choice.cut, choice.drop_first_line, choice.seek_session_start);
  running_truncation_size_ = outer;
  return truncated;
}

std::int64_t TKVtlog::CopyKeptText(std::FILE* source, std::FILE* target, std::int32_t cut,
                                   bool drop_first_line, bool seek_session_start) const {
  std::fseek(source, cut, SEEK_SET);
  util::LogLineReader reader(source, cut);
  std::int64_t first_kept_offset = -1;
  std::string line;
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
    if (!line.empty()) WriteBytes(target, line + kLineEnd);
  }
  WriteBytes(target, std::string("Truncation ends here.") + kLineEnd);
  return first_kept_offset;
}

// The log itself stays whole until its shortened text, written under a temporary name, is
// renamed into place; the head goes to the archive before that, so a failure at any step
// loses nothing (at worst the archive repeats text the log still holds).
bool TKVtlog::TruncateFile(const std::string& file_name, std::int32_t cut, bool drop_first_line,
                           bool seek_session_start) {
  if (file_name.empty()) return false;
  Close();
  const std::string kept_name = file_name + ".tmpnew";
  std::int64_t archive_bytes = 0;
  {
    os::CFile source = os::OpenCFile(file_name, "rb");
    if (!source) return false;
    std::fseek(source.get(), 0, SEEK_END);
    const std::int64_t source_bytes = std::ftell(source.get());
    // The name is ours alone: a leftover (or a planted link) is removed, never written through.
    os::DeleteFile(kept_name);
    os::CFile kept = os::OpenCFile(kept_name, "wxb");
    if (!kept) return false;
    archive_bytes = source_bytes;
    if (cut != kNoCut) {
      const std::int64_t first_kept =
          CopyKeptText(source.get(), kept.get(), cut, drop_first_line, seek_session_start);
      // With no line kept, everything dropped goes to the archive rather than being lost.
      if (first_kept >= 0) archive_bytes = first_kept;
    }
    const bool written = !std::ferror(kept.get()) && std::fclose(kept.release()) == 0;
    if (!written) {
      os::DeleteFile(kept_name);
      return false;
    }
  }
  if (archive_bytes > 0 &&
      !KV_AppendFileHead(file_name.c_str(), (file_name + ".old").c_str(),
                         ClampToInt32(archive_bytes))) {
    os::DeleteFile(kept_name);
    return false;
  }
  if (!os::RenameFile(kept_name, file_name)) {
    os::DeleteFile(kept_name);
    return false;
  }
  // The kept text is appended to, whatever the last Open's mode: reopening "w+b" would
  // empty the file that was just shortened.
  OpenStream("a+b");
  return true;
}
