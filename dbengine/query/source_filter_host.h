// The expression host of a source table's filters: full-text search keeps the cursor's own word
// rules, and LASTAUTOINC and IDENT_CURRENT, which only the statement binds to their tables, are
// answered by the statement, so that a WHERE or join condition sees the same value as the select
// list. Owned by the source table; the cursor's filters point at it while it lives.
#pragma once

#include "dbengine/sql/expression_host.h"

namespace dbe {

class TDataQuery;

class TSourceFilterHost final : public TExpressionHost {
 public:
  explicit TSourceFilterHost(TDataQuery& query) : query_(query) {}

  // The host the filters had before this one (the cursor's text host); not owned.
  void SetTextHost(TExpressionHost* text_host) { text_host_ = text_host; }

  bool TextSearch(const TExpToken& column, std::string_view search_text) override;
  std::int32_t TextOccurs(const TExpToken& column, std::string_view search_text) override;
  std::int64_t LastAutoIncValue(const TExpToken& call) override;

 private:
  TDataQuery& query_;
  TExpressionHost* text_host_ = nullptr;
};

}  // namespace dbe
