/*
 * Turns an expression tree into one line of prefix text, so that tests can compare whole trees as
 * strings. TreeText calls itself for each operand and takes operator names from OperatorSymbol; a
 * + 2 > 1 becomes (> (+ a 2) 1).
 */
#include <string>

#include "parser_fixture.h"

namespace dbe::testing {
namespace {

// Signs get names of their own, so a negated operand cannot be mistaken for a subtraction. An
// unlisted code shows as a question mark and its number.
std::string OperatorSymbol(const TExpToken& node) {
  switch (node.Code) {
    case kCodeEqual: return "=";
    case kCodeNotEqual: return "<>";
    case kCodeGreater: return ">";
    case kCodeLess: return "<";
    case kCodeGreaterEqual: return ">=";
    case kCodeLessEqual: return "<=";
    case kCodeNot: return "NOT";
    case kCodeAnd: return "AND";
    case kCodeOr: return "OR";
    case kCodeMinusSign: return "neg";
    case kCodePlusSign: return "pos";
    case kCodeAdd: return "+";
    case kCodeSubtract: return "-";
    case kCodeMultiply: return "*";
    case kCodeDivide: return "/";
    case kCodeMod: return "MOD";
    default: return '?' + std::to_string(node.Code);
  }
}

}  // namespace

std::string TreeText(const TExpToken* node) {
  if (node == nullptr) return "nil";
  switch (node->Kind) {
    case kKindUnary:
      return '(' + OperatorSymbol(*node) + ' ' + TreeText(node->Left.get()) + ')';
    case kKindBinary:
    case kKindCompare:
      return '(' + OperatorSymbol(*node) + ' ' + TreeText(node->Left.get()) + ' ' +
             TreeText(node->Right.get()) + ")";
    // The code follows the text after a #, so two functions spelled alike but coded differently
    // give different strings.
    case kKindList:
    case kKindFunction: {
      std::string text = "(" + node->Text + "#" + std::to_string(node->Code);
      for (const auto& argument : node->Arguments) text += ' ' + TreeText(argument.get());
      return text + ")";
    }
    case kKindColumn:
      return node->TableQualifier.empty() ? node->ColumnName
                                          : node->TableQualifier + "." + node->ColumnName;
    case kKindConstant:
      // The null flag wins over whatever text the constant carries.
      return node->IsNull != 0 ? "NULL" : node->Text;
    default:
      return "kind" + std::to_string(node->Kind);
  }
}

}  // namespace dbe::testing
