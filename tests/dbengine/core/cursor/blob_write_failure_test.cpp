// A post of a row with a BLOB value that fails part-way (any one write of the data, index or
// BLOB file refused) leaves the table as before the post: the same rows and values, files that
// verify clean, and on disk the same bytes. Then, as the dataset does after the error, the row
// is either cancelled and made again or posted again as it stands; either way the post, once
// there is room, stands whole and verifies clean. Every write of the post is refused in turn.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"
#include "shared_read_table.h"
#include "support/file_bytes.h"

namespace dbe {
namespace blob_write_failure_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using shared_read::TRow;

constexpr std::int32_t kStoredRows = 6;
constexpr std::int32_t kNewId = 100;
constexpr std::int32_t kChangedId = 3;
constexpr const char* kExtensions[] = {".dat", ".idx", ".blb"};
// Every file of the engine starts with a 512-byte header whose change counter and time of the
// last update move with every header write.
constexpr std::size_t kHeaderBytes = 512;

TRow StoredRow(std::int32_t id) {
  return {id % 4, "note " + std::to_string(id),
          shared_read::Body(static_cast<std::size_t>(700 * id), static_cast<std::uint8_t>(id))};
}

// Counts the writes to the table's files and refuses the fail_at-th; fail_at 0 refuses none.
struct TWriteFault {
  int fail_at = 0;
  int writes = 0;
  int refused = 0;
};

bool CountOrRefuse(void* user_data, const std::string& file_name) {
  auto& fault = *static_cast<TWriteFault*>(user_data);
  if (!fs::path(file_name).filename().string().starts_with(shared_read::kTableName)) return false;
  ++fault.writes;
  const bool refuse = fault.writes == fault.fail_at;
  if (refuse) ++fault.refused;
  return refuse;
}

struct TPost {
  const char* name;
  bool append;  // else the row kChangedId changes
  TRow row;
};

class BlobWriteFailureTest : public DiskDirectoryTest {
 protected:
  BlobWriteFailureTest() {
    fs::create_directories(Folder("pristine"));
    TDataDirectory directory(session_, Folder("pristine") + "/", "pristine");
    shared_read::CreateTable(directory);
    TDataCursor cursor(directory);
    cursor.Open(shared_read::kTableName, false);
    for (std::int32_t id = 1; id <= kStoredRows; ++id) {
      shared_read::Append(cursor, id, StoredRow(id));
    }
  }
  ~BlobWriteFailureTest() override { engine_.SetWriteFaultHook(nullptr, nullptr); }

  std::string Folder(const std::string& name) const { return dir_ / name; }
  std::unique_ptr<TDataDirectory> Copy(const std::string& name) {
    fs::remove_all(Folder(name));
    fs::copy(Folder("pristine"), Folder(name));
    return std::make_unique<TDataDirectory>(session_, Folder(name) + "/", name);
  }

  // Every row by id, as the cursor reads it.
  static std::map<std::int32_t, std::string> Rows(TDataCursor& cursor) {
    std::map<std::int32_t, std::string> rows;
    for (std::int32_t id = 1; id <= kNewId; ++id) {
      const std::string row = shared_read::Describe(cursor, id);
      if (row != "none") rows[id] = row;
    }
    EXPECT_EQ(static_cast<std::size_t>(cursor.GetTableRecordCount()), rows.size());
    return rows;
  }
  static std::map<std::int32_t, std::string> Rows(std::map<std::int32_t, TRow> rows) {
    std::map<std::int32_t, std::string> described;
    for (const auto& [id, row] : rows) described[id] = shared_read::Describe(row);
    return described;
  }

  // The record of the post, its BLOB buffer open, as the dataset holds it while editing.
  static Bytes Record(TDataCursor& cursor, const TPost& post) {
    return post.append ? shared_read::NewRecord(cursor, kNewId, post.row)
                       : shared_read::ChangedRecord(cursor, kChangedId, post.row);
  }
  static TErrorCode Write(TDataCursor& cursor, const TPost& post, Bytes& record) {
    return CodeOf([&] {
      if (post.append) {
        cursor.AppendRecord(record, true, true, false, false, false);
      } else {
        cursor.ModifyRecord(record, true, true, false);
      }
    });
  }
  // The dataset's cancel of a row whose post failed.
  static void Cancel(TDataCursor& cursor, const TPost& post, Bytes& record) {
    if (!post.append) cursor.CancelRecord();
    cursor.FreeRecordBlobs(record);
  }

  std::map<std::string, std::string> FilesAfterHeader(const std::string& folder) const {
    std::map<std::string, std::string> files;
    for (const char* extension : kExtensions) {
      const std::string bytes = testing_support::ReadFileBytes(
          Folder(folder) + "/" + shared_read::kTableName + extension);
      files[extension] = bytes.substr(std::min(bytes.size(), kHeaderBytes));
    }
    return files;
  }

