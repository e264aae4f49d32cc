/*
 * Checks how PlanLaunch turns LaunchSettings into a SpawnRequest, without starting a process. Real
 * files with and without execute permission are made in a temporary folder, because the plan
 * depends on what is found on disk. The request then says what to run, whether to search PATH,
 * whether to redirect the standard streams and which environment to use.
 */
#include "actions/launch_plan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

void MakeFile(const std::string& path, bool executable) {
  std::ofstream(path) << "x";
  chmod(path.c_str(), executable ? 0755 : 0644);
}

TEST(LaunchPlanTest, ExecutablesRunDirectlyAndDocumentsOpenThroughTheOpener) {
  TempDir dir;
  MakeFile(dir / "tool.EXE", true);
  MakeFile(dir / "notes.txt", false);
  MakeFile(dir / "noext", true);

  std::string quoted_program_and_argument = "\"";  // "<dir>/noext" z
  quoted_program_and_argument.append(dir / "noext").append("\" z");

  struct Case {
    const char* name;
    // The braces in the table fill this in order: program, arguments, environment lines, working
    // folder, redirection.
    actions::LaunchSettings settings;
    std::vector<std::string> argv;
    bool search_path;
    bool redirect;
  };
  // A document loses its arguments and its redirection, even though its row asks for it. A bare
  // name is tried in the working folder first, as noext shows; cat is not there and is left to
  // PATH.
  const Case cases[] = {
      {"executable with arguments", {dir / "tool.EXE", "-a \"b c\"", "", "", true},
       {dir / "tool.EXE", "-a", "b c"}, false, true},
      {"executable without extension", {dir / "noext", "", "", "", true}, {dir / "noext"}, false,
       true},
      {"document", {dir / "notes.txt", "ignored", "", "", true},
       {"xdg-open", dir / "notes.txt"}, true, false},
      {"document relative to the working folder", {"notes.txt", "", "", dir.str(), true},
       {"xdg-open", dir / "notes.txt"}, true, false},
      {"executable relative to the working folder", {"noext", "", "", dir.str(), true},
       {dir / "noext"}, false, true},
      {"bare name is looked up on PATH", {"cat", "-", "", dir.str(), true}, {"cat", "-"}, true,
       true},
      {"no program: the first argument is it", {"", quoted_program_and_argument, "", "", true},
       {dir / "noext", "z"}, false, true},
      {"nothing at all", {"", "", "", "", true}, {}, false, true},
      {"missing path stays a path", {dir / "gone.exe", "", "", "", false}, {dir / "gone.exe"},
       false, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const actions::SpawnRequest request = actions::PlanLaunch(row.settings);
    EXPECT_EQ(request.argv, row.argv);
    EXPECT_EQ(request.search_path, row.search_path);
    EXPECT_EQ(request.redirect_stdio, row.redirect);
  }
}

TEST(LaunchPlanTest, EnvironmentLinesBecomeTheWholeEnvironmentInUtf8) {
  // The byte E9 is é in Windows-1252 and becomes C3 A9 in UTF-8. The final CR LF adds no empty
  // entry.
  actions::LaunchSettings settings{"cat", "", "A=1\r\nB=\xE9\r\n", "", true};
  const actions::SpawnRequest request = actions::PlanLaunch(settings);
  ASSERT_TRUE(request.environment.has_value());
  EXPECT_EQ(*request.environment, (std::vector<std::string>{"A=1", "B=\xC3\xA9"}));
  // Without lines the request holds no environment at all, which is not the same as an empty list.
  settings.environment_lines.clear();
  EXPECT_FALSE(actions::PlanLaunch(settings).environment.has_value());
}

}  // namespace
