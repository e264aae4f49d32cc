// A SQLite database file that a benchmark compares the engine with: open for the object's
// lifetime; statements that fail raise std::runtime_error with SQLite's message.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

class SqliteDatabase {
 public:
  explicit SqliteDatabase(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
      sqlite3_close(db_);
      throw std::runtime_error("sqlite3_open failed");
    }
  }
  ~SqliteDatabase() { sqlite3_close(db_); }
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
  }
  // The caller finalizes the statement.
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) Fail();
    return statement;
  }
  // Runs the query with one integer parameter once per key; on_row sees each row found.
  template <typename OnRow>
  void QueryEachKey(const char* sql, std::span<const std::int32_t> keys, OnRow&& on_row) {
    sqlite3_stmt* query = Prepare(sql);
    for (std::int32_t key : keys) {
      sqlite3_bind_int(query, 1, key);
      if (sqlite3_step(query) == SQLITE_ROW) on_row(query);
      sqlite3_reset(query);
    }
    sqlite3_finalize(query);
  }
  sqlite3* Handle() const { return db_; }
  [[noreturn]] void Fail() const { throw std::runtime_error(sqlite3_errmsg(db_)); }

 private:
  sqlite3* db_ = nullptr;
};
