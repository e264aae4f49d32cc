// The grid view's own filter: a condition over the dataset's fields, kept as text in the view's
// settings (and so in a layout file), that narrows the rows the grid shows without touching the
// dataset's own filter. Its language:
//   condition := term { OR term } ;  term := factor { AND factor } ;
//   factor    := NOT factor | ( condition ) | Field op literal | Field LIKE 'pattern'
//              | Field IS [NOT] NULL
//   op := = <> != < <= > >=   literal := 'text' (a quote doubled inside) | number
// Keywords ignore letter case. A NULL or empty value is blank: IS NULL holds for it and every
// comparison fails. Texts compare without letter case; a field of a number, date or flag type
// compares by value against a literal that reads as a number. LIKE takes % and _.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/classlib/data_set.h"
#include "platform/classlib/exception.h"
#include "platform/classlib/field_type.h"

namespace classlib {

// A filter text the grid cannot read.
class EGridFilterError : public Exception {
 public:
  explicit EGridFilterError(const std::string& message) : Exception(message) {}
};

// Number, date, time and flag types: their values order by value, not by their text.
bool FieldComparesAsNumber(TFieldType type);

class TGridFilter {
 public:
  // Throws EGridFilterError naming what it could not read.
  explicit TGridFilter(const std::string& text);
  ~TGridFilter();
  TGridFilter(TGridFilter&&) noexcept;
  TGridFilter& operator=(TGridFilter&&) noexcept;

  // Finds each named field in the dataset; a name it lacks reads as blank.
  void Bind(TDataSet& data_set);
  // Requires: Bind; the dataset stands on the record to test.
  bool Matches() const;
  // The condition written back in the language above, in a standard spelling.
  std::string Text() const;
  // The names of the fields the condition reads, in upper case.
  std::set<std::string> FieldNames() const;

  struct Node;

 private:
  std::unique_ptr<Node> root_;
};

// A column's filter-by-value choice, as its header's drop-down offers it.
struct TColumnFilterChoice {
  enum class TKind { All, Blanks, NonBlanks, Value };
  TKind Kind = TKind::All;
  std::string Value;  // for Value: the cell text to match
  bool operator==(const TColumnFilterChoice&) const = default;
};

// The filter with the field's own conditions (the parts joined by AND that name only that
// field) replaced by the choice; All leaves the field free. An unreadable filter is replaced.
std::string FilterWithColumnChoice(const std::string& filter, const std::string& field,
                                   const TColumnFilterChoice& choice);
// The field's choice in the filter when one of its AND parts is exactly a choice's condition.
std::optional<TColumnFilterChoice> ColumnChoiceIn(const std::string& filter,
                                                  const std::string& field);

}  // namespace classlib
