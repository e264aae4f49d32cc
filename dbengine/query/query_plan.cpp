// The plan text: wrapped plan lines and the sections every SELECT writes (header, tables
// involved, result set generation, footer).
#include "dbengine/query/query_plan.h"

#include <cstdio>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/sql/expression_text.h"

namespace dbe {
namespace {

// Serves both as the wrap limit and as the length of the ruled lines. The hyphen is a break
// character, so a rule longer than this limit would itself be wrapped.
constexpr std::size_t kPlanWidth = 80;

// Strips spaces, CR and LF from the end only; a trailing tab stays and stops the trimming.
std::string RightTrimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

bool TDataQuery::PlanRequested() const { return Statement->GeneratePlan; }

// Copies the text one character at a time and, once a line exceeds 80 characters, moves everything
// after its last space, comma or hyphen to a new line. If that break lies at 70 when the line
// reaches 81, the last 11 characters move down. A longer run without a break character stays
// whole.
std::string WrapPlanText(const std::string& text) {
  std::string wrapped;
  std::size_t line_start = 0;
  std::size_t last_break = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    wrapped += c;
    // A line break already in the text restarts the count, so SQL written over several lines keeps
    // its own layout.
    if (c == '\n' || c == '\r') {
      line_start = wrapped.size();
      last_break = std::string::npos;
      continue;
    }
    // Recorded before the width test, so a break character that is itself the 81st can end the
    // line.
    if (c == ' ' || c == ',' || c == '-') last_break = wrapped.size();
    if (wrapped.size() - line_start > kPlanWidth && last_break != std::string::npos &&
        last_break > line_start) {
      // The moved part holds no break character, since last_break was the latest one, so clearing
      // last_break below loses nothing.
      std::string rest = wrapped.substr(last_break);
      wrapped.resize(last_break);
      while (!wrapped.empty() && wrapped.back() == ' ') wrapped.pop_back();
      wrapped += "\r\n";
      line_start = wrapped.size();
      wrapped += rest;
      last_break = std::string::npos;
    }
  }
  return wrapped;
}

// One entry in PlanLines can hold several printed lines, because wrapped text carries its line
// breaks inside the string.
void TDataQuery::AddPlanLine(const std::string& text) {
  if (!PlanRequested()) return;
  Statement->PlanLines.push_back(WrapPlanText(text));
}

// The heading depends on the query's place: the outermost statement, a member of a set operation,
// or a plain sub-query. The parent is tested first, so an outermost query gets the statement
// heading whatever its SetOperation.
void WritePlanHeader(TDataQuery& query) {
  if (!query.PlanRequested()) return;
  const std::string equals(kPlanWidth, '=');
  const std::string dashes(kPlanWidth, '-');
  if (query.ParentQuery == nullptr) {
    query.AddPlanLine(equals);
    query.AddPlanLine("SQL statement (Executed with 4.30 Build 7)");
    query.AddPlanLine(equals);
  } else if (query.SetOperation != kSetNone) {
    // Indexed by SetOperation, so the order must follow that enum's values; kSetNone is excluded
    // by the condition above.
    static const char* const kNames[] = {"",          "UNION",  "UNION ALL", "INTERSECT",
                                         "INTERSECT ALL", "EXCEPT", "EXCEPT ALL"};
    query.AddPlanLine(dashes);
    query.AddPlanLine(std::string(kNames[query.SetOperation]) + " query");
    query.AddPlanLine(dashes);
  } else {
    query.AddPlanLine(dashes);
    query.AddPlanLine("Sub-query");
    query.AddPlanLine(dashes);
  }
  query.AddPlanLine("");
  query.AddPlanLine(RightTrimmed(query.StatementText));
  query.AddPlanLine("");
}

// Reads the row count through each table's cursor, so the tables must be open before this runs. A
// query without source tables gets no section.
void WriteTablesInvolved(TDataQuery& query) {
  if (!query.PlanRequested() || query.SourceTables.empty()) return;
  query.AddPlanLine("Tables Involved");
  query.AddPlanLine("---------------");
  query.AddPlanLine("");
  for (const auto& table : query.SourceTables) {
    query.AddPlanLine(table->TableName + " (" + table->CorrelationName + ") table opened " +
                      (table->Exclusive ? "exclusive" : "shared") + ", has " +
                      std::to_string(table->Cursor->GetTableRecordCount()) + " rows");
  }
  query.AddPlanLine("");
}

// Writes the facts in a fixed order: live or canned, the shape of the rows, their ordering, then
// any set operation.
void WriteResultGeneration(TDataQuery& query) {
  if (!query.PlanRequested()) return;
  query.AddPlanLine("Result Set Generation");
  query.AddPlanLine("---------------------");
  query.AddPlanLine("");
  // The first source table, or null when there is none. The lambda below dereferences it
  // unchecked, so a live result or OrderByIndexed requires at least one source table.
  TSourceTable* driver = query.SourceTables.empty() ? nullptr : query.SourceTables.front().get();
  // Index 0 stands for the primary index and is described without a name; any other number is
  // looked up through the cursor.
  const auto index_line = [&](std::uint8_t index) {
    if (index == 0) {
      return "Result set will be ordered by the primary index for the table " +
             driver->TableName;
    }
    return "Result set will be ordered by the secondary index " +
           driver->Cursor->GetIndexDesc(index).Name + " for the table " + driver->TableName;
  };
  // A live result reports only its index order and returns, so the grouping, sorting and set
  // operation parts below describe canned results alone.
  if (query.LiveResult) {
    query.AddPlanLine("Result set will be live");
    query.AddPlanLine("");
    query.AddPlanLine("Result set will consist of one or more rows");
    query.AddPlanLine("");
    query.AddPlanLine(index_line(query.OrderByIndexNo));
    query.AddPlanLine("");
    return;
  }
  query.AddPlanLine("Result set will be canned");
  query.AddPlanLine("");
  // The first match wins, so SingleGroup takes precedence over HasGroupBy, and DISTINCT is
  // mentioned only when neither applies.
  if (query.SingleGroup) {
    query.AddPlanLine("Result set will consist of one grouped row");
    query.AddPlanLine("");
  } else if (query.HasGroupBy) {
    query.AddPlanLine("Result set will consist of one or more grouped rows");
    query.AddPlanLine("");
    query.AddPlanLine(
        "Result set will be grouped by the following column(s) using a temporary index:");
    query.AddPlanLine("");
    for (const auto& item : query.GroupByFields) {
      // ColumnNumber counts from 1, so column 3 reads ResultFields[2]; a 0 would wrap to a huge
      // unsigned index.
      query.AddPlanLine(query.ResultFields[item->ColumnNumber - 1u]->ResultName);
    }
    query.AddPlanLine("");
    if (query.Having != nullptr) {
      std::string text;
      ExpressionToText(query.Having.get(), text);
      query.AddPlanLine("The expression:");
      query.AddPlanLine("");
      query.AddPlanLine(text);
      query.AddPlanLine("");
      query.AddPlanLine(
          "will be applied to each grouped row in the result set after the result set is "
          "generated");
      query.AddPlanLine("");
    }
  } else if (query.Distinct) {
    query.AddPlanLine("Result set will consist of one or more distinct rows");
    query.AddPlanLine("");
    query.AddPlanLine(
        "Duplicate result set rows will be removed using a temporary index on all of the "
        "result set columns");
    query.AddPlanLine("");
  } else {
    query.AddPlanLine("Result set will consist of one or more rows");
    query.AddPlanLine("");
  }
  // An existing index is reported ahead of the temporary one, and the column list is written only
  // for the latter.
  if (query.HasOrderBy && query.OrderByIndexed) {
    query.AddPlanLine(index_line(query.OrderByIndexNo));
    query.AddPlanLine("");
  } else if (query.HasOrderBy) {
    query.AddPlanLine(std::string("Result set will be ordered by the following column(s) using a ") +
                      (query.OrderByNoCase ? "case-insensitive" : "case-sensitive") +
                      " temporary index:");
    query.AddPlanLine("");
    for (const auto& item : query.OrderByFields) {
      query.AddPlanLine(query.ResultFields[item->ColumnNumber - 1u]->ResultName +
                        (item->Descending ? " DESC" : " ASC"));
    }
    query.AddPlanLine("");
  } else if (query.HasGroupBy && !query.SingleGroup) {
    // Without ORDER BY the grouped rows follow the grouping index. A single grouped row has no
    // order to report.
    query.AddPlanLine("Result set will be ordered by the temporary index created for the grouping");
    query.AddPlanLine("");
  }
  if (!query.SetQueries.empty()) {
    query.AddPlanLine(
        "Result set will be merged with another result set by the UNION, INTERSECT, or EXCEPT "
        "operations, and any distinct merging will use a temporary index");
    query.AddPlanLine("");
  }
}

// Only the outermost query reports rows and time, so RowsAffected and ExecutionTime must be set
// before the call; nested queries just close with a dashed rule.
void WritePlanFooter(TDataQuery& query) {
  if (!query.PlanRequested()) return;
  if (query.ParentQuery == nullptr) {
    char seconds[32];
    // %g prints six significant digits at most and drops trailing zeros, so 0.250 becomes 0.25 and
    // very small times switch to exponent form. The 32 bytes hold any double in this format.
    std::snprintf(seconds, sizeof seconds, "%g", query.ExecutionTime);
    query.AddPlanLine(std::string(kPlanWidth, '='));
    query.AddPlanLine(">>>>> " + std::to_string(query.RowsAffected) + " rows affected in " +
                      seconds + " seconds");
    query.AddPlanLine(std::string(kPlanWidth, '='));
  } else {
    query.AddPlanLine(std::string(kPlanWidth, '-'));
    query.AddPlanLine("");
  }
}

}  // namespace dbe
