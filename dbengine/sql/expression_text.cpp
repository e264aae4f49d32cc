/*
 * Prints an expression tree as one line of text without recursion. Printer::Run takes the top
 * piece off a stack and either appends its text to the output or has Expand break a node into
 * smaller pieces, which go back on the stack. Text therefore comes out left to right, and a node
 * is opened only when its turn comes. The pieces view text held by the tree, so the tree must stay
 * unchanged until Run returns.
 */
#include "dbengine/sql/expression_text.h"

#include <string_view>
#include <vector>

#include "dbengine/core/base/name_tables.h"

namespace dbe {
namespace {

// Indexed by a node's Code minus kCodeExtractYear, so the entries must keep the order of the
// extract codes.
constexpr std::string_view kExtractPartNames[] = {"YEAR",      "MONTH",     "WEEK", "DAY",
                                               "DAYOFWEEK", "DAYOFYEAR", "HOUR", "MINUTE",
                                               "SECOND",    "MSECOND"};

// A piece still to print: a node's whole text, or literal text (owned when it had to be made).
struct Piece {
  const TExpToken* node = nullptr;
  std::string_view literal;
  std::string owned;
};

class Printer {
 public:
  explicit Printer(std::string& out) : out_(out) {}

  void Run(const TExpToken* root) {
    Node(root);
    while (!pieces_.empty()) {
      // The piece is moved out before Expand runs, because Expand pushes onto the same vector and
      // a reference into it could dangle.
      Piece piece = std::move(pieces_.back());
      pieces_.pop_back();
      if (piece.node != nullptr) {
        Expand(*piece.node);
      } else if (!piece.owned.empty()) {
        out_ += piece.owned;
      } else {
        out_ += piece.literal;
      }
    }
  }

 private:
  // Pieces are pushed in reverse: the last pushed prints first. Expand collects a node's pieces
  // in order and then reverses them onto the stack.
  void Node(const TExpToken* node) {
    if (node != nullptr) pieces_.push_back({node, {}, {}});
  }

  void Expand(const TExpToken& node) {
    std::vector<Piece>& parts = parts_;
    parts.clear();
    const auto text = [&parts](std::string_view s) { parts.push_back({nullptr, s, {}}); };
    const auto owned = [&parts](std::string s) { parts.push_back({nullptr, {}, std::move(s)}); };
    // A null child adds no piece, but the separators around it are still printed.
    const auto child = [&parts](const TExpToken* n) {
      if (n != nullptr) parts.push_back({n, {}, {}});
    };
    const auto argument = [&](std::int32_t i) { child(node.GetArgument(i)); };
    const std::int32_t count = node.ArgumentCount();
    switch (node.Kind) {
      case kKindUnary:
        text(node.Text);
        if (node.Code == kCodeNot) {
          text(" ");
          child(node.Left.get());
        }
        break;
      case kKindBinary:
      case kKindCompare:
        child(node.Left.get());
        text(" ");
        text(node.Text);
        text(" ");
        child(node.Right.get());
        break;
      case kKindList:
        argument(0);
        text(" ");
        text(node.Text);
        switch (node.Code) {
          case kCodeLike: case kCodeInSelect: case kCodeNotLike: case kCodeNotInSelect:
            for (std::int32_t i = 1; i < count; ++i) {
              text(" ");
              argument(i);
            }
            break;
          case kCodeInList: case kCodeNotInList:
            text(" (");
            // Argument 0 is already printed as the tested operand, so the values start at 1: x, 1
            // and 2 with the text IN give x IN (1 , 2).
            for (std::int32_t i = 1; i < count; ++i) {
              if (i > 1) text(" , ");
              argument(i);
            }
            text(")");
            break;
          case kCodeBetween: case kCodeNotBetween:
            // Arguments x, 1 and 9 with the text BETWEEN give x BETWEEN 1 AND 9.
            if (count > 1) {
              text(" ");
              argument(1);
            }
            for (std::int32_t i = 2; i < count; ++i) {
              text(" AND ");
              argument(i);
            }
            break;
          default: break;
        }
        break;
      case kKindFunction:
        text(node.Text);
        text("(");
        if (node.Code == kCodeTrimLeading || node.Code == kCodeTrimTrailing ||
            node.Code == kCodeTrimBoth) {
          text(node.Code == kCodeTrimLeading ? "LEADING"
                                             : (node.Code == kCodeTrimTrailing ? "TRAILING"
                                                                               : "BOTH"));
          text(" ");
          argument(0);
          text(",");
          argument(1);
        } else if (node.Code == kCodeCast) {
          argument(0);
          text(",");
          // The type name is built for this call, so the piece has to own it; a view would dangle
          // before Run prints it.
          owned(SQLTypeName(node.DataType, node.SubType, node.DataSize, node.Scale));
        } else if (node.Code >= kCodeExtractYear && node.Code <= kCodeExtractMSecond) {
          // The range test above keeps the index inside the table: kCodeExtractYear + 2 gives
          // index 2, WEEK.
          text(kExtractPartNames[node.Code - kCodeExtractYear]);
          text(",");
          argument(0);
        } else {
          for (std::int32_t i = 0; i < count; ++i) {
            if (i > 0) text(",");
            argument(i);
          }
        }
        text(")");
        break;
      default:
        text(node.Text);
        break;
    }
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) pieces_.push_back(std::move(*it));
  }

  std::string& out_;
  std::vector<Piece> pieces_;
  std::vector<Piece> parts_;  // one node's pieces in order; reused from node to node
};

}  // namespace

void ExpressionToText(const TExpToken* node, std::string& text) {
  text.clear();
  Printer(text).Run(node);
}

}  // namespace dbe
