/*
 * Turns arbitrary bytes into a backup file, reads its information, restores from it and then
 * judges the folders by the names found there. One session and one directory serve every run, so
 * files restored by one input are still present when the next is tried. A refused input is a
 * normal outcome, reported through Restored; Contained turns false only when an unexpected name
 * appears beside the backup or inside the database folder.
 */
#include "backup_fuzz_entry.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"

namespace dbe::testing {
namespace {

constexpr const char* kBackupName = "input.bak";
constexpr const char* kFolderName = "db";

std::string Lower(std::string text) {
  // The parameter is unsigned char because tolower is undefined for negative values, which a plain
  // char of 0x80 or above can give.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The names a restore may leave in the folder: the lock file and the two tables' files, the
// table name in any letter case.
bool IsExpectedName(const std::string& name) {
  if (name == "ledra.lck") return true;
  // "CLIPTABLE.dat" splits into "cliptable" and ".dat" and passes, while "ClipTable.DAT" does not,
  // as the extension keeps its case. Names under four characters yield two empty parts and are
  // refused.
  const std::string lower = Lower(name.substr(0, name.size() >= 4 ? name.size() - 4 : 0));
  const std::string extension = name.size() >= 4 ? name.substr(name.size() - 4) : "";
  return (lower == "cliptable" || lower == "grouptable") &&
         (extension == ".dat" || extension == ".idx" || extension == ".blb");
}

}  // namespace

TBackupFuzzHarness::TBackupFuzzHarness(TDataEngine& engine)
    : engine_(engine), session_(engine.CreateSession()) {
  std::filesystem::create_directory(root_.path() / kFolderName);
  directory_ = std::make_unique<TDataDirectory>(*session_, root_ / kFolderName + "/", "db");
}

TBackupFuzzHarness::~TBackupFuzzHarness() {
  // The directory was built on the session, so it must go first; left to member destruction it
  // would outlive the session freed below.
  directory_.reset();
  engine_.FreeSession(session_);
}

TBackupFuzzResult TBackupFuzzHarness::RunOnce(const std::uint8_t* data, std::size_t size) {
  const std::string backup_path = root_ / kBackupName;
  {
    // The inner scope closes the stream, so the whole file is flushed before the directory reads
    // it.
    std::ofstream out(backup_path, std::ios::binary | std::ios::trunc);
    const TMD5Digest& digest = engine_.SignatureDigest();
    out.write(reinterpret_cast<const char*>(digest.data()), static_cast<std::streamsize>(digest.size()));
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string description;
  double date_time = 0;
  std::vector<std::string> tables;
  // The result is ignored on purpose: a damaged header may be refused here, and the restore is
  // still tried on the same file.
  directory_->GetBackupInfo(backup_path, description, date_time, tables);

  TBackupFuzzResult result;
  result.Restored = directory_->Restore(backup_path, {"ClipTable", "GroupTable"}, false, false);
  for (const auto& entry : std::filesystem::directory_iterator(root_.path())) {
    const std::string name = entry.path().filename().string();
    if (name != kBackupName && name != kFolderName) result.Contained = false;
  }
  for (const auto& entry : std::filesystem::directory_iterator(root_.path() / kFolderName)) {
    if (!IsExpectedName(entry.path().filename().string())) result.Contained = false;
  }
  return result;
}

}  // namespace dbe::testing
