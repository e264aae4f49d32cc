// The operator levels of TExpressionParser's grammar, lowest precedence first: OR, AND, NOT,
// predicates, additive, multiplicative, signs. Primaries are in expression_primary.cpp.
// A level that fails drops its partial tree with it: every operand is owned as soon as made.
#include "dbengine/sql/expression_parser.h"

namespace dbe {
namespace {

// Both trees arrive by value, so whichever argument the caller evaluates first, a throw in the
// other still frees the one already made.
std::unique_ptr<TExpToken> MakeBinary(std::unique_ptr<TExpToken> node, TExpCode code,
                                      std::unique_ptr<TExpToken> left) {
  node->Kind = kKindBinary;
  node->Code = code;
  node->Left = std::move(left);
  return node;
}

}  // namespace

// Each level reads its operands from the next level down and loops on its own operator, so chains
// grow to the left: "a OR b OR c" becomes (a OR b) OR c. The loop keeps long chains off the call
// stack.
std::unique_ptr<TExpToken> TExpressionParser::ParseExpression(TParseFlags flags) {
  std::unique_ptr<TExpToken> tree = ParseAndLevel(flags);
  while (IsKeyword("OR")) {
    // The first operand is parsed with the caller's flags and may be a bare star. That is only
    // refused here, once an operator turns out to follow it; later operands lose the permission
    // through WithoutStar.
    CheckNotStar(*tree);
    MarkStart();
    // NewToken takes its text from the current token, so it has to run while the operator is still
    // current, before NextToken.
    auto node = MakeBinary(NewToken(), kCodeOr, std::move(tree));
    node->DataType = kDataTypeBoolean;
    NextToken();
    node->Right = ParseAndLevel(WithoutStar(flags));
    tree = std::move(node);
  }
  return tree;
}

// AND sits one level below OR and so binds tighter: "a OR b AND c" gives OR(a, AND(b, c)).
std::unique_ptr<TExpToken> TExpressionParser::ParseAndLevel(TParseFlags flags) {
  std::unique_ptr<TExpToken> tree = ParseNotLevel(flags);
  while (IsKeyword("AND")) {
    CheckNotStar(*tree);
    MarkStart();
    auto node = MakeBinary(NewToken(), kCodeAnd, std::move(tree));
    node->DataType = kDataTypeBoolean;
    NextToken();
    node->Right = ParseNotLevel(WithoutStar(flags));
    tree = std::move(node);
  }
  return tree;
}

// One NOT only: a second NOT is read as a column named NOT.
std::unique_ptr<TExpToken> TExpressionParser::ParseNotLevel(TParseFlags flags) {
  // The operand of NOT is one whole predicate, so "NOT a = 1" negates the comparison, while "NOT a
  // AND b" reads as (NOT a) AND b.
  if (!IsKeyword("NOT")) return ParsePredicate(flags);
  MarkStart();
  auto node = NewToken();
  node->Kind = kKindUnary;
  node->Code = kCodeNot;
  node->DataType = kDataTypeBoolean;
  NextToken();
  node->Left = ParsePredicate(WithoutStar(flags));
  return node;
}

// Predicates do not chain: "a = b = c" leaves "= c" unread.
std::unique_ptr<TExpToken> TExpressionParser::ParsePredicate(TParseFlags flags) {
  std::unique_ptr<TExpToken> left = ParseAdditive(flags);
  const int type = TokenType();
  if (type == '=' || type == '<' || type == '>') return ParseComparison(std::move(left), flags);
  // A NOT met here comes after an operand and can only open NOT LIKE, NOT BETWEEN or NOT IN; the
  // leading NOT is taken one level up.
  if (IsKeyword("NOT")) return ParseNotPredicate(std::move(left), flags);
  if (IsKeyword("LIKE") || IsKeyword("BETWEEN") || IsKeyword("IN")) {
    return ParseListPredicate(std::move(left), flags);
  }
  if (IsKeyword("IS")) return ParseIsNull(std::move(left), flags);
  return left;
}

// "<" and ">" join with a following ">", "<" or "=" into one operator; its text is the marked
// text, so "< >" keeps its blank.
std::unique_ptr<TExpToken> TExpressionParser::ParseComparison(std::unique_ptr<TExpToken> left,
                                                              TParseFlags flags) {
  CheckNotStar(*left);
  MarkStart();
  // Kept because NextToken moves off the first character, and the choice of operator below still
  // depends on it.
  const int first = TokenType();
  auto node = MakeBinary(NewToken(), kCodeEqual, std::move(left));
  node->DataType = kDataTypeBoolean;
  NextToken();
  if (first == '<') {
    // The code starts as plain "<" and is replaced only if a second character joins: "<" then ">"
    // gives not-equal, "<" then "=" gives less-or-equal. A leading "=" joins with nothing.
    node->Code = kCodeLess;
    if (TokenIs('>') || TokenIs('=')) {
      node->Code = TokenIs('>') ? kCodeNotEqual : kCodeLessEqual;
      node->Text = MarkedText();
      NextToken();
    }
  } else if (first == '>') {
    node->Code = kCodeGreater;
    if (TokenIs('<') || TokenIs('=')) {
      node->Code = TokenIs('<') ? kCodeNotEqual : kCodeGreaterEqual;
      node->Text = MarkedText();
      NextToken();
    }
  }
  // The right side is an additive expression, so "a < b + 1" compares a with the whole sum.
  node->Right = ParseAdditive(WithoutStar(flags));
  return node;
}

// Builds a list node whose first argument is the tested value; the operands follow in source
// order, and the evaluator has to rely on that order. The negation lives in the node's code, so no
// separate NOT node is made.
std::unique_ptr<TExpToken> TExpressionParser::ParseNotPredicate(std::unique_ptr<TExpToken> left,
                                                                TParseFlags flags) {
  CheckNotStar(*left);
  MarkStart();
  auto node = NewToken();
  node->Kind = kKindList;
  node->DataType = kDataTypeBoolean;
  node->AddArgument(std::move(left));
  NextToken();
  const bool is_between = IsKeyword("BETWEEN");
  const bool is_like = IsKeyword("LIKE");
  const bool is_in = IsKeyword("IN");
  if (!is_between && !is_like && !is_in) ErrorExpected("expression", false);
  // The flag test reports the marked words, "NOT LIKE" as written.
  if ((flags & kAllowPredicates) == 0) ErrorInvalid(true);
  // Taken while LIKE, BETWEEN or IN is still the current word, since the operand parsers start by
  // stepping past it.
  node->Text = MarkedText();
  if (is_between) {
    node->Code = kCodeNotBetween;
    ParseBetweenOperands(*node, flags);
  } else if (is_like) {
    node->Code = kCodeNotLike;
    ParseLikeOperands(*node, flags);
  } else {
    // Both codes are handed over because list and sub-query can only be told apart after the
    // opening parenthesis.
    ParseInOperands(*node, kCodeNotInList, kCodeNotInSelect, flags);
  }
  return node;
}

// Makes the same node shape as ParseNotPredicate, with the value first and the operands behind it,
// but from a single word, so the text NewToken gave it can stay.
std::unique_ptr<TExpToken> TExpressionParser::ParseListPredicate(std::unique_ptr<TExpToken> left,
                                                                 TParseFlags flags) {
  CheckNotStar(*left);
  MarkStart();
  // Reported on the word itself.
  if ((flags & kAllowPredicates) == 0) ErrorInvalid(false);
  auto node = NewToken();
  node->Kind = kKindList;
  node->DataType = kDataTypeBoolean;
  node->AddArgument(std::move(left));
  if (IsKeyword("LIKE")) {
    node->Code = kCodeLike;
    ParseLikeOperands(*node, flags);
  } else if (IsKeyword("BETWEEN")) {
    node->Code = kCodeBetween;
    ParseBetweenOperands(*node, flags);
  } else {
    ParseInOperands(*node, kCodeInList, kCodeInSelect, flags);
  }
  return node;
}

// At LIKE: pattern and optional ESCAPE character.
void TExpressionParser::ParseLikeOperands(TExpToken& node, TParseFlags flags) {
  NextToken();
  node.AddArgument(ParseAdditive(WithoutStar(flags)));
  if (IsKeyword("ESCAPE")) {
    NextToken();
    // The escape becomes a third argument, so the argument count tells whether one was given. As a
    // primary it ends before any operator that follows.
    node.AddArgument(ParsePrimary(WithoutStar(flags)));
  }
}

// At BETWEEN: low AND high.
void TExpressionParser::ParseBetweenOperands(TExpToken& node, TParseFlags flags) {
  NextToken();
  // An additive expression stops at AND, which leaves that word for the range. In "x BETWEEN 1 AND
  // 5 AND y" the first AND separates the bounds and the second returns to ParseAndLevel.
  node.AddArgument(ParseAdditive(WithoutStar(flags)));
  ExpectKeyword("AND");
  NextToken();
  node.AddArgument(ParseAdditive(WithoutStar(flags)));
}

// At IN: a parenthesised list or nested SELECT.
void TExpressionParser::ParseInOperands(TExpToken& node, TExpCode list_code,
                                        TExpCode select_code, TParseFlags flags) {
  NextToken();
  ExpectAndSkip('(');
  if (IsKeyword("SELECT")) {
    node.Code = select_code;
    ParseNestedSelect(node, flags);
  } else {
    node.Code = list_code;
    // One element is read before any comma is looked for, so the list code goes with at least one
    // element behind the tested value.
    node.AddArgument(ParseAdditive(WithoutStar(flags)));
    while (SkipChar(',')) node.AddArgument(ParseAdditive(WithoutStar(flags)));
  }
  ExpectAndSkip(')');
}

// The nested query belongs to the current query; the parser's Query is the nested one while
// the owner parses the statement, and is restored also when that fails.
void TExpressionParser::ParseNestedSelect(TExpToken& node, TParseFlags flags) {
  if ((flags & kAllowSubQueries) == 0 || Owner == nullptr) ErrorInvalid(false);
  MarkStart();
  auto column = NewToken();
  column->Kind = kKindColumn;
  // The nested query is created with the outer one as its parent, so this must come before Query
  // is switched.
  void* nested = Owner->CreateNestedQuery(Query);
  if (nested == nullptr) ErrorInvalid(false);
  column->OwnerQuery = nested;
  void* const outer = Query;
  Query = nested;
  try {
    // The owner reads the SELECT through this same parser and must stop at the closing
    // parenthesis, which ParseInOperands expects next. The returned text becomes the text of the
    // column node that stands for the sub-query.
    column->Text = Owner->ParseNestedSelect(*this);
  } catch (...) {
    Query = outer;
    throw;
  }
  Query = outer;
  node.AddArgument(std::move(column));
}

// Turns the NULL test into an ordinary comparison with a NULL constant: IS NULL becomes "=", IS
// NOT NULL becomes "<>". This works because CompareValues treats two NULLs as equal.
std::unique_ptr<TExpToken> TExpressionParser::ParseIsNull(std::unique_ptr<TExpToken> left,
                                                          TParseFlags flags) {
  CheckNotStar(*left);
  MarkStart();
  auto node = MakeBinary(NewToken(), kCodeEqual, std::move(left));
  node->DataType = kDataTypeBoolean;
  NextToken();
  if (IsKeyword("NOT")) {
    NextToken();
    if (!IsKeyword("NULL")) ErrorExpected("NULL", false);
    node->Code = kCodeNotEqual;
  } else if (!IsKeyword("NULL")) {
    ErrorExpected("NULL or NOT", false);
  }
  // Tested only after the last word is recognised, so that the error can show the whole phrase,
  // such as "IS NOT NULL".
  if ((flags & kAllowPredicates) == 0) ErrorInvalid(true);
  node->Text = MarkedText();
  NextToken();
  auto null_constant = MakeToken();
  null_constant->Kind = kKindConstant;
  null_constant->IsNull = 1;
  node->Right = std::move(null_constant);
  return node;
}

std::unique_ptr<TExpToken> TExpressionParser::ParseAdditive(TParseFlags flags) {
  std::unique_ptr<TExpToken> tree = ParseMultiplicative(flags);
  while (TokenIs('+') || TokenIs('-') || TokenIs('|')) {
    CheckNotStar(*tree);
    MarkStart();
    // "+" and "||" share one code; Arithmetic later picks addition or concatenation from the
    // operand types.
    const TExpCode code = TokenIs('-') ? kCodeSubtract : kCodeAdd;
    const bool bars = TokenIs('|');
    // Has to be read before the tree is moved into the new node. The result starts out with the
    // left operand's type.
    const TFieldDataType type = tree->DataType;
    auto node = MakeBinary(NewToken(), code, std::move(tree));
    node->DataType = type;
    NextToken();
    // Concatenation is two bars.
    if (bars) ExpectAndSkip('|');
    node->Right = ParseMultiplicative(WithoutStar(flags));
    tree = std::move(node);
  }
  return tree;
}

// Binds tighter than the additive level, so "a + b * c" adds a to the product, and "a / b * c" is
// (a / b) * c.
std::unique_ptr<TExpToken> TExpressionParser::ParseMultiplicative(TParseFlags flags) {
  std::unique_ptr<TExpToken> tree = ParseUnary(flags);
  while (TokenIs('*') || TokenIs('/') || IsKeyword("MOD")) {
    CheckNotStar(*tree);
    MarkStart();
    const TExpCode code = TokenIs('*') ? kCodeMultiply : TokenIs('/') ? kCodeDivide : kCodeMod;
    const TFieldDataType type = tree->DataType;
    auto node = MakeBinary(NewToken(), code, std::move(tree));
    node->DataType = type;
    NextToken();
    node->Right = ParseUnary(WithoutStar(flags));
    tree = std::move(node);
  }
  return tree;
}

// A sign applies to one primary: "- -1" is refused.
std::unique_ptr<TExpToken> TExpressionParser::ParseUnary(TParseFlags flags) {
  if (!TokenIs('+') && !TokenIs('-')) return ParsePrimary(flags);
  MarkStart();
  auto node = NewToken();
  node->Kind = kKindUnary;
  node->Code = TokenIs('-') ? kCodeMinusSign : kCodePlusSign;
  // Copied because the node's text is rebuilt below from sign and operand: "-" before "5" gives
  // "-5", without any blank between them.
  const std::string sign = node->Text;
  NextToken();
  node->Left = ParsePrimary(WithoutStar(flags));
  node->DataType = node->Left->DataType;
  node->Text = sign + node->Left->Text;
  return node;
}

// A star standing alone passes up through the levels unchanged; callers run this check once an
// operator or predicate follows the operand.
void TExpressionParser::CheckNotStar(const TExpToken& node) {
  if (node.Kind == kKindColumn && node.ColumnName == "*") ErrorInvalid(true);
}

}  // namespace dbe
