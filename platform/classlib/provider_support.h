// The class library's provider interface, as far as the datasets here answer it: the operations
// a provider calls on a dataset to run transactions, statements and record updates, and to learn
// its parameters, table and default order. Each default is the framework's own answer; a dataset
// overrides what it serves. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/classlib/database_error.h"
#include "platform/classlib/params.h"

namespace classlib {

class TDataSet;

enum TUpdateKind : std::uint8_t { ukModify, ukInsert, ukDelete };
enum TUpdateAction : std::uint8_t { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };

enum TIndexOption : std::uint8_t {
  ixPrimary = 1,
  ixUnique = 2,
  ixDescending = 4,
  ixCaseInsensitive = 8,
  ixExpression = 16,
  ixNonMaintained = 32,
};
// A set of TIndexOption bits.
using TIndexOptions = std::uint8_t;

// An order of records by fields (';'-separated); DescFields names those that run downwards.
struct TIndexDef {
  std::string Name;
  std::string Fields;
  std::string DescFields;
  TIndexOptions Options = 0;
};

// A record update that failed, as a provider reports it: the message, the error code of the
// failure and that of the failure before it in the same run (0 for none).
class EUpdateError : public EDatabaseError {
 public:
  EUpdateError(const std::string& message, const std::string& context, int error_code,
               int previous_error)
      : EDatabaseError(message),
        context_(context),
        error_code_(error_code),
        previous_error_(previous_error) {}
  const std::string& Context() const { return context_; }
  int ErrorCode() const { return error_code_; }
  int PreviousError() const { return previous_error_; }

 private:
  std::string context_;
  int error_code_;
  int previous_error_;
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
  // The fields (';'-separated) that identify a record; none here.
  virtual std::string PSGetKeyFields() { return {}; }
  // The dataset's index definitions of the types (all of them for no types); none here.
  virtual std::vector<TIndexDef> PSGetIndexDefs(TIndexOptions /*types*/) { return {}; }
  // Brings the dataset back to its start before a provider reads it again; nothing here.
  virtual void PSReset() {}
  // The update error a provider reports for the exception: an EUpdateError stays itself
  // (its previous code taken from prev), any other carries the message with error code 0.
  virtual EUpdateError PSGetUpdateException(const std::exception& error,
                                            const EUpdateError* prev);
  // The dataset's parameters, or nullptr without any.
  virtual const TParams* PSGetParams() { return nullptr; }
  virtual void PSSetParams(const TParams& /*params*/) {}
  virtual std::string PSGetTableName() { return {}; }
  virtual void PSSetCommandText(const std::string& /*text*/) {}
};

// The table of a SELECT over one table, an UPDATE, an INSERT INTO or a DELETE FROM; '' for a
// join or another statement.
std::string GetTableNameFromSQL(const std::string& sql);
// The definitions having one of the types (all of them for no types), in order.
std::vector<TIndexDef> SelectIndexDefs(const std::vector<TIndexDef>& defs, TIndexOptions types);
// The ORDER BY of the text as an order over the dataset's fields; nullopt without an ORDER BY
// or when one of its terms is not a field of the dataset.
std::optional<TIndexDef> GetIndexForOrderBy(const std::string& sql, const TDataSet& data_set);

}  // namespace classlib
