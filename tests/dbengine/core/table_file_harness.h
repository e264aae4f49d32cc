// A fixture for the table files on disk: an engine, a session, a database directory on a
// temporary folder and a table state, with the local clock held at noon of 2026-12-12 so that
// header writes stamp a known last update. Helpers read, write and cut the files' bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_password.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"
#include "platform/os/clock.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace dbe::table_fixtures {

using Bytes = std::vector<std::uint8_t>;

class NoonClock final : public os::ClockSource {
 public:
  NoonClock() {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 12;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    now_ = std::chrono::system_clock::from_time_t(std::mktime(&local));
  }
  std::chrono::system_clock::time_point Now() const override { return now_; }
  std::uint32_t TickCountMs() const override { return 0; }

 private:
  std::chrono::system_clock::time_point now_;
};

class TableFileHarness : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& extension) const { return temp_ / ("Clips" + extension); }

  static Bytes DiskBytes(const std::string& path) {
    const std::string bytes = testing_support::ReadFileBytes(path);
    return Bytes(bytes.begin(), bytes.end());
  }
  static void WriteDisk(const std::string& path, const Bytes& bytes) {
    testing_support::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
  }
  static std::int64_t DiskSize(const std::string& path) {
    return static_cast<std::int64_t>(std::filesystem::file_size(path));
  }

  // The engine error an action raises: code 0 when it raises none.
  template <typename Action>
  static ELEDRAEngineError ErrorOf(Action&& action) {
    try {
      action();
    } catch (const ELEDRAEngineError& error) {
      return error;
    }
    return ELEDRAEngineError(0);
  }
  template <typename Action>
  static TErrorCode CodeOf(Action&& action) {
    return ErrorOf(action).ErrorCode();
  }

  // The check value a table stores for the password: its digest under its own cipher.
  TMD5Digest PasswordCheck(const TDataPassword& password) {
    TMD5Digest check = password.Digest();
    engine_.EncryptBuffer(*password.Context(), check);
    return check;
  }

  testing_support::TempDir temp_;
  NoonClock noon_;
  os::ScopedClockOverride clock_override_{noon_};
  TEngineInstance instance_;
  TDataEngine& engine_ = instance_.DataEngine();
  TDataSession& session_ = *engine_.CreateSession();
  TDataDirectory directory_{session_, temp_.str() + "/", ""};
  TDataTable table_{directory_, "Clips"};
};

}  // namespace dbe::table_fixtures
