// The expression host a cursor's filters evaluate with by default: TEXTSEARCH and TEXTOCCURS
// over a record's field follow the word rules of the cursor's full-text index, so that a record
// test agrees with the index search.
#pragma once

#include "dbengine/sql/expression_host.h"

namespace dbe {

class TDataCursor;

class TCursorTextHost final : public TExpressionHost {
 public:
  explicit TCursorTextHost(TDataCursor& cursor) : cursor_(cursor) {}

  bool TextSearch(const TExpToken& column, std::string_view search_text) override;
  std::int32_t TextOccurs(const TExpToken& column, std::string_view search_text) override;

 private:
  // The bound table field's name (the word rules may differ per field).
  std::string FieldName(const TExpToken& column) const;

  TDataCursor& cursor_;
};

}  // namespace dbe
