#include "util/log_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "support/file_bytes.h"
#include "support/scoped_time_zone.h"
#include "support/sparse_file.h"
#include "support/temp_dir.h"
#include "util/log_file_memo.h"
#include "support/fixed_clock.h"

namespace log_file_test {

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// 2026-12-12 03:50:06 UTC, a Saturday.
constexpr std::int64_t kFixedUnixSeconds = 1797047406;
const std::string kDate = "Saturday December 12, 2026 at 03:50:06 AM";
const std::string kTruncationEnd = "Truncation ends here.\r\n";

class RecordingSink final : public desktop::LineSink {
 public:
  void AppendLine(const std::string& line) override { lines.push_back(line); }
  void Clear() override {
    lines.clear();
    ++clears;
  }
  void BeginUpdate() override { ++depth; }
  void EndUpdate() override { --depth; }
  std::vector<std::string> lines;
  int clears = 0;
  int depth = 0;
};

std::string Banner(const std::string& what) {
  return "::: [ Starting " + what + " on " + kDate + " ] :::\r\n";
}
std::string Stamped(const std::string& text) { return "[" + kDate + "] " + text + "\r\n"; }
std::string EndBanner() { return "::: [ Program ends on " + kDate + " ] :::\r\n\r\n"; }
std::string About(std::int64_t size) {
  return Stamped("About to check for truncate with curfilesize = " + std::to_string(size));
}
std::string Xs(std::size_t count) { return std::string(count, 'x'); }

class LogFileTest : public ::testing::Test {
 protected:
  std::string LogPath() const { return dir_ / "OperationsLog.txt"; }
  std::string ArchivePath() const { return LogPath() + ".old"; }

