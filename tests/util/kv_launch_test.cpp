/*
 * Verifies how command templates, command lines, documents and addresses are turned into started
 * programs. The fixture places recording programs where the helpers will find them, one under a
 * path with blanks and one as the desktop's opener. A test launches something, then waits for the
 * recorded arguments and compares them one by one, which reveals any wrong splitting or quoting.
 * Refusals are checked by the opener not having been started. The scheme rules behind those
 * refusals have their own table at the end.
 */
#include "util/kv_launch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "support/argv_recorder.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

using Argv = std::vector<std::string>;
using testing_support::ArgvRecorder;

// A recording program in a folder whose name holds a blank, and a recording opener first on
// PATH in place of the desktop's.
class KvLaunch : public ::testing::Test {
 protected:
  void SetUp() override { environment_.Set("PATH", bin_ + ":/usr/bin:/bin"); }

  // Returns the path it was given, so that a folder can be made inside a member's initializer.
  static std::string MakeFolder(const std::string& path) {
    os::CreateDirectory(path);
    return path;
  }

  testing_support::TempDir dir_;
  testing_support::ScopedEnvironment environment_;
  // The order of these members matters: each initializer uses the ones above it, and the recorders
  // need their folders to exist.
  std::string tools_ = MakeFolder(dir_ / "my tools");
  std::string bin_ = MakeFolder(dir_ / "bin");
  ArgvRecorder program_{tools_ + "/show args"};
  ArgvRecorder opener_{bin_ + "/xdg-open"};
};

TEST_F(KvLaunch, TheArgumentStaysInsideItsOneArgumentOfTheTemplate) {
  const std::string outside = "-rf \"quoted\" a b; rm -x";
  const std::string templ =
      program_.program() + " --first \"--title=$$1 (clip)\" $$1 tail's $$1$$1";
  // The marker is filled in without splitting the result again, so blanks, quotes and the
  // semicolon in the text cannot form new arguments. A double marker repeats the text within one
  // argument, and the apostrophe in "tail's" does not act as a quote.
  EXPECT_TRUE(Kvb_LaunchCommand(templ, outside));
  EXPECT_EQ(program_.WaitForArguments(),
            (Argv{"--first", "--title=" + outside + " (clip)", outside, "tail's",
                  outside + outside}));
  EXPECT_FALSE(opener_.WasStarted());
}

TEST_F(KvLaunch, AQuotedProgramPathAndAnArgumentOfItsOwn) {
  Kvb_LaunchCommand("\"" + program_.program() + "\" $$1", "--help");
  EXPECT_EQ(program_.WaitForArguments(), Argv{"--help"});
}

TEST_F(KvLaunch, ArgumentTextWithoutMarker) {
  struct Case {
    const char* name;
    std::string arguments;
    Argv argv;
  };
  // With no marker, the text is passed on as a single argument unless it starts with a quote. Then
  // it is split, so "a b" -c gives two arguments. Empty text adds none.
  const Case cases[] = {
      {"blank: one argument, no quotes added", "two words", {"two words"}},
      {"leading quote: taken apart", "\"a b\" -c", {"a b", "-c"}},
      {"single character", "x", {"x"}},
      {"no blank", "--flag", {"--flag"}},
      {"empty", "", {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Each row has its own recorder, so a record from an earlier row cannot satisfy a later one.
    ArgvRecorder program(dir_ / (std::string("case ") + row.name));
    EXPECT_TRUE(Kvb_LaunchCommand(program.program(), row.arguments));
    EXPECT_EQ(program.WaitForArguments(), row.argv);
    // The empty row expects no arguments, so this check states outright that the program ran.
    EXPECT_TRUE(program.WasStarted());
  }
}

TEST_F(KvLaunch, OpenCommandLineFindsAProgramPathWithBlanks) {
  Kvb_OpenCommandLine(program_.program() + " -v \"a b\" c");
  EXPECT_EQ(program_.WaitForArguments(), (Argv{"-v", "a b", "c"}));
}

TEST_F(KvLaunch, AProgramNameIsLookedUpOnPath) {
  ArgvRecorder on_path(bin_ + "/qvn-tool");
  Kvb_OpenCommandLine("qvn-tool \"x y\"");
  EXPECT_EQ(on_path.WaitForArguments(), Argv{"x y"});
}

TEST_F(KvLaunch, AddressesWithAnAcceptedSchemeGoToTheOpener) {
  Kvb_LaunchCommand("https://example.org/find?q=$$1", "a b");
  // The inserted blank stays as it is, without percent-encoding, and the address remains one
  // argument.
  EXPECT_EQ(opener_.WaitForArguments(), Argv{"https://example.org/find?q=a b"});
}

TEST_F(KvLaunch, OtherSchemesAreNotOpened) {
  for (const std::string address : {"javascript:alert(1)", "smb://host/share", "ftp://x/y"}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(Kvb_ShellOpen(address));
    Kvb_OpenCommandLine(address);
    // Here the template is only the marker, so the address appears by substitution alone and must
    // be refused all the same.
    Kvb_LaunchCommand("$$1", address);
  }
  // A refused address is refused before anything starts.
  EXPECT_FALSE(opener_.WasStarted());
}

TEST_F(KvLaunch, ADocumentOpensByItsAbsolutePath) {
  const std::string previous = os::CurrentDirectory();
  std::ofstream(dir_ / "-n.txt") << "text";
  ASSERT_TRUE(os::SetCurrentDirectory(dir_.str()));
  // Passed on as written, the leading hyphen would make the name look like an option to the
  // opener. The absolute path starts with a slash and avoids that.
  const bool opened = Kvb_ShellOpen("-n.txt");
  ASSERT_TRUE(os::SetCurrentDirectory(previous));
  EXPECT_TRUE(opened);
  EXPECT_EQ(opener_.WaitForArguments(), Argv{os::FromNativePath(dir_.str()) + "/-n.txt"});
}

TEST_F(KvLaunch, NothingStartsForAMissingFile) {
  EXPECT_FALSE(Kvb_ShellOpen(dir_ / "no such file.txt"));
  EXPECT_FALSE(Kvb_ShellOpen(""));
  EXPECT_FALSE(opener_.WasStarted());
}

TEST(KvLaunchAddress, Schemes) {
  struct Case {
    const char* text;
    const char* scheme;
    bool openable;
  };
  // A scheme starts with a letter, so "1abc:x" has none, and neither has a drive letter or a path
  // with a later colon. The scheme keeps its spelling, yet "HTTP" is accepted like lower case.
  // Having a scheme is not enough: "ftp" is recognised but not openable.
  const Case cases[] = {
      {"https://x", "https", true},   {"HTTP://x", "HTTP", true},
      {"mailto:a@b.c", "mailto", true}, {"file:///tmp/x", "file", true},
      {"ftp://x", "ftp", false},      {"javascript:x", "javascript", false},
      {"C:\\dir", "", false},         {"/tmp/a:b", "", false},
      {"1abc:x", "", false},          {"plain text", "", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(util::AddressScheme(row.text), row.scheme);
    EXPECT_EQ(util::IsOpenableAddress(row.text), row.openable);
  }
}

}  // namespace
