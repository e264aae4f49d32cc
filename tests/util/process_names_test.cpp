/*
 * Looks up process names by id against a real child running the sleep program, so the expected
 * path is known in advance. The fixture loads the lookup object and spawns a fresh child for each
 * test. Loading has to come first: a lookup without it fails and leaves "failed0" in the buffer.
 */
#include "util/process_names.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

extern char** environ;

namespace {

// A child that sleeps until the test ends it; reaped by the destructor.
class SleepingChild {
 public:
  SleepingChild() {
    char* argv[] = {program_.data(), const_cast<char*>("30"), nullptr};
    if (posix_spawn(&pid_, program_.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~SleepingChild() { End(); }
  SleepingChild(const SleepingChild&) = delete;
  SleepingChild& operator=(const SleepingChild&) = delete;

  void End() {
    // A pid of -1 or 0 would make kill signal many processes. The flag stops the destructor from
    // signalling an id that may have been reused after an explicit End.
    if (pid_ <= 0 || ended_) return;
    kill(pid_, SIGKILL);
    int status = 0;
    // Until it is reaped, a killed child stays in the process table as a zombie.
    waitpid(pid_, &status, 0);
    ended_ = true;
  }
  pid_t pid() const { return pid_; }
  const std::string& program() const { return program_; }

 private:
  // Links are resolved because /bin may itself be a link, and the tests compare against the real
  // path.
  std::string program_ = std::filesystem::canonical("/bin/sleep").string();
  pid_t pid_ = -1;
  bool ended_ = false;
};

class ProcessNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(names_.LoadPsapi());
    ASSERT_GT(child_.pid(), 0);
  }

  CPSAPIT names_;
  SleepingChild child_;
};

TEST_F(ProcessNames, ARunningChildGivesItsExecutablesPath) {
  std::string buffer = "stale";
  EXPECT_TRUE(names_.GetProcessNameByPid(child_.pid(), buffer, 255, true));
  EXPECT_EQ(buffer, child_.program());

  EXPECT_TRUE(names_.GetProcessNameByPid(child_.pid(), buffer, 255, false));
  EXPECT_EQ(buffer, "sleep");
}

TEST_F(ProcessNames, ANameLongerThanTheBufferIsCut) {
  std::string buffer;
  // The size includes room for a terminator, so 5 leaves four characters, such as "/usr".
  EXPECT_TRUE(names_.GetProcessNameByPid(child_.pid(), buffer, 5, true));
  EXPECT_EQ(buffer, child_.program().substr(0, 4));
}

TEST_F(ProcessNames, AnEndedProcessGivesFalseAndAnEmptyBuffer) {
  const pid_t pid = child_.pid();
  child_.End();
  std::string buffer = "stale";
  EXPECT_FALSE(names_.GetProcessNameByPid(pid, buffer, 255, true));
  EXPECT_EQ(buffer, "");
  EXPECT_FALSE(names_.GetProcessNameByPid(0, buffer, 255, true));
  EXPECT_EQ(buffer, "");
}

TEST_F(ProcessNames, WithoutTheFirstRouteTheCommandNameAnswers) {
  // With this route off, even a request for the full path yields the bare command name.
  names_.setUsePsapi(false);
  std::string buffer;
  EXPECT_TRUE(names_.GetProcessNameByPid(child_.pid(), buffer, 255, true));
  EXPECT_EQ(buffer, "sleep");
}

TEST(ProcessNamesUnloaded, LookupsBeforeLoadingSayFailed0) {
  CPSAPIT names;
  std::string buffer;
  EXPECT_FALSE(names.GetProcessNameByPid(static_cast<std::int32_t>(getpid()), buffer, 255, true));
  EXPECT_EQ(buffer, "failed0");
}

}  // namespace
