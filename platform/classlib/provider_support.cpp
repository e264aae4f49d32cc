/*
 * Gives the default answers of a dataset that a provider drives, and reads just enough SQL to name
 * a statement's table and to turn its ORDER BY into an index definition. Both SQL questions start
 * from one flat token list, which drops spaces and comments and marks quoted names and literals as
 * such, so that a keyword inside quotes is not taken for one. A search that counts parentheses
 * then passes over subqueries. There is no grammar behind this: a shape the code does not
 * recognise gives an empty name or nullopt.
 */
#include "platform/classlib/provider_support.h"

#include <cctype>
#include <vector>

#include "platform/classlib/data_set.h"
#include "platform/classlib/message_text.h"

namespace classlib {

int IProviderSupport::PSExecuteStatement(const std::string& /*sql*/, const TParams& /*params*/,
                                         std::unique_ptr<TDataSet>* /*result_set*/) {
  DatabaseError("This dataset cannot run SQL statements");
}

void IProviderSupport::PSExecute() { DatabaseError("This dataset cannot execute a command"); }

EUpdateError IProviderSupport::PSGetUpdateException(const std::exception& error,
                                                    const EUpdateError* prev) {
  const int previous = prev != nullptr ? prev->ErrorCode() : 0;
  // The test is on the dynamic type, so an EUpdateError handed over as a plain std::exception
  // still keeps its context and code.
  if (const auto* update = dynamic_cast<const EUpdateError*>(&error)) {
    return EUpdateError(update->Message(), update->Context(), update->ErrorCode(), previous);
  }
  return EUpdateError(error.what(), {}, 0, previous);
}

std::vector<TIndexDef> SelectIndexDefs(const std::vector<TIndexDef>& defs, TIndexOptions types) {
  std::vector<TIndexDef> selected;
  for (const TIndexDef& def : defs) {
    // One shared bit is enough: types 3 (ixPrimary and ixUnique) selects a definition with Options
    // 2 but not one with Options 4. A definition without options is selected only when types is 0.
    if (types == 0 || (def.Options & types) != 0) selected.push_back(def);
  }
  return selected;
}

namespace {

// One token of SQL text: a word or quoted name (Text as written, Upper for keyword tests), a
// string literal or a single punctuation character.
struct TSqlToken {
  enum Kind : std::uint8_t { Word, Name, Literal, Symbol } kind;
  std::string Text;
  std::string Upper;
};

// Bytes from 0x80 up count as letters, so names with accented or multibyte characters stay whole.
// The cast matters because isalnum is undefined for negative values.
bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || c == '_' || c == '$' || c == '#' || u >= 0x80;
}

// Each branch moves i past what it consumed, so the scan ends for any input. For example, SELECT
// a.b FROM [My Table] gives the words SELECT, a.b and FROM and then the name My Table.
std::vector<TSqlToken> Tokenize(const std::string& sql) {
  std::vector<TSqlToken> tokens;
  std::size_t i = 0;
  const std::size_t n = sql.size();
  // An unclosed quote runs to the end of the text: end is then n, and i becomes n + 1, which still
  // ends the loop.
  const auto closing = [&](char close) {
    const std::size_t end = sql.find(close, i + 1);
    return end == std::string::npos ? n : end;
  };
  while (i < n) {
    const char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      ++i;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      const std::size_t end = sql.find_first_of("\r\n", i);
      i = end == std::string::npos ? n : end;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      const std::size_t end = sql.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
    } else if (c == '\'' || c == '"' || c == '[') {
      const std::size_t end = closing(c == '[' ? ']' : c);
      std::string text = sql.substr(i + 1, end - i - 1);
      const auto kind = c == '\'' ? TSqlToken::Literal : TSqlToken::Name;
      // Upper keeps the case as written here, since IsKeyword rejects names and literals by their
      // kind.
      tokens.push_back({kind, text, text});
      i = end + 1;
    } else if (IsWordChar(c)) {
      // Dots belong to the word, so a qualified name such as dbo.Orders is a single token.
      std::size_t end = i;
      while (end < n && (IsWordChar(sql[end]) || sql[end] == '.')) ++end;
      std::string text = sql.substr(i, end - i);
      std::string upper = text;
      for (char& u : upper) u = static_cast<char>(std::toupper(static_cast<unsigned char>(u)));
      tokens.push_back({TSqlToken::Word, std::move(text), std::move(upper)});
      i = end;
    } else {
      tokens.push_back({TSqlToken::Symbol, std::string(1, c), std::string(1, c)});
      ++i;
    }
  }
  return tokens;
}

bool IsKeyword(const TSqlToken& token, const char* word) {
  return token.kind == TSqlToken::Word && token.Upper == word;
}

// A word that starts with a digit is a number. Text[0] exists because a Word token holds at least
// one character, and a quoted name, which may be empty, is accepted before that test.
bool IsIdentifier(const TSqlToken& token) {
  return token.kind == TSqlToken::Name ||
         (token.kind == TSqlToken::Word &&
          std::isdigit(static_cast<unsigned char>(token.Text[0])) == 0);
}

