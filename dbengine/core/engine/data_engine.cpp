// Construction, settings, start-up and shut-down of TDataEngine.
#include "dbengine/core/engine/data_engine.h"

#include <array>
#include <chrono>
#include <mutex>

#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/files/os_queries.h"

namespace dbe {
namespace {

constexpr std::int64_t kWindows95Version = 40000;  // 4.0 in ten-thousandths

}  // namespace

TDataEngine::TDataEngine() { SetSignature(std::string(kDefaultEngineSignature)); }

TDataEngine::~TDataEngine() { Shutdown(); }

// The digest is computed from the member because text has been moved from. Changing the signature
// only here keeps the two in step.
void TDataEngine::SetSignature(std::string text) {
  signature_ = std::move(text);
  signature_digest_ = MD5DigestString(signature_);
}

void TDataEngine::Startup(const std::string& lock_file_name) {
  locales_.LoadLocales();
  {
    // The generator is shared with Random, so seeding takes the same lock, held for this block
    // only.
    std::lock_guard lock(random_lock_);
    random_.seed(static_cast<std::minstd_rand::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
  }
  // The version alone is not enough, since Windows NT 4.0 also reports 4.0.
  IsWindows95 = GetOSVersionNumber() == kWindows95Version && GetOSPlatform() == kWindows9xPlatform;
  LockFileName = lock_file_name;
  // LargeFileSupport is read only here, so a later change has no effect until the next Startup. In
  // both branches the lock top lies above the largest table file: 4,294,967,295 against
  // 4,000,000,000 in the smaller case.
  if (LargeFileSupport) {
    MaxTableFileSize = 128'000'000'000;
    MaxRecords = 1'000'000'000;
    LockFileLockTop = 0x7FFFFFFFFFFFFFFF;
  } else {
    MaxTableFileSize = 4'000'000'000;
    MaxRecords = 200'000'000;
    LockFileLockTop = 0xFFFFFFFF;
  }
  MaxRecords64 = MaxRecords;
  DataFileLockTop = LockFileLockTop;
  MaxSemaphores = 1024;
  LoadFunctionList();
  Active = true;
}

void TDataEngine::Shutdown() {
  // Sessions go first, while the file objects their tables use still exist.
  FreeAllSessions();
  ClearFunctionList();
  FreeDiskFiles();
  // The in-memory database is lost.
  FreeMemoryFiles();
  locales_.FreeLocales();
  Active = false;
}

void TDataEngine::Lock() { EnterSection(engine_lock_); }

void TDataEngine::Unlock() { LeaveSection(engine_lock_); }

bool TDataEngine::IsValidTableVersion(std::uint8_t version) { return version <= 6; }

std::string TDataEngine::GetTableVersionName(std::uint8_t version) {
  static constexpr std::array<std::string_view, 7> kNames = {"1.00", "1.02", "1.04", "1.08",
                                                             "2.00", "3.00", "4.00"};
  // Code 5 gives "3.00" and code 7 an empty string. A new version needs an entry here and a higher
  // bound in IsValidTableVersion.
  return version < kNames.size() ? std::string(kNames[version]) : std::string();
}

std::int32_t TDataEngine::Random(std::int32_t range) {
  if (range < 1) return 0;
  std::lock_guard lock(random_lock_);
  // Both bounds are inclusive: a range of 6 draws 0 to 5.
  return std::uniform_int_distribution<std::int32_t>(0, range - 1)(random_);
}

}  // namespace dbe
