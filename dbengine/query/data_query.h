// TDataQuery: one SQL statement, or one nested query of it (a set-operation member or an IN
// sub-query), in parsed, prepared and executed form. The grammar fills its lists from the
// statement text; preparation binds every column and decides how the result is made (a live
// view of the source table or a canned result table); execution produces the rows and, on
// request, the plan text. It owns its nested queries, source tables and result cursor.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/query/definition_model.h"
#include "dbengine/query/source_table.h"
#include "dbengine/query/statement_model.h"
#include "dbengine/sql/expression_host.h"

namespace dbe {

class TDataCursor;
class TDataDirectory;
class TFilter;
class TJoinPlan;
class TQueryStatement;
class TExpressionFieldEvaluator;
class TSubQueryValues;
class TTargetTable;

// Statement kinds, as the first keywords give them.
enum TStatementType : std::uint8_t {
  kStatementNone = 0,
  kStatementSelect = 1,
  kStatementInsert = 2,
  kStatementUpdate = 3,
  kStatementDelete = 4,
  kStatementCreateTable = 5,
  kStatementAlterTable = 6,
  kStatementEmptyTable = 7,
  kStatementOptimizeTable = 8,
  kStatementExportTable = 9,
  kStatementImportTable = 10,
  kStatementVerifyTable = 11,
  kStatementRepairTable = 12,
  kStatementUpgradeTable = 13,
  kStatementDropTable = 14,
  kStatementRenameTable = 15,
  kStatementCreateIndex = 16,
  kStatementDropIndex = 17,
  kStatementStartTransaction = 18,
  kStatementRollback = 19,
  kStatementCommit = 20,
  kStatementBackup = 21,
  kStatementRestore = 22,
};

// How a query joins the one before it.
enum TSetOperation : std::uint8_t {
  kSetNone = 0,
  kSetUnion = 1,
  kSetUnionAll = 2,
  kSetIntersect = 3,
  kSetIntersectAll = 4,
  kSetExcept = 5,
  kSetExceptAll = 6,
};

// Role of a query in its statement.
enum TQueryRole : std::uint8_t { kRoleStatement = 0, kRoleInsertSource = 1, kRoleSubQuery = 2 };

class TDataQuery final : public TExpressionHost {
 public:
  explicit TDataQuery(TQueryStatement& statement);
  ~TDataQuery() override;
  TDataQuery(const TDataQuery&) = delete;
  TDataQuery& operator=(const TDataQuery&) = delete;

  static std::string GetStatementTypeName(std::uint8_t type);

  // --- Grammar (query_grammar.cpp, select_grammar.cpp) ---------------------------------------
  // Reads the statement from the parser's current token; parent is null for the statement's
  // own query.
  void Parse(TDataQuery* parent);

  // --- Preparation (query_prepare.cpp, result_columns.cpp) -----------------------------------
  // Prepares the sub-queries, the set-operation members, then this query.
  void Prepare();

  // The right a database server's user needs on a database for this statement kind: 0 read
  // (SELECT, EXPORT), 1 insert (and IMPORT), 2 update, 3 delete (and EMPTY), 4 create (table
  // or index), 5 alter, 6 drop (table or index), 7 rename, 8 maintain (OPTIMIZE, VERIFY,
  // REPAIR, UPGRADE), 9 backup, 10 restore.
  std::uint8_t RightKind() const;
  // The right a SELECT ... INTO needs on the database it makes its table in: a user who may
  // only read there makes no tables.
  static constexpr std::uint8_t kIntoRightKind = 4;

  // --- Result (result_table.cpp) --------------------------------------------------------------
  // A canned SELECT's result table: defined, created and opened as the query's result cursor.
  void CreateResultTable();
  // A live SELECT's columns as the field definitions of its source cursor.
  void DefineLiveColumns();
  // Copies the executed result (the source cursor of a live one) into a table of the database
  // (empty: the result's own; else a folder, or "Memory"); the copy reports its progress to
  // the statement. copy_indexes: the source's indexes too, else only the RecordID index.
  void SaveResultToTable(const std::string& database, const std::string& table_name,
                         bool copy_indexes);

