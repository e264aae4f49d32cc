// Text forms of the view preset companions: a tag line, then one tab-separated record a line.
// Fields escape backslash, tab, CR and LF so a record is always one line.
#include "mainwindow/layouts/view_layout.h"

#include <charconv>
#include <optional>

namespace mainwindow {
namespace {

constexpr char kLineEnd[] = "\r\n";

// Backslash is escaped as well, so that a field holding a real backslash followed by "t" doesn't
// come back as a tab.
std::string EscapeLayoutField(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

std::string UnescapeLayoutField(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the field has nothing to escape and is kept as it is. After other
    // backslashes the next character decides; one with no special meaning stands for itself, which
    // also turns a doubled backslash into one.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 't' ? '\t' : next == 'r' ? '\r' : next == 'n' ? '\n' : next;
  }
  return out;
}

std::optional<std::int32_t> LayoutInteger(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole field must be the number: "12px" stops early, "2147483648" overflows 32 bits, and
  // both give nothing. A leading minus is accepted, so callers check the range themselves.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<bool> LayoutFlag(const std::string& text) {
  if (text == "0") return false;
  if (text == "1") return true;
  return std::nullopt;
}

// The lines of at most kMaxLayoutFileBytes of the text; CR LF, LF or CR ends a line.
std::vector<std::string> LayoutLines(const std::string& text) {
  const std::size_t size = std::min(text.size(), kMaxLayoutFileBytes);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF counts as one line end, while a further LF makes an empty line: "a", CR LF, LF, "b"
      // gives "a", "" and "b".
      if (c == '\r' && i + 1 < size && text[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += c;
    }
  }
  // Keeps a last line that has no line end; a text that ends with one gets no extra empty line.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Splitting comes before unescaping, so a tab inside a value, still written as an escape, can't
// cut the field. An empty line gives one empty field, so a record has at least one field and the
// parsers may read fields[0] without a check.
std::vector<std::string> LayoutFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(UnescapeLayoutField(line.substr(start, tab - start)));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::string Record(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& field : fields) {
    // The separator depends on the line having text already, so the first field must not be empty;
    // callers pass the record's kind there.
    if (!line.empty()) line += '\t';
    line += EscapeLayoutField(field);
  }
  return line + kLineEnd;
}

std::string FlagText(bool flag) { return flag ? "1" : "0"; }

// The records after a matching tag line; none when the tag differs.
std::vector<std::vector<std::string>> TaggedRecords(const std::string& text, const char* tag) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> lines = LayoutLines(text);
  if (lines.empty() || lines[0] != tag) return records;
  for (std::size_t i = 1; i < lines.size(); ++i) records.push_back(LayoutFields(lines[i]));
  return records;
}

bool IsGroupNodeLine(const std::string& line, bool starred) {
  if (starred) {
    return !line.empty() && line[0] == '*' &&
           (line.size() == 1 || LayoutInteger(line.substr(1)).has_value());
  }
  return LayoutInteger(line).has_value();
}

}  // namespace

std::string DockLayoutText(const DockLayout& layout) {
  std::string text = std::string(kDockLayoutTag) + kLineEnd;
  for (const DockPanelState& panel : layout.Panels) {
    text += Record({"panel", panel.Name, std::to_string(panel.Side), FlagText(panel.Visible),
                    std::to_string(panel.Size)});
  }
  return text;
}

DockLayout ParseDockLayout(const std::string& text) {
  DockLayout layout;
  for (const std::vector<std::string>& fields : TaggedRecords(text, kDockLayoutTag)) {
    if (layout.Panels.size() >= kMaxLayoutEntries) break;
    if (fields.size() != 5 || fields[0] != "panel" || fields[1].empty()) continue;
    const auto side = LayoutInteger(fields[2]);
    const auto visible = LayoutFlag(fields[3]);
    const auto size = LayoutInteger(fields[4]);
    // One bad value drops the whole panel: a record with side 5 or size -1 is skipped, and the
    // panels around it are still read.
    if (!side || *side < 0 || *side > 4 || !visible || !size || *size < 0) continue;
    layout.Panels.push_back({fields[1], *side, *visible, *size});
  }
  return layout;
}

std::string GridLayoutText(const GridLayout& layout) {
  std::string text = std::string(kGridLayoutTag) + kLineEnd;
  for (const GridColumnState& column : layout.Columns) {
    text += Record({"column", column.FieldName, FlagText(column.Visible),
                    std::to_string(column.Width)});
  }
  text += Record({"sort", layout.View.SortField, FlagText(layout.View.SortDescending)});
  text += Record({"group", layout.View.GroupField});
  text += Record({"groupbybox", FlagText(layout.View.GroupByBox)});
  text += Record({"columnfiltering", FlagText(layout.View.ColumnFiltering)});
  text += Record({"columngrouping", FlagText(layout.View.ColumnGrouping)});
  text += Record({"filter", layout.View.Filter});
  text += Record({"summary", FlagText(layout.View.FooterSummary)});
  return text;
}

// Records are told apart by kind and field count, so only the order of the columns matters. A
// repeated setting overwrites the earlier one, and a setting that is missing or unreadable keeps
// GridLayout's default, not the grid's current value. Unknown kinds with two fields reach the last
// branch and match no name there.
GridLayout ParseGridLayout(const std::string& text) {
  GridLayout layout;
  for (const std::vector<std::string>& fields : TaggedRecords(text, kGridLayoutTag)) {
    const std::string& kind = fields[0];
    if (kind == "column" && fields.size() == 4 && !fields[1].empty() &&
        layout.Columns.size() < kMaxLayoutEntries) {
      const auto visible = LayoutFlag(fields[2]);
      const auto width = LayoutInteger(fields[3]);
      if (visible && width && *width >= 0) layout.Columns.push_back({fields[1], *visible, *width});
    } else if (kind == "sort" && fields.size() == 3) {
      if (const auto descending = LayoutFlag(fields[2])) {
        layout.View.SortField = fields[1];
        layout.View.SortDescending = *descending;
      }
    } else if (kind == "group" && fields.size() == 2) {
      layout.View.GroupField = fields[1];
    } else if (kind == "filter" && fields.size() == 2) {
      layout.View.Filter = fields[1];
    } else if (fields.size() == 2) {
      const auto flag = LayoutFlag(fields[1]);
      if (!flag) continue;
      if (kind == "groupbybox") layout.View.GroupByBox = *flag;
      if (kind == "columnfiltering") layout.View.ColumnFiltering = *flag;
      if (kind == "columngrouping") layout.View.ColumnGrouping = *flag;
      if (kind == "summary") layout.View.FooterSummary = *flag;
    }
  }
  return layout;
}

std::vector<std::string> ParseGroupNodeLines(const std::string& text) {
  std::vector<std::string> lines = LayoutLines(text);
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < lines.size() && kept.size() < kMaxLayoutEntries * 64; ++i) {
    // The first two lines have a meaning by position, so a bad one is replaced, not dropped, or
    // the lines after it would move up. The lines "*5", "abc", "7", "x", "9" give "*5", "*", "7",
    // "9".
    const bool starred = i < 2;
    if (IsGroupNodeLine(lines[i], starred)) {
      kept.push_back(lines[i]);
    } else if (starred) {
      kept.push_back("*");
    }
  }
  return kept;
}

std::string GroupNodeLinesText(const std::vector<std::string>& lines) {
  std::string text;
  // Lines go out without escaping, unlike those of Record, so they must not contain line ends.
  for (const std::string& line : lines) text += line + kLineEnd;
  return text;
}

}  // namespace mainwindow
