// The database-bound dataset: the common base of the table and query components. It names its
// database and session and holds the database while any of its uses (connection flags) runs:
// the first use opens the database through the session and registers the dataset as its
// client, the last one hands it back. It answers a provider's transactions, statements and
// record updates on that database.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dbengine/components/engine_data_set.h"

namespace dbc {

class TLEDRADatabase;
class TLEDRADataSetUpdateObject;

class TLEDRADBDataSet : public TLEDRADataSet {
 public:
  // Uses of the database.
  static constexpr int kFlagCursor = 0;
  static constexpr int kFlagPrepared = 1;
  static constexpr int kFlagTableOperation = 3;
  static constexpr int kFlagFieldDefs = 4;
  static constexpr int kFlagIndexDefs = 5;
  static constexpr int kFlagProvider = 6;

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
  virtual bool SetConnectionFlag(int flag, bool on);
  virtual void Disconnect() { Close(); }

  // Not owned. The object's dataset always points back here; an object taken from another
  // dataset leaves that one without.
  TLEDRADataSetUpdateObject* UpdateObject() const { return update_object_; }
  void SetUpdateObject(TLEDRADataSetUpdateObject* update_object);

  // --- Provider support ----------------------------------------------------------------------
  // A transaction over all tables of the database, held as a use until PSEndTransaction.
  void PSStartTransaction() override;
  // Commits (with a flush) or rolls back: "Database '%s' has no active transaction".
  void PSEndTransaction(bool commit) override;
  // The session's named database of DatabaseName is in a transaction.
  bool PSInTransaction() override;
  bool PSIsSQLBased() override { return false; }
  std::string PSGetQuoteChar() override { return "\""; }
  // Runs the statement on the database; result_set, when given, receives the query that ran
  // it (open when the statement was a SELECT).
  int PSExecuteStatement(const std::string& sql, const classlib::TParams& params,
                         std::unique_ptr<classlib::TDataSet>* result_set) override;
  // OnUpdateRecord first; else the SQL update object's statement for the kind, its parameters
  // from delta: "Record not found or changed by another user" when it changed no row.
  bool PSUpdateRecord(classlib::TUpdateKind kind, classlib::TDataSet& delta) override;

 protected:
  void OpenCursor() override;
  void CloseCursor() override;
  void Notification(classlib::TComponent* component, classlib::TOperation operation) override;
  // A name change drops what a descendant prepared on the old database.
  virtual void ReleasePrepared() {}
  std::uint16_t ConnectionFlags() const { return connection_flags_; }

 private:
  // A designed database of DatabaseName still in the default session moves into the session
  // it names before the named session looks for it.
  void PrepareSessionBinding();

  std::string database_name_;
  std::string session_name_;
  std::uint16_t connection_flags_ = 0;
  TLEDRADatabase* database_ = nullptr;
  TLEDRADataSetUpdateObject* update_object_ = nullptr;
};

}  // namespace dbc
