// The shared state of one table inside an open database directory: what every cursor of the
// session on that table has in common. This declaration carries what the buffered files ask of
// their table: its names for messages, whether it takes part in a transaction, whether any of
// its files has been written since it was opened, and the password of an encrypted table.
// Used from one thread at a time, as its directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/engine/data_password.h"
#include "dbengine/core/files/table_file_owner.h"

namespace dbe {

class TDataDirectory;

class TDataTable final : public TTableFileOwner {
 public:
  // name: at most 60 characters are kept.
  TDataTable(TDataDirectory& directory, const std::string& name);
  TDataTable(const TDataTable&) = delete;
  TDataTable& operator=(const TDataTable&) = delete;

  static constexpr std::size_t kMaxNameLength = 60;

  TDataDirectory& Directory() const { return *directory_; }
  const std::string& Name() const { return name_; }
  std::string GetTableName() const override;
  std::string GetDatabaseName() const override;
  // The directory's session's settings.
  bool ForceBufferFlush() const override;
  bool StrictChangeDetection() const override;

  std::string DisplayName;  // empty: Name
  TDataPassword Password{nullptr};  // the password in force for an encrypted table

  // Puts into force the first session password whose cipher opens the 16-byte check value of
  // an encrypted table's data header. While none does, the session's password callback is asked
  // and the search repeated; when the callback declines, raises 10498.
  void AcquirePassword(const TMD5Digest& check_value) override;

  // The engine's block cipher with Password's context, in place; lengths are multiples of 8.
  // Raise 10498 while no password is in force.
  void Encrypt(std::span<std::uint8_t> buffer) override;
  void Decrypt(std::span<std::uint8_t> buffer) override;

 private:
  TDataDirectory* directory_;
  std::string name_;
};

}  // namespace dbe