  // Verifies a copy of the table's files as they are on disk now (the table stays open in its
  // own folder); the lines the verification reported, empty when clean, and its rows.
  std::vector<std::string> VerifyCopy(const std::string& folder,
                                      std::map<std::int32_t, std::string>& rows) {
    const std::string check = folder + "_check";
    fs::remove_all(Folder(check));
    fs::create_directories(Folder(check));
    for (const char* extension : kExtensions) {
      const std::string name = std::string(shared_read::kTableName) + extension;
      fs::copy_file(Folder(folder) + "/" + name, Folder(check) + "/" + name);
    }
    TDataDirectory directory(session_, Folder(check) + "/", check);
    std::vector<std::string> lines;
    bool clean = false;
    {
      TDataCursor verifier(directory);
      verifier.SetTableName(shared_read::kTableName);
      verifier.Exclusive = true;
      verifier.SetLogCallback(&lines, [](void* data, const std::string& line) {
        static_cast<std::vector<std::string>*>(data)->push_back(line);
      });
      clean = verifier.RepairTable(true, false, false, true, false, false);
    }
    // The first and last lines say when the verification started and ended.
    if (lines.size() >= 2) lines = std::vector<std::string>(lines.begin() + 1, lines.end() - 1);
    if (!clean && lines.empty()) lines.push_back("verification failed");
    TDataCursor reader(directory);
    reader.Open(shared_read::kTableName, false);
    rows = Rows(reader);
    return lines;
  }

  static std::vector<TPost> Posts() {
    TRow grown = StoredRow(kChangedId);
    grown.Note = "grown";
    grown.Body = shared_read::Body(9000, 77);
    TRow shrunk = grown;
    shrunk.Note = "shrunk";
    shrunk.Body = shared_read::Body(100, 78);
    TRow emptied = grown;
    emptied.Note = "emptied";
    emptied.Body.clear();
    return {
        {"append with a BLOB of several blocks", true,
         {7, "new", shared_read::Body(5000, 99)}},
        {"modify, the BLOB grown", false, grown},
        {"modify, the BLOB shrunk", false, shrunk},
        {"modify, the BLOB emptied", false, emptied},
    };
  }
};

TEST_F(BlobWriteFailureTest, APostFailingAtAnyWriteLeavesTheTableAsBeforeAndARetryStands) {
  std::map<std::int32_t, TRow> stored;
  for (std::int32_t id = 1; id <= kStoredRows; ++id) stored[id] = StoredRow(id);
  for (const TPost& post : Posts()) {
    std::map<std::int32_t, TRow> changed = stored;
    changed[post.append ? kNewId : kChangedId] = post.row;
    // The writes of a post that succeeds.
    int writes = 0;
    {
      const std::unique_ptr<TDataDirectory> directory = Copy("count");
      TDataCursor cursor(*directory);
      cursor.Open(shared_read::kTableName, false);
      TWriteFault counter;
      engine_.SetWriteFaultHook(&counter, CountOrRefuse);
      Bytes record = Record(cursor, post);
      ASSERT_EQ(Write(cursor, post, record), 0) << post.name;
      engine_.SetWriteFaultHook(nullptr, nullptr);
      writes = counter.writes;
      EXPECT_EQ(Rows(cursor), Rows(changed)) << post.name;
    }
    ASSERT_GE(writes, 3) << post.name;
    // After a failed post the dataset either cancels the row (the user or the next capture
    // moves on) or posts the same record again (the row stays in insert or edit).
    for (const bool cancelled : {true, false}) {
      for (int fail_at = 1; fail_at <= writes; ++fail_at) {
        SCOPED_TRACE(std::string(post.name) + ", write " + std::to_string(fail_at) + " of " +
                     std::to_string(writes) + " refused" +
                     (cancelled ? ", then cancelled and made again" : ", then posted again"));
        const std::unique_ptr<TDataDirectory> directory = Copy("case");
        const std::map<std::string, std::string> files_before = FilesAfterHeader("case");
        TDataCursor cursor(*directory);
        cursor.Open(shared_read::kTableName, false);
        ASSERT_EQ(Rows(cursor), Rows(stored));

        Bytes record = Record(cursor, post);
        TWriteFault fault{fail_at};
        engine_.SetWriteFaultHook(&fault, CountOrRefuse);
        const TErrorCode code = Write(cursor, post, record);
        engine_.SetWriteFaultHook(nullptr, nullptr);
        EXPECT_EQ(code, LEDRA_WRITEERR);
        EXPECT_GE(fault.refused, 1);
        {
          TDataCursor reader(*directory);
          reader.Open(shared_read::kTableName, false);
          EXPECT_EQ(Rows(reader), Rows(stored));
        }
        {
          // The rollback wrote the old bytes back: the disk holds the table as before.
          std::map<std::int32_t, std::string> on_disk;
          EXPECT_EQ(VerifyCopy("case", on_disk), std::vector<std::string>{});
          EXPECT_EQ(on_disk, Rows(stored));
          EXPECT_EQ(FilesAfterHeader("case"), files_before);
        }

        // Once there is room the post stands, on disk too.
        if (cancelled) {
          Cancel(cursor, post, record);
          record = Record(cursor, post);
        }
        ASSERT_EQ(Write(cursor, post, record), 0);
        EXPECT_EQ(Rows(cursor), Rows(changed));
        std::map<std::int32_t, std::string> on_disk;
        EXPECT_EQ(VerifyCopy("case", on_disk), std::vector<std::string>{});
        EXPECT_EQ(on_disk, Rows(changed));
      }
    }
  }
}

}  // namespace blob_write_failure_test
}  // namespace dbe
