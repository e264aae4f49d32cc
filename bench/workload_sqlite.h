// SQLite's side of the clip workload: the same columns and indexes, in WAL mode with
// synchronous=FULL (each commit reaches the disk); with split_blobs the binary BLOB lives in a
// table of its own, as a careful SQLite user would store it.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "phase_span.h"
#include "sqlite_database.h"
#include "workload_rows.h"

namespace workload_sqlite {

namespace wr = workload_rows;

// One open database and the layout chosen for it. Append creates the tables and fills them, so it
// has to run once, on a new file, before Lookup, Scan or Count; split_ must stay as it was then,
// because SelectRows uses it to decide where the BLOB is found.
class Side {
 public:
  Side(const std::string& folder, bool split_blobs)
      : db_(folder + "/clips.db"), split_(split_blobs) {
    db_.Exec("PRAGMA journal_mode=WAL");
    db_.Exec("PRAGMA synchronous=FULL");
  }

  // Builds the schema and the INSERT text together, then writes shape.rows rows in transactions of
  // 100. The result counts the bytes of memos and BLOBs only, leaving out titles and extra fields.
  std::int64_t Append(const wr::Shape& shape) {
    std::string columns = "idx INTEGER PRIMARY KEY AUTOINCREMENT, parent_id INTEGER, title TEXT, "
                          "created INTEGER, clip_text TEXT";
    // columns, names and places grow in step: each name added needs one more "?", and the binding
    // loop below must follow the same order.
    if (!split_) columns += ", clip_data BLOB";
    std::string names = "parent_id, title, created, clip_text";
    std::string places = "?, ?, ?, ?";
    if (!split_) {
      names += ", clip_data";
      places += ", ?";
    }
    for (std::int32_t i = 0; i < wr::kExtraFields; ++i) {
      // Indexed by the numeric value of the extra type, so the order here has to follow the
      // enumerators. SQLite has no boolean column type; booleans are bound as 0 or 1.
      static constexpr const char* kTypes[] = {"INTEGER", "TEXT", "INTEGER", "REAL"};
      const std::string name = "extra" + std::to_string(i + 1);
      columns += ", " + name + " " + kTypes[static_cast<int>(wr::ExtraTypeOf(i))];
      names += ", " + name;
      places += ", ?";
    }
    db_.Exec(("CREATE TABLE clips (" + columns + ")").c_str());
    db_.Exec("CREATE INDEX by_parent ON clips (parent_id)");
    db_.Exec("CREATE INDEX by_created ON clips (created)");
    if (split_) db_.Exec("CREATE TABLE clip_data (idx INTEGER PRIMARY KEY, data BLOB)");
    sqlite3_stmt* insert =
        db_.Prepare(("INSERT INTO clips (" + names + ") VALUES (" + places + ")").c_str());
    // Stays null in the single-table layout, which is why the cleanup after the loop tests it.
    sqlite3_stmt* insert_data =
        split_ ? db_.Prepare("INSERT INTO clip_data (idx, data) VALUES (?, ?)") : nullptr;
    std::vector<std::uint8_t> blob;
    std::int64_t bytes = 0;
    for (std::int32_t row = 1; row <= shape.rows; ++row) {
      // With 250 rows, BEGIN runs at rows 1, 101 and 201 and COMMIT at 100, 200 and 250. Zero rows
      // open no transaction.
      if (row % 100 == 1) db_.Exec("BEGIN");
      const std::string title = wr::Title(row);
      const std::string memo = wr::Memo(row, shape.memo_bytes);
      wr::Blob(row, shape.blob_bytes, blob);
      // SQLite numbers parameters from 1. After the fixed columns the extras start at 6, or at 5
      // when the BLOB has its own table.
      int at = 1;
      sqlite3_bind_int(insert, at++, row % wr::kGroups);
      // SQLITE_STATIC makes SQLite keep the pointer without copying, so title, memo and blob must
      // stay alive and unchanged until Step has run.
      sqlite3_bind_text(insert, at++, title.data(), static_cast<int>(title.size()), SQLITE_STATIC);
      sqlite3_bind_int64(insert, at++, wr::CreatedMs(row));
      sqlite3_bind_text(insert, at++, memo.data(), static_cast<int>(memo.size()), SQLITE_STATIC);
      if (!split_) {
        sqlite3_bind_blob(insert, at++, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
      }
      std::vector<std::string> texts;
      // The bound pointers lead into these strings. Without the reserve a growing vector would
      // move them, and a short string keeps its characters inside the object, so earlier pointers
      // would dangle.
      texts.reserve(wr::kExtraFields);
      for (std::int32_t i = 0; i < wr::kExtraFields; ++i, ++at) {
        switch (wr::ExtraTypeOf(i)) {
          case wr::ExtraType::kInteger:
            sqlite3_bind_int(insert, at, wr::ExtraInteger(row, i));
            break;
          case wr::ExtraType::kText:
            texts.push_back(wr::ExtraText(row, i));
            sqlite3_bind_text(insert, at, texts.back().c_str(), -1, SQLITE_STATIC);
            break;
          case wr::ExtraType::kBoolean:
            sqlite3_bind_int(insert, at, wr::ExtraBoolean(row, i) ? 1 : 0);
            break;
          case wr::ExtraType::kFloat:
            sqlite3_bind_double(insert, at, wr::ExtraFloat(row, i));
            break;
        }
      }
      Step(insert, SQLITE_DONE);
      if (split_) {
        // idx is an INTEGER PRIMARY KEY and so is the rowid. It is read right after the insert
        // into clips, before another insert can replace it, and ties the BLOB to its clip.
        sqlite3_bind_int64(insert_data, 1, sqlite3_last_insert_rowid(db_.Handle()));
        sqlite3_bind_blob(insert_data, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
        Step(insert_data, SQLITE_DONE);
      }
      bytes += static_cast<std::int64_t>(memo.size() + blob.size());
      if (row % 100 == 0 || row == shape.rows) db_.Exec("COMMIT");
    }
    sqlite3_finalize(insert);
    if (insert_data != nullptr) sqlite3_finalize(insert_data);
    return bytes;
  }

  // Title, and memo or BLOB (from its own table when split), of the clips c the clause picks.
  std::string SelectRows(bool memo, const char* clause) const {
    // All three forms put the title in column 0 and the payload in column 1, as RowBytes expects.
    // The LEFT JOIN keeps a clip that has no row in clip_data, and reading memos needs no join
    // even when split.
    const char* columns = memo     ? "SELECT c.title, c.clip_text FROM clips c "
                          : split_ ? "SELECT c.title, d.data FROM clips c "
                                     "LEFT JOIN clip_data d ON d.idx = c.idx "
                                   : "SELECT c.title, c.clip_data FROM clips c ";
    return std::string(columns) + clause;
  }

  // The rows of the keys: title, and memo or BLOB (from its own table when split).
  std::int64_t Lookup(const std::vector<std::int32_t>& keys, wr::Reading reading,
                      std::int32_t& found, bench::PhaseSpan& span) {
    const bool memo = reading == wr::Reading::kMemo;
    // Prepared before the span and finalized after it, so the function given to the span only
    // binds, steps, reads and resets.
    sqlite3_stmt* query = db_.Prepare(SelectRows(memo, "WHERE c.idx = ?").c_str());
    std::int64_t bytes = 0;
    found = 0;
    span.Run([&] {
      for (std::int32_t key : keys) {
        sqlite3_bind_int(query, 1, key);
        // A key without a row adds nothing, and a key given twice is counted twice.
        if (sqlite3_step(query) == SQLITE_ROW) {
          ++found;
          bytes += RowBytes(query, memo);
        }
        // A statement that has been stepped refuses new bindings until it is reset, so the next
        // key depends on this.
        sqlite3_reset(query);
      }
    });
    sqlite3_finalize(query);
    return bytes;
  }

  // Every row in creation order: title, and memo or BLOB.
  std::int64_t Scan(wr::Reading reading, std::int32_t& rows, bench::PhaseSpan& span) {
    const bool memo = reading == wr::Reading::kMemo;
    sqlite3_stmt* scan = db_.Prepare(SelectRows(memo, "ORDER BY c.created").c_str());
    std::int64_t bytes = 0;
    rows = 0;
    span.Run([&] {
      while (sqlite3_step(scan) == SQLITE_ROW) {
        ++rows;
        bytes += RowBytes(scan, memo);
      }
    });
    sqlite3_finalize(scan);
    return bytes;
  }

  // The leading % rules out an index search, so this condition reads the rows themselves. The
  // marker is pasted between single quotes and must not contain one.
  static std::string LikeCondition() {
    const std::string pattern = std::string("'%") + wr::kMarker + "%'";
    return "title LIKE " + pattern + " OR clip_text LIKE " + pattern;
  }
  static std::string GroupCondition() { return "parent_id = " + std::to_string(wr::kShownGroup); }

  // The rows of clips that the condition selects.
  std::int32_t Count(const std::string& condition) {
    sqlite3_stmt* count = db_.Prepare(("SELECT count(*) FROM clips WHERE " + condition).c_str());
    // count(*) gives one row even when nothing matches, so any other result is an error and not a
    // count of zero.
    if (sqlite3_step(count) != SQLITE_ROW) db_.Fail();
    const std::int32_t shown = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    return shown;
  }

 private:
  // The title's bytes and the memo's or the BLOB's, each fetched as its type.
  static std::int64_t RowBytes(sqlite3_stmt* row, bool memo) {
    // Fetching the values first makes SQLite load them and settle their form before
    // sqlite3_column_bytes is asked for the length. A NULL counts as 0 bytes.
    sqlite3_column_text(row, 0);
    if (memo) {
      sqlite3_column_text(row, 1);
    } else {
      sqlite3_column_blob(row, 1);
    }
    return sqlite3_column_bytes(row, 0) + sqlite3_column_bytes(row, 1);
  }
  void Step(sqlite3_stmt* statement, int expected) {
    if (sqlite3_step(statement) != expected) db_.Fail();
    // The reset makes the statement ready for its next row. It keeps the old bindings, so the
    // caller has to bind each parameter again.
    sqlite3_reset(statement);
  }

  SqliteDatabase db_;
  bool split_;
};

}  // namespace workload_sqlite
