// Reads a grid filter text into a small tree (a recursive descent over its tokens), tests
// records against it and writes it back; the column choices edit its top-level AND parts.
#include "platform/classlib/grid_filter.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <set>
#include <string_view>

#include "platform/classlib/field.h"
#include "platform/classlib/text_compare.h"

namespace classlib {

// Types outside this list are compared as text by Evaluate.
bool FieldComparesAsNumber(TFieldType type) {
  switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftFloat: case ftCurrency:
    case ftBCD: case ftDate: case ftTime: case ftDateTime: case ftAutoInc: case ftLargeint:
      return true;
    default:
      return false;
  }
}

// One node of the parsed condition. And, Or and Not use only their children; the other kinds are
// leaves that name a field, with op and literal filled as the kind needs.
struct TGridFilter::Node {
  enum class TKind { And, Or, Not, Compare, Like, IsNull, IsNotNull };
  TKind kind = TKind::Compare;
  std::vector<std::unique_ptr<Node>> children;  // And, Or: two or more; Not: one
  std::string field;
  std::string op;       // Compare: = <> < <= > >=
  std::string literal;  // the text, or a number as written
  bool literal_is_number = false;
  // Not owned: it points at a field of the dataset last bound, which must still exist when the
  // filter is tested. Null until Bind, or when the dataset lacks the name.
  const TField* bound = nullptr;
};

// A named namespace: the build joins sources, and these helpers' names are common ones.
namespace grid_filter_parts {

using Node = TGridFilter::Node;
using NodeKind = TGridFilter::Node::TKind;

struct Token {
  enum class TKind { Name, Text, Number, Symbol, End };
  TKind kind = TKind::End;
  std::string text;
};

// Cuts the text into tokens and closes the list with one End token, so the parser can peek without
// a bounds check. Qty>=-5 gives the name Qty, the symbol >= and the number -5.
std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t at = 0;
  auto is_name_char = [](char c) {
    // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
  };
  while (at < text.size()) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++at;
    } else if (c == '\'') {
      std::string value;
      ++at;
      for (;;) {
        if (at >= text.size()) throw EGridFilterError("unterminated text in the filter");
        // A doubled quote stands for one quote and the text goes on; a single one ends it. 'it''s'
        // reads as it's.
        if (text[at] == '\'') {
          if (at + 1 < text.size() && text[at + 1] == '\'') {
            value += '\'';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        value += text[at++];
      }
      tokens.push_back({Token::TKind::Text, std::move(value)});
    } else if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
               (c == '-' && at + 1 < text.size() &&
                std::isdigit(static_cast<unsigned char>(text[at + 1])) != 0)) {
      // Steps over the first digit or the minus sign. The scan accepts several dots, so 1.2.3
      // becomes one Number token, which ReadNumber later refuses and Evaluate then compares as
      // text.
      const std::size_t start = at++;
      while (at < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[at])) != 0 || text[at] == '.')) {
        ++at;
      }
      tokens.push_back({Token::TKind::Number, std::string(text.substr(start, at - start))});
    } else if (is_name_char(c)) {
      // The number branch has already claimed leading digits, so a name cannot start with one.
      // Keywords come out as names too; the parser tells them apart by position.
      const std::size_t start = at;
      while (at < text.size() && is_name_char(text[at])) ++at;
      tokens.push_back({Token::TKind::Name, std::string(text.substr(start, at - start))});
    } else {
      static constexpr std::string_view kTwoChar[] = {"<>", "!=", "<=", ">="};
      // A two-character operator wins over its first character, so <= is not read as < and =. An
      // exclamation mark passes only as part of such a pair.
      std::string symbol(1, c);
      for (std::string_view pair : kTwoChar) {
        if (text.substr(at, 2) == pair) symbol = std::string(pair);
      }
      if (symbol.size() == 1 && std::string_view("=<>()").find(c) == std::string_view::npos) {
        throw EGridFilterError(std::string("unexpected character '") + c + "' in the filter");
      }
      at += symbol.size();
      // Both spellings of "not equal" become <> here, so CompareHolds and Render need to know only
      // one.
      tokens.push_back({Token::TKind::Symbol, symbol == "!=" ? "<>" : symbol});
    }
  }
  tokens.push_back({});
  return tokens;
}

