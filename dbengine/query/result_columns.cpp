// Preparation of the select list: stars expanded, every column bound and typed, aggregates
// classified (those inside expressions become hidden columns), result names made unique.
#include <algorithm>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/sql/expression_evaluator.h"
#include "dbengine/sql/expression_text.h"
#include "dbengine/sql/expression_tree.h"
#include "dbengine/sql/expression_tree_search.h"
#include "dbengine/sql/node_values.h"

namespace dbe {
namespace {

constexpr std::size_t kMaxColumns = 1024;
// Sizes are cut to this before they are narrowed to 16 bits, so a large DataSize cannot wrap to a
// negative number. It is also the width given to strings sized 0 or 1.
constexpr std::int32_t kMaxValueSize = 513;

// Looks at the node itself and not below it: SUM(a) qualifies, SUM(a) + 1 does not. A null node is
// simply not an aggregate.
bool IsAggregateCall(const TExpToken* node) {
  return node != nullptr && node->Kind == kKindFunction &&
         (node->Code == kCodeSum || node->Code == kCodeRunSum || node->Code == kCodeCount ||
          node->Code == kCodeMin || node->Code == kCodeMax || node->Code == kCodeAvg ||
          node->Code == kCodeStdDev || node->Code == kCodeList);
}

TAggregateKind KindOf(TExpCode code) {
  switch (code) {
    case kCodeSum: return kAggregateSum;
    case kCodeRunSum: return kAggregateRunSum;
    case kCodeMin: return kAggregateMin;
    case kCodeMax: return kAggregateMax;
    case kCodeAvg: return kAggregateAvg;
    case kCodeStdDev: return kAggregateStdDev;
    case kCodeCount: return kAggregateCount;
    case kCodeList: return kAggregateList;
    default: return kAggregateNone;
  }
}

std::string NamePrefix(TAggregateKind kind) {
  switch (kind) {
    case kAggregateSum: return "Sum Of ";
    case kAggregateRunSum: return "Running Sum Of ";
    case kAggregateMin: return "Min Of ";
    case kAggregateMax: return "Max Of ";
    case kAggregateAvg: return "Average Of ";
    case kAggregateStdDev: return "StdDev Of ";
    case kAggregateCount: return "Count Of ";
    case kAggregateList: return "List Of ";
    default: return {};
  }
}

std::string ExpressionName(TAggregateKind kind) {
  if (kind == kAggregateNone) return "Expression";
  if (kind == kAggregateList) return "List of Expr";
  return NamePrefix(kind) + "Expr";
}

}  // namespace

// Rebuilds ResultFields with each star replaced, in place, by the fields of its tables that are
// not hidden. The order matters, since columns are later numbered and named by position.
void TDataQuery::ExpandStars() {
  std::vector<std::unique_ptr<TResultField>> expanded;
  for (auto& field : ResultFields) {
    if (field->FieldName != "*" || field->Computed) {
      expanded.push_back(std::move(field));
      continue;
    }
    // One star can give many columns, so a single name for it is refused.
    if (field->AliasToken != nullptr) {
      Statement->Verifier.ErrorAt(*field->AliasToken, "Invalid use of column correlation name " +
                                                          field->AliasToken->ColumnName);
    }
    std::vector<TSourceTable*> tables;
    if (!field->TableName.empty()) {
      TSourceTable* table = FindSourceTable(field->TableName);
      if (table == nullptr) Statement->Verifier.ErrorExpectedKind(*field->Expression, {kKindColumn});
      tables.push_back(table);
    } else {
      for (const auto& table : SourceTables) tables.push_back(table.get());
      // Sorts a list of pointers, so the columns follow TableNumber while SourceTables itself
      // keeps its order.
      std::ranges::stable_sort(tables, {}, &TSourceTable::TableNumber);
    }
    for (TSourceTable* table : tables) {
      for (std::int32_t i = 1; i <= table->Cursor->GetFieldCount(); ++i) {
        const TFieldDescriptor& desc = table->Cursor->GetFieldDescByIndex(i);
        if (desc.Hidden) continue;
        auto column = std::make_unique<TResultField>(*this);
        column->TableName = table->CorrelationName;
        column->SetFieldName(desc.Name);
        column->DisplayText = desc.Name;
        // A column token is built by hand so that an expanded column is verified and classified
        // just like a written one. It takes the star's line and column, which is where an error in
        // it will point.
        column->Expression = std::make_unique<TExpToken>();
        column->Expression->Kind = kKindColumn;
        column->Expression->ColumnName = desc.Name;
        column->Expression->TableQualifier = table->CorrelationName;
        column->Expression->Text = desc.Name;
        column->Expression->Line = field->Line;
        column->Expression->Column = field->Column;
        column->Line = field->Line;
        column->Column = field->Column;
        expanded.push_back(std::move(column));
      }
    }
  }
  ResultFields = std::move(expanded);
}

// Precondition: the root is not itself an aggregate call, since only child slots are replaced. For
// SUM(a) + COUNT(b) the root's two slots become reference columns, and two hidden columns, first
// SUM(a) and then COUNT(b), are added at the end of ResultFields.
void TDataQuery::ExtractAggregates(TResultField& field) {
  // Every aggregate call inside the expression becomes a hidden column; the call's place takes
  // a column that reads that hidden column from the finished group row.
  std::vector<TExpToken*> pending{field.Expression.get()};
  while (!pending.empty()) {
    TExpToken* node = pending.back();
    pending.pop_back();
    const auto replace = [&](std::unique_ptr<TExpToken>& slot) {
      if (slot == nullptr) return;
      if (!IsAggregateCall(slot.get())) {
        pending.push_back(slot.get());
        return;
      }
      auto hidden = std::make_unique<TResultField>(*this);
      hidden->Hidden = true;
      // The text has to be taken while the slot still owns the call; further down the call moves
      // into the hidden column.
      ExpressionToText(slot.get(), hidden->DisplayText);
      auto reference = std::make_unique<TExpToken>();
      reference->Kind = kKindColumn;
      reference->Text = hidden->DisplayText;
      reference->Line = slot->Line;
      reference->Column = slot->Column;
      // Raw pointers can be kept here because the token and the field stay at their heap addresses
      // when their unique_ptrs are moved, even if ResultFields reallocates.
      aggregate_refs_.emplace_back(reference.get(), hidden.get());
      hidden->Expression = std::move(slot);
      slot = std::move(reference);
      HiddenAggregates.push_back(hidden.get());
      ResultFields.push_back(std::move(hidden));
    };
    // Such a column has no single value for a group, so a + SUM(b) is refused, and this check
    // makes no exception for a GROUP BY on a. Columns inside an aggregate are not reached, as the
    // call is moved out without being walked.
    if (node->Kind == kKindColumn && node->ColumnName != "*" &&
        std::ranges::none_of(aggregate_refs_, [&](const auto& ref) { return ref.first == node; })) {
      Statement->Verifier.ErrorAt(*node, "Invalid use of non-aggregated column in expression");
    }
    replace(node->Left);
    replace(node->Right);
    for (auto& argument : node->Arguments) replace(argument);
  }
}

// Must run after the verifier, as it copies the source table, field number and types that
// verification puts in the tokens. It also sets the flags from which the caller decides whether a
// GROUP BY is missing.
void TDataQuery::ClassifyColumn(TResultField& field) {
  TExpToken& expression = *field.Expression;
  TExpressionVerifier& verifier = Statement->Verifier;
  if (IsAggregateCall(&expression)) {
    AggregateSeen = true;
    field.AggregateKind = KindOf(expression.Code);
    TExpToken* argument = expression.GetArgument(0);
    // Refuses calls such as SUM(MAX(a)).
    if (ContainsAggregate(argument)) {
      verifier.ErrorAt(expression, "Invalid nesting of aggregate functions");
    }
    if (argument != nullptr && argument->Kind == kKindColumn && argument->ColumnName == "*") {
      field.CountStar = true;
      TSourceTable* table = FindSourceTable(argument->TableQualifier);
      if (table == nullptr) verifier.ErrorExpectedKind(*argument, {kKindColumn});
      field.SourceTable = table;
      field.TableName = table->CorrelationName;
      field.FieldName = "*";
      field.Computed = false;
    } else if (argument != nullptr && argument->Kind == kKindColumn) {
      // The argument is a plain column, so the aggregate can take its value from the source field;
      // Computed stays true only where an expression has to be evaluated for the argument.
      field.Computed = false;
      field.SourceTable = argument->SourceTable;
      field.FieldName = argument->ColumnName;
      field.TableName = argument->TableQualifier;
      field.SourceFieldNo = argument->FieldNo;
    } else {
      field.Computed = true;
      HasComputedColumns = true;
    }
    if (argument != nullptr) {
      // For an aggregate the Source values describe the argument, while the caller fills the
      // Result values from the call itself. The two can differ, so they must not be merged.
      field.SourceType = argument->DataType;
      field.SourceSubType = argument->SubType;
      field.SourceSize = static_cast<std::int16_t>(std::min(argument->DataSize, kMaxValueSize));
      field.SourceScale = argument->Scale;
    }
    if (field.AggregateKind == kAggregateAvg) HasAvg = true;
    if (field.AggregateKind == kAggregateStdDev) HasStdDev = true;
    if (field.AggregateKind == kAggregateRunSum) HasRunSum = true;
    if (field.AggregateKind == kAggregateList) {
      field.ListSeparator = ",";
      if (TExpToken* separator = expression.GetArgument(1)) {
        // Evaluated once, at preparation and with an empty context, so the separator is one fixed
        // text for the whole query. A null separator leaves the comma.
        EvaluateExpression(*separator, TEvaluationContext{});
        if (separator->IsNull == 0) field.ListSeparator = std::string(NodeText(*separator));
      }
    }
    return;
  }
  // An expression that reads no column does not count: 1 + 2 beside COUNT(*) needs no GROUP BY,
  // while a plain column beside it does.
  if (!field.Computed || ReferencesColumnOutsideAggregates(&expression)) NonAggregateSeen = true;
  if (!field.Computed) {
    field.SourceTable = expression.SourceTable;
    field.TableName = expression.TableQualifier;
    field.SourceFieldNo = expression.FieldNo;
  }
}

// Picks the given name or, failing that, one made from the column: SUM(Price) without a name gives
// "Sum Of Price", and SUM(Price * 2) gives "Sum Of Expr". Names are compared without regard to
// case and only with columns before position, so the caller must name the columns in order.
std::string TDataQuery::MakeColumnName(const TResultField& field, std::size_t position) const {
  std::string base = field.NameDerived ? std::string() : field.ResultName;
  // Keeps the last 60 characters, not the first.
  if (base.size() > 60) base = base.substr(base.size() - 60);
  if (base.empty()) {
    const bool has_column = !field.Computed && !field.FieldName.empty();
    if (field.CountStar) {
      base = "Count Of *";
    } else if (has_column) {
      base = NamePrefix(field.AggregateKind) + field.FieldName;
    } else {
      base = ExpressionName(field.AggregateKind);
    }
  }
  // The system fields' names are taken whatever precedes the column, the first one included.
  const auto taken = [&](const std::string& candidate) {
    if (CompareIgnoreCase(candidate, "RecordID") == 0 ||
        CompareIgnoreCase(candidate, "RecordHash") == 0) {
      return true;
    }
    return std::any_of(ResultFields.begin(), ResultFields.begin() + static_cast<std::ptrdiff_t>(position),
                       [&](const auto& other) {
                         return CompareIgnoreCase(candidate, other->ResultName) == 0;
                       });
  };
  std::string name = base;
  for (std::int32_t counter = 1; taken(name); ++counter) {
    const std::string suffix = "_" + std::to_string(counter);
    std::string cut = base;
    // The suffix is put on a fresh copy of base, so counters do not pile up: a second "Total"
    // becomes "Total_1", a third "Total_2". With a 60-character base and "_1", the first 2
    // characters are dropped and the result is 60 long again.
    if (cut.size() + suffix.size() > 60) cut = cut.substr(cut.size() + suffix.size() - 60);
    name = cut + suffix;
  }
  return name;
}

// The order of the steps carries the result: stars are expanded before counting, aggregates are
// extracted before verification, and types are settled before the naming and the final checks. The
// members in SetQueries must have been prepared already, because their column counts and types are
// compared at the end.
void TDataQuery::PrepareResultColumns() {
  ExpandStars();
  TExpressionVerifier& verifier = Statement->Verifier;
  // Tested before hidden columns are added, so those do not count towards the limit. Index 1024 is
  // the first column too many, and the error points there.
  if (ResultFields.size() > kMaxColumns) {
    const TResultField& extra = *ResultFields[kMaxColumns];
    verifier.Error(extra.Line, extra.Column, "Maximum number of columns (1024) exceeded");
  }
  // Aggregates inside expressions become hidden columns first.
  const std::size_t written = ResultFields.size();
  // The bound is fixed beforehand because ExtractAggregates appends to ResultFields. The columns
  // it adds are aggregate calls themselves and need no extraction.
  for (std::size_t i = 0; i < written; ++i) {
    TResultField& field = *ResultFields[i];
    if (field.Computed && !IsAggregateCall(field.Expression.get()) &&
        ContainsAggregate(field.Expression.get())) {
      field.PostAggregate = true;
      HasPostAggregates = true;
      HasComputedColumns = true;
      ExtractAggregates(field);
    } else if (field.Computed && !IsAggregateCall(field.Expression.get())) {
      HasComputedColumns = true;
    }
  }
  // ClassifyColumn sets both flags again in the next loop. SUM(a) * 2 is skipped there, but still
  // counts as an aggregate through its hidden SUM(a).
  AggregateSeen = false;
  NonAggregateSeen = false;
  for (std::size_t i = 0; i < ResultFields.size(); ++i) {
    TResultField& field = *ResultFields[i];
    // Numbers start at 1, and hidden columns get theirs after all the written ones.
    field.ResultFieldNo = static_cast<std::int16_t>(i + 1);
    if (!field.PostAggregate) {
      verifier.SetColumnCallback(this, &ResolveSourceColumn);
      verifier.Verify(*field.Expression, false, true);
      ClassifyColumn(field);
    }
    if (field.PostAggregate) continue;
    const TExpToken& expression = *field.Expression;
    field.ResultType = expression.DataType;
    field.ResultSubType = expression.SubType;
    field.ResultSize = static_cast<std::int16_t>(std::min(expression.DataSize, kMaxValueSize));
    field.ResultScale = expression.Scale;
    if (field.AggregateKind == kAggregateNone) {
      field.SourceType = field.ResultType;
      field.SourceSubType = field.ResultSubType;
      field.SourceSize = field.ResultSize;
      field.SourceScale = field.ResultScale;
    }
  }
  // Post-aggregate expressions read the hidden columns.
  for (auto& field : ResultFields) {
    // A second pass is needed because hidden columns stand behind the expressions that use them:
    // their types are known only once the loop above has finished.
    if (!field->PostAggregate) continue;
    verifier.SetColumnCallback(this, &ResolveResultColumn);
    verifier.Verify(*field->Expression, false, true);
    field->ResultType = field->Expression->DataType;
    field->ResultSubType = field->Expression->SubType;
    field->ResultSize =
        static_cast<std::int16_t>(std::min(field->Expression->DataSize, kMaxValueSize));
    field->ResultScale = field->Expression->Scale;
    field->SourceType = field->ResultType;
    field->SourceSubType = field->ResultSubType;
    field->SourceSize = field->ResultSize;
  }
  for (auto& field_ptr : ResultFields) {
    TResultField& field = *field_ptr;
    const TExpToken& expression = *field.Expression;
    if (field.SourceType == kDataTypeBlob) {
      HasBlobColumns = true;
      if (field.Computed) HasComputedBlob = true;
    }
    if (field.ResultType == kDataTypeString && field.ResultSize <= 1) {
      field.ResultSize = kMaxValueSize;
      field.SourceSize = kMaxValueSize;
    }
    if ((field.ResultType == kDataTypeBytes || field.ResultType == kDataTypeVarBytes) &&
        field.Computed) {
      // Tests the expression's own size: 600 is refused, 100 is kept, and an unknown size of 0
      // becomes 512 below.
      if (expression.DataSize > 512) {
        verifier.ErrorAt(*field.Expression,
                         "Maximum field size (512) exceeded for column expression " +
                             field.DisplayText);
      }
      if (field.ResultSize == 0) field.ResultSize = 512;
    }
    // A bare NULL is refused like an unknown type.
    if (field.ResultType == kDataTypeUnknown ||
        (expression.Kind == kKindConstant && expression.IsNull != 0)) {
      verifier.ErrorAt(*field.Expression, "Invalid column expression");
    }
  }
  for (std::size_t i = 0; i < ResultFields.size(); ++i) {
    ResultFields[i]->ResultName = MakeColumnName(*ResultFields[i], i);
  }
  // AggregateSeen is set only along with a column's AggregateKind, so the search below finds one.
  // That may be a hidden column, whose call kept its place in the statement when it was moved.
  if (AggregateSeen && NonAggregateSeen && !HasGroupBy) {
    const auto first = std::ranges::find_if(ResultFields, [](const auto& field) {
      return field->AggregateKind != kAggregateNone;
    });
    verifier.ErrorAt(*(*first)->Expression,
                     "Invalid use of aggregate function(s), the necessary GROUP BY clause is "
                     "missing");
  }
  // Hidden columns stand last, so the first VisibleColumnCount entries are exactly the visible
  // ones. For SUM(a) + COUNT(b) there are 3 entries, 2 of them hidden, which leaves 1.
  VisibleColumnCount = static_cast<std::int32_t>(ResultFields.size() - HiddenAggregates.size());
  if (Role == kRoleSubQuery && VisibleColumnCount > 1) {
    const TResultField& second = *ResultFields[1];
    verifier.ErrorAt(*second.Expression,
                     "The number of columns in an IN sub-query cannot be more than 1");
  }
  CheckSetColumns();
}

// Holds every member of the set operation against this query, whose column types are the targets.
// Columns pair up by position, and their names play no part.
void TDataQuery::CheckSetColumns() {
  TExpressionVerifier& verifier = Statement->Verifier;
  for (const auto& member : SetQueries) {
    if (member->VisibleColumnCount != VisibleColumnCount) {
      const auto& fields = member->ResultFields;
      // Chooses the column to blame. With 2 columns here and 3 in the member it is index 2, the
      // first surplus one; with 5 here and 3 there it is also index 2, the member's last.
      const std::size_t at =
          std::min<std::size_t>(static_cast<std::size_t>(VisibleColumnCount),
                                static_cast<std::size_t>(member->VisibleColumnCount) - 1);
      verifier.ErrorAt(*fields[at]->Expression,
                       "The number of columns in queries involved in a UNION, INTERSECT, or "
                       "EXCEPT operation must match");
    }
    const bool all = member->SetOperation == kSetUnionAll ||
                     member->SetOperation == kSetIntersectAll ||
                     member->SetOperation == kSetExceptAll;
    for (std::int32_t i = 0; i < VisibleColumnCount; ++i) {
      const TResultField& mine = *ResultFields[static_cast<std::size_t>(i)];
      const TResultField& theirs = *member->ResultFields[static_cast<std::size_t>(i)];
      if (mine.ResultType == kDataTypeBlob && !all) {
        verifier.ErrorAt(*mine.Expression,
                         "You cannot perform a UNION, INTERSECT, or EXCEPT operation without "
                         "the ALL clause on queries containing BLOB columns");
      }
      // Stand-alone tokens carry just the types into the check; the source also gets the member
      // column's position, so that an error can point at it.
      TExpToken target;
      target.DataType = mine.ResultType;
      target.SubType = mine.ResultSubType;
      TExpToken source;
      source.DataType = theirs.ResultType;
      source.SubType = theirs.ResultSubType;
      source.Line = theirs.Expression->Line;
      source.Column = theirs.Expression->Column;
      verifier.CheckAssignable(target, source, true);
    }
  }
}

// Replaces aggregate calls in HAVING with references to result columns that already compute them,
// and adds no column of its own. Having must be set, and PrepareResultColumns must have run,
// because the match needs each column's AggregateKind.
void TDataQuery::ResolveHavingAggregates() {
  std::vector<TExpToken*> pending{Having.get()};
  while (!pending.empty()) {
    TExpToken* node = pending.back();
    pending.pop_back();
    const auto replace = [&](std::unique_ptr<TExpToken>& slot) {
      if (slot == nullptr) return;
      if (!IsAggregateCall(slot.get())) {
        pending.push_back(slot.get());
        return;
      }
      TResultField* match = nullptr;
      // Hidden columns are searched too: HAVING SUM(a) > 10 is accepted when the select list has
      // SUM(a) alone or inside SUM(a) * 2. Without a match it is an error.
      for (const auto& field : ResultFields) {
        if (field->AggregateKind != kAggregateNone &&
            SameExpressionTree(field->Expression.get(), slot.get())) {
          match = field.get();
          break;
        }
      }
      if (match == nullptr) {
        Statement->Verifier.ErrorAt(*slot,
                                    "Expression in HAVING clause not found in source columns");
      }
      auto reference = std::make_unique<TExpToken>();
      reference->Kind = kKindColumn;
      reference->Text = slot->Text;
      reference->Line = slot->Line;
      reference->Column = slot->Column;
      aggregate_refs_.emplace_back(reference.get(), match);
      slot = std::move(reference);
    };
    replace(node->Left);
    replace(node->Right);
    for (auto& argument : node->Arguments) replace(argument);
  }
}

// The first real field name also becomes the result name, but a ResultName already set is kept. A
// star is left out, as it stands for no single column.
void TResultField::SetFieldName(const std::string& name) {
  if (name == FieldName) return;
  FieldName = name;
  if (ResultName.empty() && name != "*") ResultName = name;
}

}  // namespace dbe