  // --- Execution (query_execute.cpp) --------------------------------------------------------
  // Produces the result; result is the result cursor (owned by the query; null for the data
  // changes). False when cancelled.
  bool Execute(TDataCursor*& result);
  // Type-checks again what holds parameter markers, once their values are bound.
  void VerifyParameters();

  // --- Name lookup (query_columns.cpp) -------------------------------------------------------
  // The table a prepared statement works on, without folder and extension: the first source
  // table of INSERT, UPDATE and DELETE, the target of a table statement; empty for the others.
  std::string StatementTableName() const;
  // The first table for an empty name; null when no table has the correlation name.
  TSourceTable* FindSourceTable(const std::string& correlation_name) const;
  // The table whose field the column names; field_no 0 when none.
  TSourceTable* FindSourceTableForColumn(const std::string& correlation_name,
                                         const std::string& column, std::int32_t& field_no) const;
  // The 1-based result column with that name (field name or result name); 0 when none.
  std::int32_t FindResultColumn(bool aggregates, const std::string& name,
                                const std::string& correlation_name) const;
  // The verifier's column callbacks (user_data: the query).
  static bool ResolveSourceColumn(void* user_data, TExpToken& column);
  static bool ResolveResultColumn(void* user_data, TExpToken& column);
  // The verifier's auto-increment table callback (user_data: the query).
  static TSourceTable* AddAutoIncTable(void* user_data, const std::string& table_name);
  // Opens each auto-increment table not yet open.
  void OpenAutoIncTables();
  // Each auto-increment table must be open; refreshed, the calls see the latest values.
  void RefreshAutoIncTables();
  // Evaluator callbacks: source columns from the tables' current records, result columns from
  // the result row given as the record.
  static void ReadSourceColumn(void* owner, const void* record, TExpToken& column);
  static void ReadResultColumn(void* owner, const void* record, TExpToken& column);
  // Type-checks a condition over the source columns; it must be boolean.
  void VerifyCondition(TExpToken& condition);
  TEvaluationContext SourceContext();
  // Evaluates a boolean condition over the current source rows.
  bool ConditionHolds(TExpToken& condition);

  // --- Plan (query_plan.cpp) -----------------------------------------------------------------
  bool PlanRequested() const;
  // Wraps at 80 columns; an empty text is a blank line.
  void AddPlanLine(const std::string& text);

  // --- TExpressionHost -----------------------------------------------------------------------
  bool SubQueryHasRows(TExpToken& predicate) override;
  std::int64_t LastAutoIncValue(const TExpToken& call) override;