// Each precedence level has its method: Condition joins terms by OR, Term joins factors by AND,
// and Factor reads a NOT, a bracket or a single test. A=1 OR B=2 AND C=3 thus becomes Or(A=1,
// And(B=2, C=3)). The token list must end with End.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  std::unique_ptr<Node> Parse() {
    std::unique_ptr<Node> root = Condition();
    // Without this check A=1 B=2 would be accepted and its second half silently dropped.
    if (Peek().kind != Token::TKind::End) throw EGridFilterError("unexpected '" + Peek().text + "' in the filter");
    return root;
  }

 private:
  // Nesting deeper than this is refused, so a hostile text cannot exhaust the stack.
  static constexpr int kMaxDepth = 64;

  const Token& Peek() const { return tokens_[at_]; }
  // Does not move past the last token, so at_ stays inside the list and Peek remains valid at the
  // end.
  Token Take() { return tokens_[at_ == tokens_.size() - 1 ? at_ : at_++]; }
  // Moves on only when the word matches; after false the same token is there for the next
  // alternative. Quoted text is another token kind, so 'and' in quotes is not taken for a keyword.
  bool TakeKeyword(std::string_view word) {
    if (Peek().kind != Token::TKind::Name || AnsiCompareText(Peek().text, word) != 0) return false;
    ++at_;
    return true;
  }
  bool TakeSymbol(std::string_view symbol) {
    if (Peek().kind != Token::TKind::Symbol || Peek().text != symbol) return false;
    ++at_;
    return true;
  }

  // Reads one part, then more for as long as the word follows. A lone part is returned as it is,
  // so a join has at least two children, and A AND B AND C is one node with three.
  std::unique_ptr<Node> Joined(NodeKind kind, std::string_view word,
                               std::unique_ptr<Node> (Parser::*part)()) {
    std::unique_ptr<Node> first = (this->*part)();
    // Only peeks at the word, because the loop below takes it together with the part after it.
    if (Peek().kind != Token::TKind::Name || AnsiCompareText(Peek().text, word) != 0) return first;
    auto joined = std::make_unique<Node>();
    joined->kind = kind;
    joined->children.push_back(std::move(first));
    while (TakeKeyword(word)) joined->children.push_back((this->*part)());
    return joined;
  }

  std::unique_ptr<Node> Condition() {
    // Each open bracket comes back here through Factor, so depth_ bounds the recursion. The
    // outermost call counts as 1: 63 nested brackets pass and the 64th throws.
    if (++depth_ > kMaxDepth) throw EGridFilterError("the filter nests too deeply");
    std::unique_ptr<Node> node = Joined(NodeKind::Or, "OR", &Parser::Term);
    --depth_;
    return node;
  }
  std::unique_ptr<Node> Term() { return Joined(NodeKind::And, "AND", &Parser::Factor); }

  std::unique_ptr<Node> Factor() {
    // NOT covers just the next factor: NOT A=1 AND B=2 reads as And(Not(A=1), B=2).
    if (TakeKeyword("NOT")) {
      // A run of NOTs recurses without passing through Condition, so it has to count its own
      // depth.
      if (++depth_ > kMaxDepth) throw EGridFilterError("the filter nests too deeply");
      auto node = std::make_unique<Node>();
      node->kind = NodeKind::Not;
      node->children.push_back(Factor());
      --depth_;
      return node;
    }
    if (TakeSymbol("(")) {
      std::unique_ptr<Node> inner = Condition();
      if (!TakeSymbol(")")) throw EGridFilterError("a ')' is missing in the filter");
      // Brackets leave no node behind; the shape of the tree carries the grouping, and Render
      // writes brackets from it.
      return inner;
    }
    if (Peek().kind != Token::TKind::Name) {
      throw EGridFilterError("a field name is missing in the filter");
    }
    auto node = std::make_unique<Node>();
    node->field = Take().text;
    if (TakeKeyword("IS")) {
      // The optional NOT is consumed by the test itself, so NULL must come next in either case.
      node->kind = TakeKeyword("NOT") ? NodeKind::IsNotNull : NodeKind::IsNull;
      if (!TakeKeyword("NULL")) throw EGridFilterError("NULL is missing after IS in the filter");
      return node;
    }
    if (TakeKeyword("LIKE")) {
      node->kind = NodeKind::Like;
      if (Peek().kind != Token::TKind::Text) throw EGridFilterError("LIKE needs a quoted pattern");
      node->literal = Take().text;
      return node;
    }
    // Brackets are symbols as well and are ruled out here; what remains is one of the six
    // comparison operators.
    if (Peek().kind != Token::TKind::Symbol || Peek().text == "(" || Peek().text == ")") {
      throw EGridFilterError("a comparison is missing after " + node->field + " in the filter");
    }
    node->op = Take().text;
    if (Peek().kind != Token::TKind::Text && Peek().kind != Token::TKind::Number) {
      throw EGridFilterError("a value is missing after " + node->field + " " + node->op);
    }
    // Must be read before Take moves on. Render uses it to leave numbers unquoted; Evaluate
    // ignores it and tries any literal as a number.
    node->literal_is_number = Peek().kind == Token::TKind::Number;
    node->literal = Take().text;
    return node;
  }

  std::vector<Token> tokens_;
  std::size_t at_ = 0;
  int depth_ = 0;
};

