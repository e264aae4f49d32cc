// Two twins of one table "Notes" (Name string, Number integer, Memo; a unique index "ByName"):
// one in the served folder, opened by a cursor of the remote session, the other in a local
// folder, opened by a local cursor. Tests run the same operations on both and compare.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cursor/cursor_record_values.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "index_descriptor_builder.h"
#include "remote_session_fixture.h"

namespace dbe {

class RemoteCursorTest : public RemoteSessionTest {
 public:
  using Bytes = std::vector<std::uint8_t>;
  static constexpr std::int32_t kName = 1;
  static constexpr std::int32_t kNumber = 2;
  static constexpr std::int32_t kMemo = 3;
  static constexpr std::int32_t kByName = 1;

 protected:

  RemoteCursorTest() {
    local_session_ = engine_.CreateSession();
    CreateNotesTable(dir_.str() + "/");
    CreateNotesTable(local_dir_.str() + "/");
    local_directory_ = local_session_->OpenDirectory("Local", local_dir_.str() + "/", 0, false, false);
    remote_cursor_ = std::make_unique<TDataCursor>(OpenRemote());
    local_cursor_ = std::make_unique<TDataCursor>(*local_directory_);
    remote_cursor_->Open("Notes", false);
    local_cursor_->Open("Notes", false);
  }
  ~RemoteCursorTest() override {
    remote_cursor_.reset();
    local_cursor_.reset();
    engine_.FreeSession(local_session_);
  }

  void CreateNotesTable(const std::string& folder) {
    TTableDefinition definition;
    definition.IndexPageSize = 1024;
    definition.Fields = {table_fixtures::Field("Name", classlib::ftString, 20),
                         table_fixtures::Field("Number", classlib::ftInteger, 0),
                         table_fixtures::Field("Memo", classlib::ftMemo, 0)};
    table_fixtures::Number(definition.Fields);
    definition.PrimaryIndex = DefaultPrimaryIndexDescriptor();
    definition.SecondaryIndexes = {Index("ByName", {static_cast<std::uint16_t>(kName)}, 0, true)};
    TDataDirectory& directory = *local_session_->OpenDirectory("Make", folder, 0, false, false);
    {
      TDataCursor creator(directory);
      creator.SetTableName("Notes");
      creator.Exclusive = true;
      creator.CreateTable(definition, false, false);
    }
    local_session_->CloseDirectory(&directory, false);
  }

  // Runs the operation on both cursors and expects the same result.
  template <typename Operation>
  void Both(Operation operation) {
    const auto remote = operation(*remote_cursor_);
    const auto local = operation(*local_cursor_);
    EXPECT_EQ(remote, local);
  }

  // What a person sees of a cursor's position: the numbers, the cracks and the record.
  static std::vector<std::int64_t> PositionOf(TDataCursor& cursor) {
    std::vector<std::int64_t> view = {cursor.GetRecordCount(), cursor.GetRecordNumber(),
                                      cursor.GetPhysicalRecordNumber(), cursor.Bof(),
                                      cursor.Eof(), cursor.GetTableRecordCount()};
    const Bytes& record = cursor.CurrentRecord();
    view.insert(view.end(), record.begin(), record.end());
    return view;
  }

  static Bytes NewRecord(TDataCursor& cursor, const std::string& name, std::int32_t number) {
    return NameAndNumberRecord(cursor, kName, name, kNumber, number);
  }

  void AppendBoth(const std::string& name, std::int32_t number) {
    Both([&](TDataCursor& cursor) {
      Bytes record = NewRecord(cursor, name, number);
      cursor.AppendRecord(record, true, true, false, false, false);
      return std::make_pair(record, PositionOf(cursor));
    });
  }

  testing_support::TempDir local_dir_;
  TDataSession* local_session_ = nullptr;
  TDataDirectory* local_directory_ = nullptr;
  std::unique_ptr<TDataCursor> remote_cursor_;
  std::unique_ptr<TDataCursor> local_cursor_;
};

}  // namespace dbe
