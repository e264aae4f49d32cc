// TQueryStatement: what every query of one SQL statement shares: the database directory, the
// parser and verifier with their error settings, the plan lines and the row limit. It owns the
// statement's query and creates the nested queries the expression grammar asks for. Used from
// one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

  // Parses and prepares the text; the previous query goes first. Raises 11949 for grammar
  // and validation errors, 11950 for execution errors, and the engine's own codes.
  void Prepare(std::string_view text);
  // Runs the prepared query; the result cursor belongs to the query (null for none). False
  // when a progress callback cancelled.
  bool Execute(TDataCursor*& result);
  TDataQuery& Query() const { return *query_; }
  bool Prepared() const { return query_ != nullptr; }

  TDataDirectory& Directory() const { return *directory_; }
  TDataSession& Session() const;

  // The plan is written during Execute while GeneratePlan is set; Plan joins the lines.
  bool GeneratePlan = false;
  std::vector<std::string> PlanLines;
  std::string Plan() const;
  // Result rows at most; -1 for no limit.
  std::int32_t MaxRowCount = -1;

  TExpressionParser Parser{this};
  TExpressionVerifier Verifier;
  // Sets the source named in parser and verifier messages.
  void SetSourceName(const std::string& name);
  // 11950 with the message and the database path as context.
  [[noreturn]] void RaiseExecutionError(const std::string& message) const;
  // 11949 at the position, through the verifier.
  [[noreturn]] void RaiseAt(std::int32_t line, std::int32_t column,
                            const std::string& message);

  // --- TExpressionParserOwner --------------------------------------------------------------
  void* CreateNestedQuery(void* parent_query) override;
  std::string ParseNestedSelect(TExpressionParser& parser) override;

 private:
  TDataDirectory* directory_;
  std::unique_ptr<TDataQuery> query_;
};

}  // namespace dbe