// The whole text must be a number: 12.5 is read, while 12 kg, an empty text or a value out of
// range gives nothing. from_chars ignores the locale, so the decimal mark is a point.
std::optional<double> ReadNumber(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
  return value;
}

// The null test comes first because a field the dataset lacks, or a filter not yet bound, has no
// object to ask.
bool IsBlank(const TField* field) {
  return field == nullptr || field->IsNull() || field->AsString().empty();
}

// % any run of characters, _ one; letter case ignored.
bool LikeMatches(std::string_view text, std::string_view pattern) {
  // The classic two-pointer walk with one back-track point: linear in practice, no recursion.
  std::size_t t = 0, p = 0, star_p = std::string_view::npos, star_t = 0;
  while (t < text.size()) {
    // The wildcard is tested before plain equality; otherwise a percent sign in the text would use
    // it up as an ordinary character.
    if (p < pattern.size() && pattern[p] == '%') {
      star_p = p++;
      star_t = t;
    } else if (p < pattern.size() && (pattern[p] == '_' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star_p != std::string_view::npos) {
      // On a mismatch the last % swallows one more character and the rest of the pattern is tried
      // again. For ABAC against A%C it takes nothing, then B, then BA, after which C matches.
      p = star_p + 1;
      t = ++star_t;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  // The text is used up, so the match holds only if nothing but % was left in the pattern.
  return p == pattern.size();
}

// The order is negative, zero or positive as the field's value is below, equal to or above the
// literal.
bool CompareHolds(const std::string& op, int order) {
  if (op == "=") return order == 0;
  if (op == "<>") return order != 0;
  if (op == "<") return order < 0;
  if (op == "<=") return order <= 0;
  if (op == ">") return order > 0;
  return order >= 0;  // >=
}

// Logic is two-valued: a comparison with a blank is false, not unknown. For a blank Qty, Qty <> 5
// therefore fails while NOT Qty = 5 holds.
bool Evaluate(const Node& node) {
  switch (node.kind) {
    case NodeKind::And:
      for (const auto& child : node.children) {
        if (!Evaluate(*child)) return false;
      }
      return true;
    case NodeKind::Or:
      for (const auto& child : node.children) {
        if (Evaluate(*child)) return true;
      }
      return false;
    case NodeKind::Not:
      return !Evaluate(*node.children.front());
    case NodeKind::IsNull:
      return IsBlank(node.bound);
    case NodeKind::IsNotNull:
      return !IsBlank(node.bound);
    case NodeKind::Like:
      // A blank fails even the pattern '%'. Both sides are upper-cased because LikeMatches
      // compares characters exactly.
      return !IsBlank(node.bound) &&
             LikeMatches(AnsiUpperCase(node.bound->AsString()), AnsiUpperCase(node.literal));
    case NodeKind::Compare: {
      if (IsBlank(node.bound)) return false;
      if (FieldComparesAsNumber(node.bound->DataType())) {
        // By value 10 is above 9, though as text it sorts below. A literal that is no number falls
        // through to the text comparison, even for a numeric field.
        if (const std::optional<double> number = ReadNumber(node.literal)) {
          const double value = node.bound->AsFloat();
          return CompareHolds(node.op, value < *number ? -1 : (*number < value ? 1 : 0));
        }
      }
      return CompareHolds(node.op, AnsiCompareText(node.bound->AsString(), node.literal));
    }
  }
  return false;
}

// Joins and NOT name no field and get null; binding again overwrites the earlier pointers.
void BindNode(Node& node, TDataSet& data_set) {
  node.bound = node.field.empty() ? nullptr : data_set.FindField(node.field);
  for (auto& child : node.children) BindNode(*child, data_set);
}

// Undoes what Tokenize does to quotes, so a rendered literal reads back unchanged.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// With inner set, a join gets brackets. A=1 OR B=2 AND C=3 comes back as A = 1 OR (B = 2 AND C =
// 3), which parses to the same tree.
std::string Render(const Node& node, bool inner) {
  switch (node.kind) {
    case NodeKind::And:
    case NodeKind::Or: {
      const char* joint = node.kind == NodeKind::And ? " AND " : " OR ";
      std::string text;
      for (const auto& child : node.children) {
        if (!text.empty()) text += joint;
        text += Render(*child, true);
      }
      return inner ? "(" + text + ")" : text;
    }
    case NodeKind::Not:
      return "NOT " + Render(*node.children.front(), true);
    case NodeKind::IsNull:
      return node.field + " IS NULL";
    case NodeKind::IsNotNull:
      return node.field + " IS NOT NULL";
    case NodeKind::Like:
      return node.field + " LIKE " + Quoted(node.literal);
    case NodeKind::Compare:
      return node.field + " " + node.op + " " +
             (node.literal_is_number ? node.literal : Quoted(node.literal));
  }
  return {};
}

void FieldsOf(const Node& node, std::set<std::string>& fields) {
  // Upper case makes Qty and QTY count as one field, which NamesOnly relies on.
  if (!node.field.empty()) fields.insert(AnsiUpperCase(node.field));
  for (const auto& child : node.children) FieldsOf(*child, fields);
}

// The parts joined by AND at the top, the filter itself when it is not such a join.
std::vector<std::unique_ptr<Node>> TopLevelParts(std::unique_ptr<Node> root) {
  std::vector<std::unique_ptr<Node>> parts;
  if (root == nullptr) return parts;
  // Only the topmost AND is opened: A=1 AND (B=2 OR C=3) gives two parts, the second still an Or.
  if (root->kind == NodeKind::And) return std::move(root->children);
  parts.push_back(std::move(root));
  return parts;
}

// A blank and an unreadable filter both give null, which the column choices treat as having no
// conditions; the TGridFilter constructor throws instead.
std::unique_ptr<Node> ParseOrNull(const std::string& filter) {
  if (filter.find_first_not_of(" \t\r\n") == std::string::npos) return nullptr;
  try {
    return Parser(Tokenize(filter)).Parse();
  } catch (const EGridFilterError&) {
    return nullptr;
  }
}

// A part may test the field more than once: Qty=1 OR Qty=2 names only Qty, whereas Qty=1 OR Size=2
// does not.
bool NamesOnly(const Node& node, const std::string& field) {
  std::set<std::string> fields;
  FieldsOf(node, fields);
  return fields.size() == 1 && *fields.begin() == AnsiUpperCase(field);
}

}  // namespace grid_filter_parts

namespace gfp = grid_filter_parts;

TGridFilter::TGridFilter(const std::string& text) : root_(gfp::Parser(gfp::Tokenize(text)).Parse()) {}
// Defaulted here, where Node is complete, as unique_ptr needs that to delete it. A moved-from
// filter has no root, and the methods below dereference it untested, so only assign to it or
// destroy it.
TGridFilter::~TGridFilter() = default;
TGridFilter::TGridFilter(TGridFilter&&) noexcept = default;
TGridFilter& TGridFilter::operator=(TGridFilter&&) noexcept = default;

void TGridFilter::Bind(TDataSet& data_set) { gfp::BindNode(*root_, data_set); }

bool TGridFilter::Matches() const { return gfp::Evaluate(*root_); }

std::string TGridFilter::Text() const { return gfp::Render(*root_, false); }

std::set<std::string> TGridFilter::FieldNames() const {
  std::set<std::string> fields;
  gfp::FieldsOf(*root_, fields);
  return fields;
}

// Drops the field's own parts and appends the new one last. Choosing Blanks for Qty in Qty > 5 AND
// Size = 2 gives Size = 2 AND Qty IS NULL.
std::string FilterWithColumnChoice(const std::string& filter, const std::string& field,
                                   const TColumnFilterChoice& choice) {
  std::vector<std::unique_ptr<TGridFilter::Node>> parts = gfp::TopLevelParts(gfp::ParseOrNull(filter));
  std::erase_if(parts, [&](const std::unique_ptr<TGridFilter::Node>& part) { return gfp::NamesOnly(*part, field); });
  if (choice.Kind != TColumnFilterChoice::TKind::All) {
    auto added = std::make_unique<TGridFilter::Node>();
    added->field = field;
    switch (choice.Kind) {
      case TColumnFilterChoice::TKind::Blanks: added->kind = gfp::NodeKind::IsNull; break;
      case TColumnFilterChoice::TKind::NonBlanks: added->kind = gfp::NodeKind::IsNotNull; break;
      default:
        added->kind = gfp::NodeKind::Compare;
        added->op = "=";
        // The literal stays marked as text and is written in quotes, even for a numeric column;
        // Evaluate still compares it by value there.
        added->literal = choice.Value;
        break;
    }
    parts.push_back(std::move(added));
  }
  if (parts.empty()) return {};
  // A lone part needs no brackets. Among several, an Or part gets them from Render, which keeps it
  // from merging with its neighbours.
  if (parts.size() == 1) return gfp::Render(*parts.front(), false);
  TGridFilter::Node joined;
  joined.kind = gfp::NodeKind::And;
  joined.children = std::move(parts);
  return gfp::Render(joined, false);
}

// Returns the first part that fits and passes over the field's other conditions: Qty > 5 AND Qty =
// 7 gives the value 7.
std::optional<TColumnFilterChoice> ColumnChoiceIn(const std::string& filter,
                                                  const std::string& field) {
  for (const auto& part : gfp::TopLevelParts(gfp::ParseOrNull(filter))) {
    if (!gfp::NamesOnly(*part, field)) continue;
    switch (part->kind) {
      case gfp::NodeKind::IsNull: return TColumnFilterChoice{TColumnFilterChoice::TKind::Blanks, {}};
      case gfp::NodeKind::IsNotNull: return TColumnFilterChoice{TColumnFilterChoice::TKind::NonBlanks, {}};
      case gfp::NodeKind::Compare:
        if (part->op == "=") return TColumnFilterChoice{TColumnFilterChoice::TKind::Value, part->literal};
        break;
      default:
        break;
    }
  }
  return std::nullopt;
}

}  // namespace classlib