// The index of the first keyword at parenthesis depth 0 from start on, or tokens.size().
std::size_t FindTopLevel(const std::vector<TSqlToken>& tokens, std::size_t start,
                         const char* word) {
  int depth = 0;
  for (std::size_t i = start; i < tokens.size(); ++i) {
    // The kind test keeps a literal or quoted name whose text is just a parenthesis from shifting
    // the depth.
    if (tokens[i].Text == "(" && tokens[i].kind == TSqlToken::Symbol) ++depth;
    if (tokens[i].Text == ")" && tokens[i].kind == TSqlToken::Symbol) --depth;
    // In SELECT (SELECT x FROM a) FROM b the first FROM is met at depth 1 and passed over, and the
    // second is returned.
    if (depth == 0 && IsKeyword(tokens[i], word)) return i;
  }
  return tokens.size();
}

// The table name at index, when what follows it (an optional alias) ends the table list.
std::string SingleTableAt(const std::vector<TSqlToken>& tokens, std::size_t index) {
  // A subquery in place of a table starts with a parenthesis, which is no identifier, and so gives
  // no name.
  if (index >= tokens.size() || !IsIdentifier(tokens[index])) return {};
  std::size_t next = index + 1;
  if (next < tokens.size() && IsKeyword(tokens[next], "AS")) ++next;
  static constexpr const char* kClauseWords[] = {"WHERE", "ORDER", "GROUP", "HAVING", "SET",
                                                 "VALUES", "UNION", "INTERSECT", "EXCEPT", "TOP"};
  const auto ends_list = [&](std::size_t i) {
    // The opening parenthesis ends the list for the columns of INSERT INTO t (a, b).
    if (i >= tokens.size() || tokens[i].Text == ";" || tokens[i].Text == "(") return true;
    for (const char* word : kClauseWords) {
      if (IsKeyword(tokens[i], word)) return true;
    }
    return false;
  };
  if (ends_list(next)) return tokens[index].Text;
  // One identifier may stand before the end of the list as an alias: FROM Orders o WHERE gives
  // Orders, while FROM Orders o, Items i gives nothing because of the comma. The join words must
  // be ruled out, or FROM a JOIN (SELECT ...) would take JOIN for an alias and return a.
  if (IsIdentifier(tokens[next]) && !IsKeyword(tokens[next], "JOIN") &&
      !IsKeyword(tokens[next], "INNER") && !IsKeyword(tokens[next], "LEFT") &&
      !IsKeyword(tokens[next], "RIGHT") && !IsKeyword(tokens[next], "FULL") &&
      !IsKeyword(tokens[next], "CROSS") && !IsKeyword(tokens[next], "NATURAL") &&
      ends_list(next + 1)) {
    return tokens[index].Text;
  }
  return {};
}

}  // namespace

std::string GetTableNameFromSQL(const std::string& sql) {
  const std::vector<TSqlToken> tokens = Tokenize(sql);
  if (tokens.empty()) return {};
  const TSqlToken& first = tokens.front();
  if (IsKeyword(first, "SELECT")) {
    // Without a FROM the index passed is tokens.size() + 1, which SingleTableAt answers with an
    // empty name.
    return SingleTableAt(tokens, FindTopLevel(tokens, 1, "FROM") + 1);
  }
  if (IsKeyword(first, "UPDATE")) return SingleTableAt(tokens, 1);
  if ((IsKeyword(first, "INSERT") && tokens.size() > 1 && IsKeyword(tokens[1], "INTO")) ||
      (IsKeyword(first, "DELETE") && tokens.size() > 1 && IsKeyword(tokens[1], "FROM"))) {
    return SingleTableAt(tokens, 2);
  }
  return {};
}

// With both fields in the dataset, ORDER BY t.Name DESC, Id gives Fields "Name;Id" and DescFields
// "Name".
std::optional<TIndexDef> GetIndexForOrderBy(const std::string& sql, const TDataSet& data_set) {
  const std::vector<TSqlToken> tokens = Tokenize(sql);
  std::size_t i = FindTopLevel(tokens, 0, "ORDER");
  // This also covers a text without ORDER, where i is tokens.size().
  if (i + 1 >= tokens.size() || !IsKeyword(tokens[i + 1], "BY")) return std::nullopt;
  TIndexDef order;
  for (i += 2; i < tokens.size(); ++i) {
    // A column position such as ORDER BY 2 is no identifier, so it gives up the whole order and
    // not just that term.
    if (!IsIdentifier(tokens[i])) return std::nullopt;
    std::string name = tokens[i].Text;
    // A name qualified by its table: the field is the last part.
    if (tokens[i].kind == TSqlToken::Word) name = name.substr(name.rfind('.') + 1);
    const TField* field = data_set.FindField(name);
    if (field == nullptr) return std::nullopt;
    const auto append = [](std::string& list, const std::string& item) {
      if (!list.empty()) list += ';';
      list += item;
    };
    append(order.Fields, field->FieldName());
    if (i + 1 < tokens.size() && (IsKeyword(tokens[i + 1], "ASC") || IsKeyword(tokens[i + 1], "DESC"))) {
      if (IsKeyword(tokens[++i], "DESC")) append(order.DescFields, field->FieldName());
    }
    // A token other than a comma ends the terms, so what follows the order, such as LIMIT 5, is
    // not read.
    if (i + 1 >= tokens.size() || tokens[i + 1].Text != ",") break;
    i += 1;  // past the comma; the loop steps onto the next name
  }
  if (order.Fields.empty()) return std::nullopt;
  return order;
}

}  // namespace classlib
