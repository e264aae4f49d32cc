// Every test program runs in a temporary folder of its own and removes it at the end, so a
// relative path that a test or the code under test writes to (an engine's lock file in the
// current folder, a query's result table in the default private folder) never lands in the
// folder the program was started from.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/temp_dir.h"

namespace testing_support {
namespace {

class CurrentFolderInTemp : public ::testing::Environment {
 public:
  void SetUp() override {
    started_in_ = std::filesystem::current_path();
    folder_ = std::make_unique<TempDir>();
    std::filesystem::current_path(folder_->path());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::current_path(started_in_, ignored);
    folder_.reset();
  }

 private:
  std::filesystem::path started_in_;
  std::unique_ptr<TempDir> folder_;
};

// GoogleTest takes ownership and runs it around all tests.
[[maybe_unused]] const ::testing::Environment* const kCurrentFolderInTemp =
    ::testing::AddGlobalTestEnvironment(new CurrentFolderInTemp);

}  // namespace
}  // namespace testing_support
