// The database-bound dataset: the common base of the table and query components. It names its
// database and session and holds the database while any of its uses (connection flags) runs:
// the first use opens the database through the session and registers the dataset as its
// client, the last one hands it back.
#pragma once

#include <cstdint>
#include <string>

#include "dbengine/components/engine_data_set.h"

namespace dbc {

class TLEDRADatabase;

class TLEDRADBDataSet : public TLEDRADataSet {
 public:
  // Uses of the database.
  static constexpr int kFlagCursor = 0;
  static constexpr int kFlagTableOperation = 3;
  static constexpr int kFlagFieldDefs = 4;
  static constexpr int kFlagIndexDefs = 5;

  using TLEDRADataSet::TLEDRADataSet;
  ~TLEDRADBDataSet() override;

  const std::string& DatabaseName() const { return database_name_; }
  // Refused while open ("Cannot perform this operation on an open dataset") or while the
  // database is held ("Cannot perform this operation on an open database").
  void SetDatabaseName(const std::string& name);
  const std::string& SessionName() const { return session_name_; }
  void SetSessionName(const std::string& name);
  // The database while a use runs, else nullptr.
  TLEDRADatabase* Database() const { return database_; }

  // Whether the flag was set before. Setting the first flag connects the database; clearing
  // the last hands it back. A failed connect leaves the flags as they were.
  bool SetConnectionFlag(int flag, bool on);
  void Disconnect() { Close(); }

 protected:
  void OpenCursor() override;
  void CloseCursor() override;

 private:
  std::string database_name_;
  std::string session_name_;
  std::uint16_t connection_flags_ = 0;
  TLEDRADatabase* database_ = nullptr;
};

}  // namespace dbc
