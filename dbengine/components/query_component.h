// The query component: runs its SQL text, a script of one or more statements separated by ";",
// against its database and, when the last statement is a SELECT, shows the result as a
// dataset (editable in place when RequestLive was asked for and the result is live). Each
// statement is prepared through a statement handle with the parameters its ":name" references
// stand for; row counts and times add up over the script. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbengine/components/db_data_set.h"
#include "dbengine/components/query_params.h"
#include "platform/classlib/detail_data_link.h"
#include "platform/classlib/params.h"

namespace dbe {
class TQueryStatement;
}

namespace dbc {

class TLEDRAQuery;

enum TAbortAction : std::uint8_t { aaContinue, aaRetry, aaAbort };

using TAbortProgressEvent =
    std::function<void(TLEDRAQuery& sender, std::uint16_t percent, bool& abort)>;
using TAbortErrorEvent =
    std::function<void(TLEDRAQuery& sender, const std::exception& error, TAbortAction& action)>;

// The SQL text as lines; every change tells the query.
class TSqlLines {
 public:
  explicit TSqlLines(std::function<void()> changed) : changed_(std::move(changed)) {}
  void Clear();
  void Add(const std::string& line);
  // Replaces the lines when the text differs.
  void SetText(const std::string& text);
  // The lines joined with CR LF.
  std::string Text() const;
  std::size_t Count() const { return lines_.size(); }

 private:
  std::vector<std::string> lines_;
  std::function<void()> changed_;
};

// The query's link to its master: the master's moves and its opening bring the master's current
// values into the query's unbound parameters again.
class TLEDRAQueryDataLink : public classlib::TDetailDataLink {
 public:
  explicit TLEDRAQueryDataLink(TLEDRAQuery& query) : query_(query) {}
  classlib::TDataSet* GetDetailDataSet() override;

 protected:
  void ActiveChanged() override;
  void RecordChanged(classlib::TField* field) override;
  void CheckBrowseMode() override;

 private:
  TLEDRAQuery& query_;
};

class TLEDRAQuery : public TLEDRADBDataSet {
 public:
  explicit TLEDRAQuery(classlib::TComponent* owner = nullptr);
  ~TLEDRAQuery() override;

  std::string EngineVersion() const { return "4.30 Build 7"; }
  TSqlLines& SQL() { return sql_; }
  TLEDRAParams& Params() { return params_; }
  // Copies the values of the parameters of the same names.
  void SetParams(const TLEDRAParams& params) { params_.AssignValues(params); }
  bool ParamCheck = true;
  bool RequestLive = false;
  std::int32_t MaxRowCount() const { return max_row_count_; }
  // Takes effect on the next run, prepared or not.
  void SetMaxRowCount(std::int32_t count);
  // The master whose current record gives the values of parameters not bound otherwise (each
  // from the master's field of the parameter's name). "Circular data links are not allowed"
  // for a master that follows this query.
  classlib::TDataSource* DataSource() const { return data_link_.DataSource(); }
  void SetDataSource(classlib::TDataSource* source);
  classlib::TDataSource* GetDataSource() const override { return DataSource(); }
  // The master's fields named by parameters, and the query's fields of those names.
  void GetDetailLinkFields(std::vector<classlib::TField*>& master,
                           std::vector<classlib::TField*>& detail) override;
  bool ReadOnly() const { return read_only_; }
  // Refused while open.
  void SetReadOnly(bool on);

  // Runs the whole script; the dataset opens when the last statement is a SELECT. "No SQL
  // statement available" without text.
  void ExecSQL();
  bool Prepared() const { return statement_ != nullptr; }
  // Refused while open. Preparing holds the database until Disconnect or a change of
  // DatabaseName or SessionName; "No SQL statement available" without a statement.
  void SetPrepared(bool on);
  void UnPrepare();
  // A flag cleared last unprepares the query before the database goes.
  bool SetConnectionFlag(int flag, bool on) override;
  // Closes and unprepares.
  void Disconnect() override;

