// The class library's provider interface, as far as the datasets here answer it: the operations
// a provider calls on a dataset to run transactions, statements and record updates, and to learn
// its parameters, table and default order. Each default is the framework's own answer; a dataset
// overrides what it serves. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/classlib/params.h"

namespace classlib {

class TDataSet;

enum TUpdateKind : std::uint8_t { ukModify, ukInsert, ukDelete };
enum TUpdateAction : std::uint8_t { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };

// An order of records by fields (';'-separated); DescFields names those that run downwards.
struct TIndexDef {
  std::string Name;
  std::string Fields;
  std::string DescFields;
};

class IProviderSupport {
 public:
  virtual ~IProviderSupport() = default;

  virtual void PSStartTransaction() {}
  virtual void PSEndTransaction(bool /*commit*/) {}
  virtual bool PSInTransaction() { return false; }
  virtual bool PSIsSQLBased() { return false; }
  virtual bool PSIsSQLSupported() { return false; }
  virtual std::string PSGetQuoteChar() { return ""; }
  // Runs the statement with the parameters and returns the rows it affected; result_set, when
  // given, receives the dataset the statement ran through. "This dataset cannot run SQL
  // statements" here.
  virtual int PSExecuteStatement(const std::string& sql, const TParams& params,
                                 std::unique_ptr<TDataSet>* result_set);
  // Runs the dataset's own command: "This dataset cannot execute a command" here.
  virtual void PSExecute();
  // Applies one changed record of delta (its fields' OldValue and NewValue); false when the
  // dataset left the update to the provider.
  virtual bool PSUpdateRecord(TUpdateKind /*kind*/, TDataSet& /*delta*/) { return false; }
  virtual std::optional<TIndexDef> PSGetDefaultOrder() { return std::nullopt; }
  // The dataset's parameters, or nullptr without any.
  virtual const TParams* PSGetParams() { return nullptr; }
  virtual void PSSetParams(const TParams& /*params*/) {}
  virtual std::string PSGetTableName() { return {}; }
  virtual void PSSetCommandText(const std::string& /*text*/) {}
};

// The table of a SELECT over one table, an UPDATE, an INSERT INTO or a DELETE FROM; '' for a
// join or another statement.
std::string GetTableNameFromSQL(const std::string& sql);
// The ORDER BY of the text as an order over the dataset's fields; nullopt without an ORDER BY
// or when one of its terms is not a field of the dataset.
std::optional<TIndexDef> GetIndexForOrderBy(const std::string& sql, const TDataSet& data_set);

}  // namespace classlib
