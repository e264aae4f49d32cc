// TLEDRAParams::ParseSQL: one statement of a script, its parameter references replaced by '?'.
#include <string_view>

#include "dbengine/components/params.h"

namespace dbc {
namespace {

// Tested byte by byte: bytes 128 to 254 belong to a name, while a blank, comma or parenthesis ends
// it, so ":id)" gives "id".
bool IsNameChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '_' || (c >= 128 && c <= 254) || c == '!' || c == '$' || c == '@';
}

// Walks the script from one position, keeping the running line and where the line began.
class TStatementReader {
 public:
  // Position counts from 1 and index_ from 0. Position must be at least 1 here, or the subtraction
  // would wrap to a huge index; ParseSQL raises a lower value before it makes the reader.
  TStatementReader(std::string_view sql, TScriptPosition& position)
      : sql_(sql), position_(position), index_(static_cast<std::size_t>(position.Position - 1)),
        begin_(index_) {}

  bool AtEnd() const { return index_ >= sql_.size(); }
  char Current() const { return sql_[index_]; }
  bool LineBroken() const { return line_broken_; }

  // Copies blanks (up to code 32), line comments and block comments, counting line breaks.
  void CopyBlanksAndComments(std::string& out) {
    while (!AtEnd()) {
      // Unsigned, because where char is signed the bytes from 128 up would be negative and pass
      // for blanks.
      const auto c = static_cast<unsigned char>(Current());
      if (c <= 32) {
        CopyCountingBreaks(out);
      } else if (sql_.compare(index_, 2, "--") == 0) {
        while (!AtEnd() && Current() != '\n' && Current() != '\r') out += sql_[index_++];
      } else if (sql_.compare(index_, 2, "/*") == 0) {
        out += "/*";
        index_ += 2;
        while (!AtEnd() && sql_.compare(index_, 2, "*/") != 0) CopyCountingBreaks(out);
        if (!AtEnd()) {
          out += "*/";
          index_ += 2;
        }
      } else {
        return;
      }
    }
  }

  // Copies a quoted text (a doubled quote stands for one) through its closing quote.
  void CopyQuoted(std::string& out) {
    const char quote = Current();
    out += sql_[index_++];
    while (!AtEnd()) {
      const char c = sql_[index_++];
      out += c;
      if (c != quote) continue;
      // In 'it''s' the second quote is followed by another: both are copied and the text goes on
      // to the last quote.
      if (!AtEnd() && Current() == quote) {
        out += sql_[index_++];
        continue;
      }
      return;
    }
  }

  void CopyThrough(char last, std::string& out) {
    while (!AtEnd()) {
      const char c = sql_[index_++];
      out += c;
      if (c == last) return;
    }
  }

  // After ':': a double-quoted name, a bracketed name or a run of name characters.
  std::string ReadName() {
    std::string name;
    // A ':' that ends the text gives an empty name, as does one followed by a character no name
    // can start with.
    if (AtEnd()) return name;
    if (Current() == '"') {
      ++index_;
      while (!AtEnd()) {
        const char c = sql_[index_++];
        if (c == '"') {
          if (!AtEnd() && Current() == '"') {
            name += sql_[index_++];
            continue;
          }
          break;
        }
        name += c;
      }
    } else if (Current() == '[') {
      ++index_;
      while (!AtEnd() && Current() != ']') name += sql_[index_++];
      if (!AtEnd()) ++index_;
    } else {
      while (!AtEnd() && IsNameChar(static_cast<unsigned char>(Current()))) {
        name += sql_[index_++];
      }
    }
    return name;
  }

  void Skip() { ++index_; }
  void Copy(std::string& out) { out += sql_[index_++]; }

  // Stores where the reader stopped: the position after the statement and the running column.
  void Finish() {
    // For "a;\nb" read from position 1, the reader stops at index 3 with the line starting at 3:
    // Position becomes 4 and Column 4 - 4 + 1 = 1. Without a break the column grows by the
    // characters read. A text read to its end leaves Position one past its size, which is how a
    // caller knows that no statement follows.
    const auto end = static_cast<std::int32_t>(index_ + 1);
    if (line_broken_) {
      position_.Column = end - static_cast<std::int32_t>(line_start_ + 1) + 1;
    } else {
      position_.Column += static_cast<std::int32_t>(index_ - begin_);
    }
    position_.Position = end;
  }

 private:
  void CopyCountingBreaks(std::string& out) {
    const char c = sql_[index_++];
    out += c;
    // CR LF is taken as a pair, so it counts as one line and not two.
    if (c == '\r' && !AtEnd() && Current() == '\n') out += sql_[index_++];
    if (c == '\r' || c == '\n') {
      ++position_.Line;
      line_broken_ = true;
      line_start_ = index_;
    }
  }

  std::string_view sql_;
  TScriptPosition& position_;
  std::size_t index_;
  std::size_t begin_;
  std::size_t line_start_ = 0;
  bool line_broken_ = false;
};

}  // namespace

std::string TLEDRAParams::ParseSQL(const std::string& sql, TScriptPosition& position,
                                   bool create) {
  if (create) Clear();
  position.StatementLine = position.Line;
  position.StatementColumn = position.Column;
  if (position.Position < 1) position.Position = 1;
  std::string result;
  TStatementReader reader(sql, position);
  while (!reader.AtEnd()) {
    reader.CopyBlanksAndComments(result);
    // The blanks may have used up the text, and Current must not be called at the end.
    if (reader.AtEnd()) break;
    const char c = reader.Current();
    if (c == '\'' || c == '"') {
      reader.CopyQuoted(result);
    } else if (c == '[') {
      reader.CopyThrough(']', result);
    } else if (c == ':') {
      reader.Skip();
      const std::string name = reader.ReadName();
      if (create && !name.empty()) CreateParam(name);
      // An empty name still leaves a '?', though no parameter is made for it.
      result += '?';
    } else if (c == ';') {
      // The ';' is left out of the result. Blanks and comments after it go with this statement, so
      // the next one starts at its first real character, and a script with nothing else after its
      // last ';' counts as finished.
      reader.Skip();
      reader.CopyBlanksAndComments(result);
      break;
    } else {
      reader.Copy(result);
    }
  }
  reader.Finish();
  return result;
}

}  // namespace dbc