  // --- The statement model -------------------------------------------------------------------
  TQueryStatement* Statement;
  TDataQuery* ParentQuery = nullptr;
  std::vector<std::unique_ptr<TDataQuery>> SubQueries;
  std::vector<std::unique_ptr<TDataQuery>> SetQueries;
  bool Executed = false;
  std::uint8_t StatementType = kStatementNone;
  bool IndexNoCase = false;
  bool IndexUnique = false;
  bool Parenthesized = false;
  double ExecutionTime = 0;
  bool RequestLive = false;
  std::int32_t RowsAffected = 0;
  std::int32_t MaxRowCount = -1;
  bool Distinct = false;
  bool HasPostAggregates = false;
  bool HasAvg = false;
  bool HasStdDev = false;
  bool HasRunSum = false;
  bool HasComputedColumns = false;
  bool HasComputedBlob = false;
  bool HasJoins = false;
  bool NoJoinOptimize = false;
  bool JoinOptimizeCosts = false;
  bool HasWhere = false;
  bool HasHaving = false;
  bool HasOrderBy = false;
  bool ImplicitOrderBy = false;
  bool OrderByIndexed = false;
  std::uint8_t OrderByIndexNo = 0;
  bool OrderByOnComputed = false;
  // One source table with an index whose order, forwards or backwards, is the ORDER BY order:
  // the driver walks that index, so rows of equal keys keep one order with or without TOP, and
  // with TOP the walk ends once the first TOP rows and their ties are in.
  bool OrderByWalk = false;
  std::uint8_t OrderByWalkIndexNo = 0;
  bool OrderByWalkBackward = false;
  std::vector<std::unique_ptr<TOrderByField>> OrderByFields;
  bool OrderByNoCase = false;
  bool HasGroupBy = false;
  std::vector<std::unique_ptr<TGroupByField>> GroupByFields;
  bool SingleGroup = false;
  bool IndexAggregate = false;
  std::uint8_t IndexAggregateIndex = 0;
  bool HavingGiven = false;
  bool LiveResult = false;
  std::uint8_t Role = kRoleStatement;
  std::uint8_t SetOperation = kSetNone;
  std::string TargetTableName;
  bool HasBlobColumns = false;
  std::vector<std::unique_ptr<TSourceTable>> SourceTables;
  // One per LASTAUTOINC or IDENT_CURRENT call, bound by the verifier, opened read-only.
  std::vector<std::unique_ptr<TSourceTable>> AutoIncTables;
  std::vector<std::unique_ptr<TJoinExpression>> JoinExpressions;
  std::vector<std::unique_ptr<TResultField>> ResultFields;
  // INSERT and UPDATE: the assigned columns and their values, in the same order.
  std::vector<std::unique_ptr<TUpdateField>> UpdateFields;
  std::vector<std::unique_ptr<TUpdateValue>> UpdateValues;
  // COMMIT INTERVAL n [FLUSH] | COMMIT FLUSH of the data changes.
  std::int32_t CommitInterval = 0;
  bool HasCommitInterval = false;
  bool CommitFlush = false;
  // --- Table and index definition, table maintenance and transactions -----------------------
  bool IfExists = false;
  bool IfNotExists = false;
  std::vector<std::unique_ptr<TCreateField>> CreateFields;
  std::vector<std::unique_ptr<TCreateIndex>> CreateIndexes;
  std::unique_ptr<TCreateIndex> TextIndex;
  std::vector<std::string> StopWords;
  bool HasStopWords = false;
  TCharSet SpaceChars{};
  bool HasSpaceChars = false;
  TCharSet IncludeChars{};
  bool HasIncludeChars = false;
  std::string Description;
  bool HasDescription = false;
  std::int32_t IndexPageSize = 4096;
  bool HasIndexPageSize = false;
  std::int32_t BlobBlockSize = 512;
  bool HasBlobBlockSize = false;
  std::int32_t UserMajorVersion = 1;
  bool HasUserMajorVersion = false;
  std::int32_t UserMinorVersion = 0;
  bool HasUserMinorVersion = false;
  std::int32_t LastAutoInc = -1;  // -1: not given
  // ALTER TABLE: something is to change (LAST AUTOINC sets it while parsing).
  bool AlterChanged = false;
  bool NoBackup = false;
  bool ForceIndexRebuild = false;
  std::string IndexName;  // OPTIMIZE ... ON, DROP INDEX t.name
  std::string NewTableName;
  // EXPORT and IMPORT: the path is used as written, never expanded.
  bool TransferExclusive = false;
  std::string FileName;
  char Delimiter = ',';
  bool WithHeaders = false;
  std::vector<std::string> TransferColumns;
  std::string DateFormat = "yyyy-mm-dd";
  std::string TimeFormat = "hh:mm:ss.zzz ampm";
  char DecimalSeparator = '.';
  // START TRANSACTION WITH ...; empty: every table.
  std::vector<std::string> TransactionTables;
  // Preparation of CREATE TABLE, CREATE INDEX and ALTER TABLE: the engine's definitions.
  TTableDefinition TableDefinition;
  bool HasTextOptions() const { return HasStopWords || HasSpaceChars || HasIncludeChars; }
  std::vector<TResultField*> HiddenAggregates;  // owned through ResultFields once appended
  std::unique_ptr<TExpToken> Where;
  std::unique_ptr<TExpToken> Having;
  std::unique_ptr<TExpToken> ScanExpression;  // per candidate row (cross-table, sub-queries)
  std::uint32_t LocaleID = 0;
  bool HasLocale = false;
  std::string Password;
  bool Encrypted = false;
  bool HasEncryption = false;
  std::int32_t TopCount = -1;
  bool SelectAll = false;
  std::string StatementText;
  bool IdentityQuery = false;
  bool NonAggregateSeen = false;
  bool AggregateSeen = false;
  // Owned: the canned result's table cursor (its directory is the statement's); a live
  // result is the driver's own cursor.
  std::unique_ptr<TDataCursor> ResultCursor;
  // Hidden column positions of the canned result: every column after this count is hidden.
  std::int32_t VisibleColumnCount = 0;