  // What the last run did, summed over its statements; Plan: the last statement's plan text,
  // written while GeneratePlan is set.
  std::int32_t RowsAffected() const { return rows_affected_; }
  double ExecutionTime() const { return execution_time_; }
  const std::string& Plan() const { return plan_; }
  bool GeneratePlan = false;

  TAbortProgressEvent OnQueryProgress;
  // No operation of the query reports through it.
  TProgressEvent OnSaveProgress;
  classlib::TNotifyEvent OnGetParams;
  classlib::TNotifyEvent BeforeExecute;
  classlib::TNotifyEvent AfterExecute;
  TAbortErrorEvent OnQueryError;

  // Stores Params as "ParamData": when they differ from the ancestor query's, or without an
  // ancestor when there are any. Reading replaces Params.
  void DefineProperties(classlib::TFiler& filer) override;

  // --- Transfers on the open query's result ("Cannot perform this operation on a closed
  // dataset") -------------------------------------------------------------------------------
  void ImportTable(const std::string& file_name, char delimiter, bool read_headers,
                   const std::vector<std::string>& fields = {},
                   const TTransferFormats& formats = {}) override;
  void ExportTable(const std::string& file_name, char delimiter, bool write_headers,
                   const std::vector<std::string>& fields = {},
                   const TTransferFormats& formats = {}) override;
  void LoadFromStream(classlib::TStream& stream) override;
  void SaveToStream(classlib::TStream& stream) override;

  // --- Provider support ----------------------------------------------------------------------
  void PSExecute() override { ExecSQL(); }
  // The framework's order, else the ORDER BY of the SQL text over the query's fields.
  std::optional<classlib::TIndexDef> PSGetDefaultOrder() override;
  // A copy of Params, owned by the query.
  const classlib::TParams* PSGetParams() override;
  // Non-empty parameters replace Params; the query closes.
  void PSSetParams(const classlib::TParams& params) override;
  std::string PSGetTableName() override;
  // A non-empty text becomes the SQL text.
  void PSSetCommandText(const std::string& text) override;

 protected:
  std::unique_ptr<dbe::TDataCursor> CreateCursor() override;
  void DestroyCursor() override;
  bool GetCanModify() const override;
  void CloseCursor() override;
  void ReleasePrepared() override;

 private:
  friend class TLEDRAQueryDataLink;
  // Runs the query again on the master's current record (the master open and not editing a
  // key).
  void RefreshParams();
  // Parameters not bound otherwise take the master's current values.
  void BindMasterValues();
  void QueryChanged();
  // Parameters are made anew from the text when ParamCheck is set or in the designer.
  bool CreatesParams() const;
  void ParseParams(bool create);
  void Prepare();
  // Runs the script; the last statement's result cursor (owned by its statement) or null.
  dbe::TDataCursor* ExecuteSQL();
  void ExecuteStatement(dbe::TDataCursor*& result, bool& script_transaction);
  // A failed statement: the error event decides; true to go on with the script.
  bool HandleStatementError(const std::exception& error, TAbortAction& action,
                            bool script_transaction);
  void RollBackScript(bool script_transaction);
  // The table statements report through the maintenance events of their kind.
  void WireTableStatementEvents(dbe::TQueryStatement& statement, std::uint8_t kind);
  static void ClearStatementEvents(dbe::TQueryStatement& statement);

  TSqlLines sql_;
  TLEDRAParams params_;
  std::unique_ptr<dbe::TQueryStatement> statement_;
  std::string processed_sql_;
  TScriptPosition position_;
  TScriptPosition saved_position_;
  std::int32_t max_row_count_ = -1;
  bool read_only_ = false;
  std::int32_t rows_affected_ = 0;
  // A run's statements so far, and the result rows of its last SELECT: a lone SELECT reports
  // its result's rows, a script only the rows its statements changed.
  std::int32_t statements_run_ = 0;
  std::int32_t select_rows_ = -1;
  double execution_time_ = 0;
  std::string plan_;
  // ExecSQL opens the dataset on the result it already has.
  bool exec_opening_ = false;
  dbe::TDataCursor* held_result_ = nullptr;
  classlib::TParams provider_params_;
  TLEDRAQueryDataLink data_link_{*this};
};

}  // namespace dbc
