// The text-index parameters of a remote cursor: read from the server's table once per open,
// and a change stored there when the cursor closes. And a stream load whose changes fail on the
// server: each failure reaches the client's error callback, whose answer the server follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbengine/core/transfer/table_stream_format.h"
#include "remote_cursor_fixture.h"

namespace dbe {
namespace {

using RemoteTextParamsTest = RemoteCursorTest;

TTextIndexParams ChangedParams(TTextIndexParams params) {
  params.StopWords = {"ALPHA", "BETA"};
  params.SpaceChars.set('#');
  params.IncludeChars.set('-');
  return params;
}

TEST_F(RemoteTextParamsTest, TheServersParametersAreReadOncePerOpenAndAChangeIsStoredOnClose) {
  EXPECT_EQ(remote_cursor_->GetTextIndexParams(), local_cursor_->GetTextIndexParams());
  EXPECT_EQ(remote_cursor_->GetStopWords(), local_cursor_->GetStopWords());
  EXPECT_EQ(remote_cursor_->GetSpaceChars(), local_cursor_->GetSpaceChars());
  EXPECT_EQ(remote_cursor_->GetIncludeChars(), local_cursor_->GetIncludeChars());
  EXPECT_EQ(server_->RequestCount(REQUEST_TEXTINDEXPARAMS), 1);

  const TTextIndexParams changed = ChangedParams(remote_cursor_->GetTextIndexParams());
  remote_cursor_->SetTextIndexParams(changed);
  EXPECT_EQ(CodeOf([&] { remote_cursor_->Close(); }), 0);
  EXPECT_EQ(server_->RequestCount(REQUEST_TEXTINDEXPARAMS), 2);

  // The server's index file holds them, and a new open asks for them again.
  TDataDirectory& served = *local_session_->OpenDirectory("Served", dir_.str() + "/", 0, false,
                                                          false);
  {
    TDataCursor direct(served);
    direct.Open("Notes", false);
    EXPECT_EQ(direct.GetTextIndexParams(), changed);
  }
  remote_cursor_->Open("Notes", false);
  EXPECT_EQ(remote_cursor_->GetStopWords(), (std::vector<std::string>{"ALPHA", "BETA"}));
  EXPECT_TRUE(remote_cursor_->GetSpaceChars().test('#'));
  EXPECT_TRUE(remote_cursor_->GetIncludeChars().test('-'));
  EXPECT_EQ(server_->RequestCount(REQUEST_TEXTINDEXPARAMS), 3);
  // Unchanged parameters are not sent back.
  remote_cursor_->Close();
  EXPECT_EQ(server_->RequestCount(REQUEST_TEXTINDEXPARAMS), 3);
  local_session_->CloseDirectory(&served, false);
}

// One call of the error callback as the client saw it.
struct SeenError {
  std::int32_t Kind;
  bool Retry;
  TErrorCode Code;
  std::size_t RecordBytes;
  std::size_t StoredBytes;
  bool operator==(const SeenError&) const = default;
};

struct ErrorAnswers {
  std::vector<std::int32_t> Answers;  // given in turn; the last one repeats
  std::vector<SeenError> Seen;
  std::int32_t RecordSize = 0;
};

std::int32_t AnswerError(void* data, std::int32_t, std::int32_t record_size, std::int32_t kind,
                         bool retry, const std::exception& error,
                         std::span<const std::uint8_t> record,
                         std::span<const std::uint8_t> stored_record) {
  auto& answers = *static_cast<ErrorAnswers*>(data);
  const auto* engine_error = dynamic_cast<const ELEDRAEngineError*>(&error);
  answers.Seen.push_back({kind, retry, engine_error != nullptr ? engine_error->ErrorCode() : TErrorCode{0},
                          record.size(), stored_record.size()});
  answers.RecordSize = record_size;
  const std::size_t turn = std::min(answers.Seen.size(), answers.Answers.size()) - 1;
  return answers.Answers[turn];
}

TEST_F(RemoteTextParamsTest, AFailedChangeOfAStreamLoadAsksTheClientsErrorCallback) {
  // A stream of two changes (a modify and a delete) of rows the served table does not have.
  AppendBoth("first", 1);
  AppendBoth("second", 2);
  TDataCursor changes(*local_directory_);
  changes.ResultSetRecords = true;
  changes.Open("Notes", false);
  Bytes record(static_cast<std::size_t>(changes.GetRecordSize()));
  changes.SetToBegin();
  ASSERT_EQ(changes.GetNextRecord(record), 0);
  ASSERT_EQ(changes.GetCurrentRecord(record, true), 0);
  PutText(changes, record, kName, "changed");
  changes.ModifyRecord(record, true, false, false);
  ASSERT_EQ(changes.GetNextRecord(record), 0);
  changes.DeleteRecord(record, false);
  const Bytes stream = changes.SaveToStream(kStreamChanges, false);
  changes.Close();
  remote_cursor_->Close();
  remote_cursor_->Open("Notes", true);
  remote_cursor_->EmptyTable();
  const std::size_t size = static_cast<std::size_t>(remote_cursor_->GetRecordSize());

  const SeenError modify{1, false, LEDRA_KEYORRECDELETED, size, 0};
  const SeenError delete_change{2, false, LEDRA_KEYORRECDELETED, size, 0};
  SeenError modify_again = modify;
  modify_again.Retry = true;
  struct Case {
    const char* name;
    std::vector<std::int32_t> answers;
    TErrorCode load_error;
    std::vector<SeenError> seen;
  };
  const Case cases[] = {
      {"skip each", {kStreamErrorSkip}, 0, {modify, delete_change}},
      {"fail", {kStreamErrorFail}, LEDRA_KEYORRECDELETED, {modify}},
      {"abort", {kStreamErrorAbort}, 0, {modify}},
      {"retry once, then skip",
       {kStreamErrorRetry, kStreamErrorSkip},
       0,
       {modify, modify_again, delete_change}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ErrorAnswers answers{row.answers, {}, 0};
    remote_cursor_->SetErrorCallback(&answers, &AnswerError);
    EXPECT_EQ(CodeOf([&] { remote_cursor_->LoadFromStream(stream, kStreamChanges, false, false); }),
              row.load_error);
    EXPECT_EQ(answers.Seen, row.seen);
    EXPECT_EQ(answers.RecordSize, static_cast<std::int32_t>(size));
    EXPECT_EQ(remote_cursor_->GetTableRecordCount(), 0);
  }
  // Without a callback the first failure ends the load.
  remote_cursor_->SetErrorCallback(nullptr, nullptr);
  EXPECT_EQ(CodeOf([&] { remote_cursor_->LoadFromStream(stream, kStreamChanges, false, false); }),
            LEDRA_KEYORRECDELETED);
}

}  // namespace
}  // namespace dbe
