// TQueryStatement: the handle through which SQL text runs: one statement, parsed and prepared
// once, executed as often as its user likes. It holds what every query of the statement shares:
// the database directory, the parser and verifier with their error settings, the parameter
// markers, the plan lines, the row limit and the progress callback. It owns the statement's
// query and creates the nested queries the expression grammar asks for. Used from one thread at
// a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/query/parameter_types.h"
#include "dbengine/sql/expression_parser.h"
#include "dbengine/sql/expression_verifier.h"

namespace dbe {

class TDataCursor;
class TDataDirectory;
class TDataQuery;
class TDataSession;

class TQueryStatement final : public TExpressionParserOwner {
 public:
  // directory: the statement's database; it must outlive the statement.
  explicit TQueryStatement(TDataDirectory& directory);
  ~TQueryStatement() override;
  TQueryStatement(const TQueryStatement&) = delete;
  TQueryStatement& operator=(const TQueryStatement&) = delete;

  // Parses and prepares the text, which starts at the line and column of its source (messages
  // point there); the previous query goes first. Raises 11949 for grammar and validation
  // errors, 11950 for execution errors, and the engine's own codes.
  void Prepare(std::string_view text, std::int32_t line = 1, std::int32_t column = 1);
  // Runs the prepared query; the result cursor belongs to the query (null for none). The
  // parameter values bind the markers in order (fewer values leave the rest as they were).
  // False when the progress callback cancelled.
  bool Execute(TDataCursor*& result,
               const std::vector<std::unique_ptr<TExpToken>>& parameters = {});
  // Copies the executed SELECT's rows into a table of the destination (empty: the result's own
  // database; else a database folder, or "Memory"); an existing table of the name is replaced.
  // copy_indexes goes to the server only: locally only the RecordID index is made. 11950 when
  // there is no result.
  void SaveResult(const std::string& destination, const std::string& table_name,
                  bool copy_indexes);
  TDataQuery& Query() const { return *query_; }
  bool Prepared() const { return query_ != nullptr || remote_prepared_; }

  TDataDirectory& Directory() const { return *directory_; }
  TDataSession& Session() const;

  // The plan is written during Execute while GeneratePlan is set; Plan joins the lines.
  bool GeneratePlan = false;
  std::vector<std::string> PlanLines;
  std::string Plan() const;
  // Result rows at most; -1 for no limit.
  std::int32_t MaxRowCount = -1;
  // The caller asks for an editable SELECT result (before Prepare); INTO or the query's own
  // shape can still make it canned.
  bool RequestLive = true;

  // What Prepare found: the statement kind, the "?" markers in order of appearance (nodes of
  // the query's trees), and the table an INSERT, UPDATE or DELETE changes.
  std::uint8_t StatementType = 0;
  std::vector<TExpToken*> Params;
  std::size_t ParamCount() const { return remote_prepared_ ? remote_param_count_ : Params.size(); }
  std::string TableName;
  bool LiveResult = false;
  bool SelectAll = false;
  // What the last Execute did: rows affected (SELECT: result rows) and seconds taken.
  std::int32_t RowsAffected = 0;
  double ExecutionTime = 0;

  // Progress of SELECT, INSERT, UPDATE and DELETE in percent; setting abort cancels.
  std::function<void(std::int32_t percent, bool& abort)> QueryProgress;
  // Calls QueryProgress when set; true when it asked to cancel.
  bool DoQueryProgress(std::int32_t percent);
  // Reports of the table statements' engine operations (ALTER, OPTIMIZE, EXPORT, IMPORT,
  // VERIFY, REPAIR, UPGRADE, CREATE INDEX); their percentages go to QueryProgress. DataLost may
  // clear keep_going (the operation stops and the table stays as it was) or set stop_asking.
  std::function<void(const std::string& text, std::int32_t percent)> StepProgress;
  std::function<void(const std::string& line)> Log;
  std::function<void(std::int32_t cause, const std::string& context, bool& keep_going,
                     bool& stop_asking)>
      DataLost;

  TExpressionParser Parser{this};
  TExpressionVerifier Verifier;
  // Sets the source named in parser and verifier messages.
  void SetSourceName(const std::string& name);
  // 11950 with the message and the database path as context.
  [[noreturn]] void RaiseExecutionError(const std::string& message) const;
  // 11949 at the position, through the verifier.
  [[noreturn]] void RaiseAt(std::int32_t line, std::int32_t column,
                            const std::string& message);

  // --- Remote form (query_statement_remote.cpp) ----------------------------------------------
  // In a remote session every step is a request: the server prepares and runs the statement
  // and a SELECT's result is a remote cursor on the server's result (owned here).
  bool IsRemote() const;
  std::uint32_t RemoteHandle = 0;
  bool ResultOwnedByTable = false;
  // The server's engine version times 10000.
  std::int64_t GetRemoteEngineVersion() const;

  // --- TExpressionParserOwner --------------------------------------------------------------
  void* CreateNestedQuery(void* parent_query) override;
  void AddParameter(TExpToken& marker) override;
  std::string ParseNestedSelect(TExpressionParser& parser) override;

 private:
  void CreateRemote();
  // Never raises: a lost connection takes the server's statement with it.
  void FreeRemote() noexcept;
  void PrepareRemote(std::string_view text, std::int32_t line, std::int32_t column);
  bool ExecuteRemote(TDataCursor*& result,
                     const std::vector<std::unique_ptr<TExpToken>>& parameters);
  // Answers the server's progress, log and data-lost callbacks during a request.
  bool HandleServerCallback(TDataSession& session, std::uint16_t kind);
  void CloseRemoteResult() noexcept;

  TDataDirectory* directory_;
  std::unique_ptr<TDataQuery> query_;
  // The markers' types the query's checks last passed with: the same types need no new check.
  TParameterTypes checked_types_;
  bool remote_prepared_ = false;
  // The last remote execution's progress answer asked the server to stop.
  bool remote_cancelled_ = false;
  std::size_t remote_param_count_ = 0;
  TDataDirectory* remote_directory_ = nullptr;  // of the remote result; the session owns it
  std::unique_ptr<TDataCursor> remote_cursor_;
};

}  // namespace dbe