  testing_support::FixedClock clock_{testing_support::UnixMoment(kFixedUnixSeconds)};
  os::ScopedClockOverride clock_override_{clock_};
  TempDir dir_;
  testing_support::ScopedTimeZone utc_{"UTC"};
};

TEST_F(LogFileTest, DateTextUsesTwelveHourEnglishForm) {
  struct Case {
    std::int64_t unix_seconds;
    const char* text;
  };
  const Case cases[] = {
      {kFixedUnixSeconds, "Saturday December 12, 2026 at 03:50:06 AM"},
      {1767225600, "Thursday January 01, 2026 at 12:00:00 AM"},
      {1767268800, "Thursday January 01, 2026 at 12:00:00 PM"},
      {1767311999, "Thursday January 01, 2026 at 11:59:59 PM"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    clock_.Set(testing_support::UnixMoment(row.unix_seconds));
    EXPECT_EQ(TKVtlog::DateText(), row.text);
  }
}

// Two runs of the program: the second writes a line longer than the read buffer, which pushes
// the log past its limit; mode 1 keeps the second run, whose long line comes back in pieces.
TEST_F(LogFileTest, ScriptedRunsTruncateIntoTheArchive) {
  const std::string run1 = Banner("Quillvane v.1.0") + Stamped("alpha") + Stamped("beta") +
                           "*** [ " + kDate + " ] ***\r\n" + "*** [ " + kDate +
                           " : saved ] ***\r\n" + EndBanner();
  {
    TKVtlog log;
    log.SetSizeLimit(5300);
    ASSERT_TRUE(log.Open(LogPath(), true));
    log.WriteStartBanner("Quillvane v.1.0");
    log.WriteLine("alpha", true, true);
    log.WriteLine("beta", false, true);
    log.WriteMarker("");
    log.WriteMarker("saved");
  }
  ASSERT_EQ(ReadFileBytes(LogPath()), run1);

  TKVtlog log;
  log.SetSizeLimit(5300);
  log.SetTruncationMode(1);
  ASSERT_TRUE(log.Open(LogPath(), true));
  EXPECT_EQ(log.SizeBytes(), static_cast<std::int64_t>(run1.size()));
  EXPECT_EQ(log.GetLastLine(), "");
  log.WriteStartBanner("Quillvane v.1.0");
  log.WriteLine(Xs(4998), true, false);  // 5000 bytes with its line end

  const std::int64_t size_at_check = static_cast<std::int64_t>(run1.size()) + 83 + 5000;
  const std::string kept = Banner("Quillvane v.1.0") + Xs(2022) + "\r\n" + Xs(2022) + "\r\n" +
                           Xs(954) + "\r\n" + About(size_at_check) + kTruncationEnd;
  EXPECT_EQ(ReadFileBytes(LogPath()), kept);
  EXPECT_EQ(ReadFileBytes(ArchivePath()), run1);
  EXPECT_EQ(log.SizeBytes(), static_cast<std::int64_t>(kept.size()));
  EXPECT_EQ(log.GetSessionStarts().first, 0);
  EXPECT_EQ(log.GetSessionStarts().second, -1);
  EXPECT_FALSE(os::IsFile(LogPath() + ".tmpnew"));

  log.WriteLine("after", true, true);
  EXPECT_TRUE(log.ArchiveAll());
  EXPECT_EQ(ReadFileBytes(LogPath()), "");
  EXPECT_EQ(ReadFileBytes(ArchivePath()),
            run1 + kept + Stamped("after") + About(kept.size() + Stamped("after").size()));
  log.Shutdown();
  EXPECT_EQ(ReadFileBytes(LogPath()), EndBanner());
}

TEST_F(LogFileTest, TruncationNeverWritesThroughALinkAtItsTemporaryName) {
  const std::string victim = dir_ / "victim.txt";
  WriteFileBytes(victim, "kept");
  std::filesystem::create_symlink(victim, LogPath() + ".tmpnew");
  TKVtlog log;
  ASSERT_TRUE(log.Open(LogPath(), true));
  log.WriteLine("line", true, false);
  EXPECT_TRUE(log.ArchiveAll());
  EXPECT_EQ(ReadFileBytes(victim), "kept");
  EXPECT_EQ(ReadFileBytes(LogPath()), "");
  // The temporary name is a fresh one: a link planted under any name is left alone.
  EXPECT_TRUE(std::filesystem::is_symlink(LogPath() + ".tmpnew"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            4);  // the log, its archive, the victim and the link
}

// Two processes that open one over-full log at the same moment both truncate it: one cuts it,
// the other finds it replaced and leaves it so. No line is lost or doubled, and both banners
// land in the shortened log.
TEST_F(LogFileTest, TwoProcessesTruncatingOneLogAtOnce) {
  constexpr int kRounds = 8;
  constexpr int kLines = 100;
  std::string original;
  for (int i = 0; i < kLines; ++i) original += Stamped("line " + std::to_string(1000 + i));
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    WriteFileBytes(LogPath(), original);
    std::filesystem::remove(ArchivePath());
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t children[2];
    for (int n = 0; n < 2; ++n) {
      children[n] = fork();
      ASSERT_GE(children[n], 0);
      if (children[n] == 0) {
        close(start[1]);
        char go;
        // Both wait here until the parent closes the pipe.
        const bool started = read(start[0], &go, 1) == 0;
        TKVtlog log;
        log.SetSizeLimit(static_cast<std::int32_t>(original.size() - 100));
        log.SetTruncationMode(2);
        log.Open(LogPath(), true);
        log.WriteStartBanner("P" + std::to_string(n));
        log.Close();
        _exit(started ? 0 : 1);
      }
    }
    close(start[0]);
    close(start[1]);
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string log = ReadFileBytes(LogPath());
    const std::string both = ReadFileBytes(ArchivePath()) + log;
    for (int n = 0; n < 2; ++n) {
      const std::string banner = Banner("P" + std::to_string(n));
      EXPECT_NE(log.find(banner), std::string::npos) << log;
      EXPECT_EQ(both.find(banner), both.rfind(banner)) << both;
    }
    for (int i = 0; i < kLines; ++i) {
      const std::string line = Stamped("line " + std::to_string(1000 + i));
      const std::size_t first = both.find(line);
      EXPECT_NE(first, std::string::npos) << line;
      EXPECT_EQ(first, both.rfind(line)) << line;
    }
  }
}

TEST_F(LogFileTest, ALinkedLogStaysALinkAfterTruncation) {
  TempDir elsewhere;
  const std::string real = elsewhere / "real-log.txt";
  WriteFileBytes(real, Stamped("old"));
  // A relative link, read from the link's own folder.
  std::filesystem::create_symlink(std::filesystem::relative(real, dir_.path()), LogPath());
  TKVtlog log;
  ASSERT_TRUE(log.Open(LogPath(), true));
  log.WriteLine("new", true, false);
  ASSERT_TRUE(log.ArchiveAll());
  log.WriteLine("after", true, false);

  EXPECT_TRUE(std::filesystem::is_symlink(LogPath()));
  EXPECT_EQ(ReadFileBytes(real), "after\r\n");
  EXPECT_EQ(ReadFileBytes(ArchivePath()),
            Stamped("old") + "new\r\n" + About(Stamped("old").size() + 5));
  EXPECT_FALSE(std::filesystem::exists(real + ".tmpnew"));
  EXPECT_FALSE(std::filesystem::exists(LogPath() + ".tmpnew"));
}

// A log of 2.3 GB (sparse: holes but for its last lines) cut at its last session: every byte
// before the cut goes to the archive and every byte from it on stays in the log.
TEST_F(LogFileTest, TruncatingALogPastTwoGibibytesKeepsOrArchivesEveryByte) {
  constexpr std::int64_t kOldTextEnd = 2'300'000'000;
  const std::string last_old_line = "last line of the old session\r\n";
  const std::string kept_text = Banner("Quillvane v.2") + Stamped("newest");
  const std::int64_t cut = kOldTextEnd + static_cast<std::int64_t>(last_old_line.size());
  testing_support::MakeSparseFile(LogPath(), cut + static_cast<std::int64_t>(kept_text.size()),
                                  {{kOldTextEnd, last_old_line}, {cut, kept_text}});

  // Called directly: opening the log first would read all of its 2.3 GB.
  TKVtlog log;
  ASSERT_TRUE(log.TruncateFile(LogPath(), cut, false, true));

  EXPECT_EQ(ReadFileBytes(LogPath()), kept_text + kTruncationEnd);
  const std::string archive = ArchivePath();
  EXPECT_EQ(std::filesystem::file_size(archive), static_cast<std::uintmax_t>(cut));
  EXPECT_EQ(testing_support::ReadFileRange(archive, kOldTextEnd, 100), last_old_line);
}

// One file of three sessions, cut in every mode. Offsets: A at 0, B at 54, C at 198; the
// forced check adds its own line, after which the middle (164) lies in B's third line.
TEST_F(LogFileTest, EachModeCutsWhereItsRuleSays) {
  const std::string line30 = std::string(28, 'l') + "\r\n";
  const std::string a = "::: [ Starting A ] :::\r\n" + line30;
  const std::string b = "::: [ Starting B ] :::\r\n" + line30 + line30 + line30 + line30;
  const std::string c = "::: [ Starting C ] :::\r\n" + std::string(8, 'c') + "\r\n";
  const std::string three_sessions = a + b + c;
  // A session A long enough that the middle lies before B.
  const std::string long_a = "::: [ Starting A ] :::\r\n" + line30 + line30 + line30 + line30 +
                             line30 + line30 + line30;
  const std::string a_long_first = long_a + "::: [ Starting B ] :::\r\n" + line30 + c;
  struct Case {
    const char* name;
    std::string content;
    std::int8_t mode;
    std::size_t archived;
  };
  const Case cases[] = {
      {"1: at the second session", three_sessions, 1, 54},
      {"2: after the line holding the middle", three_sessions, 2, 168},
      {"3: first session after the middle", three_sessions, 3, 198},
      {"4: at the latest session", three_sessions, 4, 198},
      {"5 falls to 2", three_sessions, 5, 168},
      {"unknown mode acts as 2", three_sessions, 7, 168},
      {"4 with the middle before the latest", a_long_first, 4, 288},
      {"5: at the previous session", a_long_first, 5, 234},
      // The middle lies in the check's own line, the last one: nothing is kept, and the
      // dropped line goes to the archive rather than being lost.
      {"2 keeping nothing", "ab\r\n", 2, 98},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    WriteFileBytes(LogPath(), row.content);
    os::DeleteFile(ArchivePath());
    TKVtlog log;
    ASSERT_TRUE(log.Open(LogPath(), true));
    EXPECT_TRUE(log.TruncateIfNeeded(true, row.mode));
    const std::string with_check = row.content + About(row.content.size());
    EXPECT_EQ(ReadFileBytes(ArchivePath()), with_check.substr(0, row.archived));
    EXPECT_EQ(ReadFileBytes(LogPath()), with_check.substr(row.archived) + kTruncationEnd);
    log.Close();
  }
}

TEST_F(LogFileTest, FileAtTheLimitIsTruncatedWhenOpened) {
  const std::string content = Banner("old") + Stamped("one") + Stamped("two");
  WriteFileBytes(LogPath(), content);
  TKVtlog log;
  log.SetSizeLimit(static_cast<std::int64_t>(content.size()));
  ASSERT_TRUE(log.Open(LogPath(), true));
  EXPECT_TRUE(os::IsFile(ArchivePath()));
  EXPECT_LT(log.SizeBytes(), static_cast<std::int64_t>(content.size()));

  TKVtlog below;
  WriteFileBytes(LogPath(), content);
  below.SetSizeLimit(static_cast<std::int64_t>(content.size()) + 1);
  ASSERT_TRUE(below.Open(LogPath(), true));
  EXPECT_EQ(below.SizeBytes(), static_cast<std::int64_t>(content.size()));
}

TEST_F(LogFileTest, UnflushedLinesNeverCheckTheLimit) {
  TKVtlog log;
  log.SetSizeLimit(100);
  ASSERT_TRUE(log.Open(LogPath(), false));
  for (int i = 0; i < 5; ++i) log.WriteLine("quiet line", false, true);
  EXPECT_GT(log.SizeBytes(), 100);
  log.Flush();
  EXPECT_EQ(ReadFileBytes(LogPath()).size(), static_cast<std::size_t>(log.SizeBytes()));
  EXPECT_FALSE(os::IsFile(ArchivePath()));
  log.WriteLine("loud", true, false);
  EXPECT_TRUE(os::IsFile(ArchivePath()));
}

TEST_F(LogFileTest, RescanFindsSessionStartsAndSplitsLongLines) {
  struct Case {
    const char* name;
    std::string content;
    TKVtlog::SessionStarts starts;
    std::string last_line;
  };
  const std::string one = "x\r\n::: [ Starting A ] :::\r\nend\r\n";
  const std::string three =
      "::: [ Starting A ] :::\r\n::: [ Starting B ] :::\n::: [ Starting C ] :::\r\n";
  const Case cases[] = {
      {"one session", one, {3, -1, 3, -1}, "end"},
      {"three sessions", three, {0, 24, 47, 24}, "::: [ Starting C ] :::"},
      {"empty", "", {}, ""},
      {"no line end", "tail", {}, "tail"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    WriteFileBytes(LogPath(), row.content);
    TKVtlog log;
    ASSERT_TRUE(log.Open(LogPath(), true));
    EXPECT_EQ(log.GetSessionStarts().first, row.starts.first);
    EXPECT_EQ(log.GetSessionStarts().second, row.starts.second);
    EXPECT_EQ(log.GetSessionStarts().latest, row.starts.latest);
    EXPECT_EQ(log.GetSessionStarts().previous, row.starts.previous);
    EXPECT_EQ(log.GetLastLine(), row.last_line);
    EXPECT_EQ(log.SizeBytes(), static_cast<std::int64_t>(row.content.size()));
  }
}

TEST_F(LogFileTest, MemoEchoesTheFileAndLaterLinesButNotTheEndBanner) {
  WriteFileBytes(LogPath(), "first\r\n" + Xs(4998) + "\r\n");
  RecordingSink sink;
  {
    TKVtlog_Memo log;
    log.SetEchoControl(&sink);
    sink.lines = {"stale"};
    ASSERT_TRUE(log.Open(LogPath(), true));
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"first", Xs(2022), Xs(2022), Xs(954)}));
    EXPECT_EQ(sink.depth, 0);
    log.WriteLine("now", true, true);
    EXPECT_EQ(sink.lines.back(), "[" + kDate + "] now");
  }
  EXPECT_EQ(sink.lines.size(), 5u);
  EXPECT_EQ(ReadFileBytes(LogPath()),
            "first\r\n" + Xs(4998) + "\r\n" + Stamped("now") + EndBanner());
}

