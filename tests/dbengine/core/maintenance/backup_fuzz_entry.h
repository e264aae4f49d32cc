// Backup files from outside fed to the backup information and to a restore of the clip and
// group tables into a folder of their own. Shared by the libFuzzer program and the GoogleTest
// suite that runs it briefly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "support/temp_dir.h"

namespace dbe {

class TDataDirectory;
class TDataEngine;
class TDataSession;

namespace testing {

struct TBackupFuzzResult {
  bool Restored = false;  // the restore reported success
  bool Contained = true;  // only the tables' own files and the lock file appeared
};

class TBackupFuzzHarness {
 public:
  // A session of the engine and a directory in a new temporary folder.
  explicit TBackupFuzzHarness(TDataEngine& engine);
  ~TBackupFuzzHarness();
  TBackupFuzzHarness(const TBackupFuzzHarness&) = delete;
  TBackupFuzzHarness& operator=(const TBackupFuzzHarness&) = delete;

  // The engine's signature digest followed by the input is the backup file.
  TBackupFuzzResult RunOnce(const std::uint8_t* data, std::size_t size);

 private:
  testing_support::TempDir root_;  // the backup file and the folder "db"
  TDataEngine& engine_;
  TDataSession* session_;
  std::unique_ptr<TDataDirectory> directory_;
};

}  // namespace testing
}  // namespace dbe
