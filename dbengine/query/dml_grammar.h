// The INSERT, UPDATE and DELETE grammars: target table, assigned columns and values, the source
// SELECT of an INSERT, the FROM list of UPDATE and DELETE, and their COMMIT clauses.
#pragma once

#include <memory>

namespace dbe {

class TDataQuery;
class TExpressionParser;
class TSourceTable;
struct TUpdateField;
struct TUpdateValue;

class TDataChangeGrammar {
 public:
  explicit TDataChangeGrammar(TDataQuery& query);
  // Each from the token after the statement's first keyword.
  void ParseInsert();
  void ParseUpdate();
  void ParseDelete();

 private:
  void ParseUpdateColumn(TUpdateField& field);
  void ParseValue(TUpdateValue& value, unsigned flags);
  void ParseInsertSource();
  void ParseChangeTrailer();
  TUpdateField& AddUpdateField();
  TUpdateValue& AddUpdateValue();

  TDataQuery& query_;
  TExpressionParser& parser_;
};

}  // namespace dbe