TEST_F(LogFileTest, ShutdownWritesOneEndBanner) {
  TKVtlog log;
  ASSERT_TRUE(log.Open(LogPath(), false));
  log.Shutdown();
  log.Shutdown();
  EXPECT_TRUE(log.IsShutDown());
  EXPECT_EQ(ReadFileBytes(LogPath()), EndBanner());
}

TEST_F(LogFileTest, ClosedLogDropsLinesAndReopenStartsEmpty) {
  TKVtlog log;
  log.WriteLine("dropped", true, true);
  EXPECT_FALSE(log.Open(dir_ / "missing/OperationsLog.txt", true));
  EXPECT_FALSE(log.IsOpen());
  EXPECT_FALSE(log.Rescan());

  WriteFileBytes(LogPath(), "old text\r\n");
  ASSERT_TRUE(log.Open(LogPath(), true));
  log.Reopen();
  EXPECT_EQ(ReadFileBytes(LogPath()), "");
  log.WriteLine("fresh", true, false);
  EXPECT_EQ(ReadFileBytes(LogPath()), "fresh\r\n");
}

// However small the limit, the archive and the log together keep every line written, in order.
TEST_F(LogFileTest, TinyLimitsLoseNothing) {
  for (std::int8_t mode : {0, 1, 2, 3, 4, 5}) {
    SCOPED_TRACE(static_cast<int>(mode));
    os::DeleteFile(LogPath());
    os::DeleteFile(ArchivePath());
    std::string expected;
    {
      TKVtlog log;
      log.SetSizeLimit(60);
      log.SetTruncationMode(mode);
      ASSERT_TRUE(log.Open(LogPath(), false));
      log.WriteStartBanner("tiny");
      for (int i = 0; i < 30; ++i) log.WriteLine("line " + std::to_string(i), true, false);
      log.Close();
    }
    std::string all = ReadFileBytes(ArchivePath()) + ReadFileBytes(LogPath());
    std::size_t from = 0;
    for (int i = 0; i < 30; ++i) {
      const std::string line = "line " + std::to_string(i) + "\r\n";
      const std::size_t at = all.find(line, from);
      ASSERT_NE(at, std::string::npos) << line;
      from = at + line.size();
    }
  }
}

}  // namespace log_file_test