 private:
  friend class TJoinPlan;
  friend class TSelectGrammar;
  friend class TResultColumns;
  friend class TSelectExecution;
  friend class TResultTable;
  friend class TDataChangeGrammar;
  friend class TDataChangeExecution;
  friend class TDefinitionGrammar;
  friend class TTableStatementGrammar;
  friend class TDefinitionPreparation;

  // Grammar pieces shared with the other statements' grammars.
  void ParseTableName(TSourceTable& table);
  // A table name as written: a name, or a folder name, "\" and a name.
  std::string ParseTableNameText();
  // A FROM list. update_target: the UPDATE's target, which the first entry must name again.
  void ParseTableList(std::uint16_t& table_counter, std::span<const char* const> stop_words,
                      TSourceTable* update_target = nullptr);
  void ParseTableEntry(TSourceTable& table, std::span<const char* const> stop_words);
  void ParseCommitClause();
  void ParseJoins(std::uint16_t& table_counter, std::int32_t& parentheses);
  void ParseWhere();
  void ParseTrailingClauses();
  void ParseLocaleClause();
  void ParseEncryptionClause();
  void ParseEndOfStatement();
  void CheckDuplicateName(const std::string& name, TSourceTable& table);
  TSourceTable& AddSourceTable(std::uint16_t& table_counter);

  void PrepareSelect();
  // INSERT, UPDATE and DELETE (dml_prepare.cpp).
  void PrepareInsert();
  void PrepareUpdate();
  void PrepareDelete();
  void PrepareUpdateFields(bool allow_star);
  void VerifyUpdateValues();
  void BindInsertSelectValues();
  void PrepareChangeConditions();
  // Runs INSERT, UPDATE or DELETE (dml_execute.cpp); false when cancelled.
  bool ExecuteDataChange();
  // The table and transaction statements (definition_prepare.cpp, table_statement_execute.cpp).
  void PrepareTableStatement();
  void ExecuteTableStatement();
  void ExecuteTransactionStatement();
  void ExecuteTransfer();
  TTargetTable& Target();
  void PrepareLive();
  void PrepareCanned();
  void CheckOrderBy();
  void CheckGroupBy();
  void CheckDistinct();
  void FindOrderByIndex();
  bool CanBeLive() const;
  bool HasAggregates() const;

  TJoinPlan& Plan() { return *join_plan_; }

  void OpenSourceTables();
  void PrepareResultColumns();
  void ExpandStars();
  void ClassifyColumn(TResultField& field);
  void ExtractAggregates(TResultField& field);
  void ResolveHavingAggregates();
  std::string MakeColumnName(const TResultField& field, std::size_t position) const;
  void CheckSetColumns();

  std::unique_ptr<TTargetTable> target_;
  std::unique_ptr<TJoinPlan> join_plan_;
  // Column tokens that stand for hidden aggregate columns in post-aggregate expressions.
  std::vector<std::pair<TExpToken*, TResultField*>> aggregate_refs_;
  std::unique_ptr<TCursorColumnReader> result_reader_;
  TDataDirectory* result_directory_ = nullptr;
  // The room canned rows wait in, lent to each run's TResultRows: a run again grows no buffer.
  std::vector<std::uint8_t> waiting_rows_room_;
  std::unique_ptr<TSubQueryValues> sub_query_values_;
  std::unique_ptr<TExpressionFieldEvaluator> live_evaluator_;
  std::vector<TFilter*> live_filters_;
  std::int32_t statement_start_ = 0;
  std::int32_t order_line_ = 0;
  std::int32_t order_column_ = 0;
};

}  // namespace dbe
