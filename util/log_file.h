// TKVtlog: the program's text log. One file that grows by whole CR LF lines across runs, framed
// per run by start and end banners, and cut back when it reaches its size limit; the text cut
// away is appended to name + ".old" beside it. GUI thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/os/c_file.h"
#include "platform/os/range_lock.h"

namespace os {
class FileReplacement;
}

class TKVtlog {
 public:
  static constexpr std::int32_t kDefaultSizeLimit = 100000;
  static constexpr std::int8_t kDefaultTruncationMode = 3;
  // The cut given to TruncateFile when the whole text is archived.
  static constexpr std::int64_t kNoCut = -1;

  // Byte offsets of lines that begin a session ("::: [ Starting "); -1 while unknown. Sizes
  // and offsets are 64-bit: a log past 2 GiB must truncate without losing text.
  struct SessionStarts {
    std::int64_t first = -1;
    std::int64_t second = -1;
    std::int64_t latest = -1;
    std::int64_t previous = -1;  // the latest before the current latest
  };

  TKVtlog();
  // Writes the end banner unless Shutdown already ran; never echoed.
  virtual ~TKVtlog();
  TKVtlog(const TKVtlog&) = delete;
  TKVtlog& operator=(const TKVtlog&) = delete;

  // Closes the file, restores the default limit and mode and clears the counters.
  virtual void Reset();
  // Once: end banner, close. Later calls do nothing.
  virtual void Shutdown();
  // Opens for appending ("a+b") or anew ("w+b") and rescans; false when it cannot be opened.
  virtual bool Open(const std::string& file_name, bool append);
  virtual void Close();
  // Re-reads the whole file for its size, session starts and last line; false when closed.
  virtual bool Rescan();
  virtual void SetSizeLimit(std::int32_t size_limit_bytes);
  virtual void SetTruncationMode(std::int8_t mode);
  virtual void WriteStartBanner(const std::string& text);
  virtual void WriteEndBanner();
  // Dropped while the log is closed. Only a flushed line checks the size limit.
  virtual void WriteLine(const std::string& text, bool flush, bool date_prefix);
  virtual void WriteMarker(const std::string& text);
  virtual void Flush();
  // Starts the file anew and empty; later truncations still reopen in the last Open's mode.
  virtual void Reopen();
  // Moves the whole text to the archive; true when a truncation ran.
  virtual bool ArchiveAll();

  // The echo of every line read or written; nothing in this class.
  virtual void BeginEcho();
  virtual void EchoLine(const std::string& line, bool flushed);
  virtual void EndEcho();
  virtual void ClearEcho();
  virtual void DetachEcho();

  virtual void OnLineRead(const std::string& line, std::int64_t offset);
  virtual void NoteSessionStart(std::int64_t offset);

  void ResetStats();
  // Local time as "Saturday December 12, 2026 at 03:50:06 AM".
  static std::string DateText();
  // Truncates when forced or when the size has reached the limit; true when a truncation ran.
  bool TruncateIfNeeded(bool force, std::int8_t mode);
  // Keeps the text from `cut` on (kNoCut keeps nothing) and archives what lies before the first
  // kept line; see the .cpp for the dropping rules. False (log closed) on failure.
  bool TruncateFile(const std::string& file_name, std::int64_t cut, bool drop_first_line,
                    bool seek_session_start);
  std::string GetLastLine() const { return last_line_; }

  bool IsOpen() const { return file_ != nullptr; }
  bool IsShutDown() const { return shut_down_; }
  // Bytes read by the latest rescan plus every byte written since: the file's size by count.
  std::int64_t SizeBytes() const { return size_bytes_; }
  std::int32_t SizeLimitBytes() const { return size_limit_bytes_; }
  std::int8_t TruncationMode() const { return truncation_mode_; }
  const SessionStarts& GetSessionStarts() const { return session_starts_; }

 private:
  // Opens the remembered file in `mode` and rescans it.
  bool OpenStream(const char* mode);
  void AddToSize(std::size_t bytes);
  // Writes the kept lines of `source` from `cut` on into `target`; returns the offset of the
  // first kept line (-1 when none was kept), or kCopyFailed.
  static constexpr std::int64_t kCopyFailed = -2;
  std::int64_t CopyKeptText(std::FILE* source, os::FileReplacement& target, std::int64_t cut,
                            bool drop_first_line, bool seek_session_start) const;

  os::CFile file_;
  // The file the counts and session starts were read from.
  std::optional<os::FileIdentity> scanned_identity_;
  std::int32_t size_limit_bytes_ = kDefaultSizeLimit;
  std::string last_line_;
  bool append_ = false;
  std::string file_name_;
  std::int64_t size_bytes_ = 0;
  SessionStarts session_starts_;
  std::int8_t truncation_mode_ = kDefaultTruncationMode;
  bool shut_down_ = false;
  // While a truncation reopens the shortened file, a further truncation runs only when the file
  // has shrunk below the size this one began at; otherwise a limit smaller than the lines a
  // truncation itself writes would truncate forever.
  std::int64_t running_truncation_size_ = -1;
};
