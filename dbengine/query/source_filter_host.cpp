/*
 * Answers the calls a source table's filters cannot settle from a record: text searches go to the
 * host installed before this one, or find nothing without one, and auto-increment values come from
 * the query.
 */
#include "dbengine/query/source_filter_host.h"

#include "dbengine/query/data_query.h"

namespace dbe {

bool TSourceFilterHost::TextSearch(const TExpToken& column, std::string_view search_text) {
  return text_host_ != nullptr && text_host_->TextSearch(column, search_text);
}

std::int32_t TSourceFilterHost::TextOccurs(const TExpToken& column, std::string_view search_text) {
  return text_host_ != nullptr ? text_host_->TextOccurs(column, search_text) : 0;
}

std::int64_t TSourceFilterHost::LastAutoIncValue(const TExpToken& call) {
  return query_.LastAutoIncValue(call);
}

}  // namespace dbe
