#include "dbengine/components/query_params.h"

#include <cctype>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/values/stored_date_time.h"
#include "dbengine/sql/exp_token.h"
#include "dbengine/sql/node_values.h"
#include "platform/classlib/message_text.h"

namespace dbc {
namespace {

bool IsNameChar(unsigned char c) {
  return std::isalnum(c) != 0 || c == '_' || c == '!' || c == '$' || c == '@' ||
         (c >= 128 && c <= 254);
}

std::unique_ptr<dbe::TExpToken> ToNode(const TLEDRAParam& param) {
  auto node = std::make_unique<dbe::TExpToken>();
  node->Kind = dbe::kKindConstant;
  const classlib::TVariant& value = param.Value;
  if (value.IsClear()) {
    node->DataType = param.DataType == classlib::ftUnknown
                         ? dbe::kDataTypeUnknown
                         : dbe::FieldTypeToDataType[param.DataType];
    node->SetDataSize(8);
    node->IsNull = 1;
    return node;
  }
  switch (value.VarType()) {
    case classlib::varBoolean:
      node->DataType = dbe::kDataTypeBoolean;
      node->SetDataSize(2);
      dbe::WriteBoolean(*node, value.AsBoolean());
      break;
    case classlib::varSmallint:
    case classlib::varInteger:
    case classlib::varByte:
      node->DataType = dbe::kDataTypeInteger;
      node->SetDataSize(4);
      dbe::WriteInteger(*node, value.AsInteger());
      break;
    case classlib::varInt64:
      node->DataType = dbe::kDataTypeLargeInt;
      node->SetDataSize(8);
      dbe::WriteLargeInt(*node, value.AsInt64());
      break;
    case classlib::varSingle:
    case classlib::varDouble:
    case classlib::varCurrency:
      node->DataType = dbe::kDataTypeFloat;
      node->SetDataSize(8);
      dbe::WriteFloat(*node, value.AsFloat());
      break;
    case classlib::varDate:
      node->DataType = dbe::kDataTypeTimestamp;
      node->SetDataSize(8);
      dbe::WriteFloat(*node, dbe::DateTimeToTimestampMs(value.AsDateTime()));
      break;
    default:
      node->DataType = dbe::kDataTypeString;
      dbe::SetNodeText(*node, value.AsString());
      break;
  }
  return node;
}

}  // namespace

TLEDRAParam& TLEDRAParams::Add(const std::string& name) {
  TLEDRAParam& param = items_.emplace_back();
  param.Name = name;
  return param;
}

TLEDRAParam* TLEDRAParams::FindParam(const std::string& name) {
  for (TLEDRAParam& param : items_) {
    if (dbe::CompareIgnoreCase(param.Name, name) == 0) return &param;
  }
  return nullptr;
}

TLEDRAParam& TLEDRAParams::ParamByName(const std::string& name) {
  TLEDRAParam* param = FindParam(name);
  if (param == nullptr) classlib::DatabaseError("Parameter '" + name + "' not found");
  return *param;
}

void TLEDRAParams::AssignValues(const TLEDRAParams& other) {
  for (TLEDRAParam& param : items_) {
    for (const TLEDRAParam& source : other.items_) {
      if (dbe::CompareIgnoreCase(param.Name, source.Name) != 0) continue;
      param.DataType = source.DataType;
      param.Value = source.Value;
      param.Bound = source.Bound;
      break;
    }
  }
}

std::vector<std::unique_ptr<dbe::TExpToken>> TLEDRAParams::ToEngine() const {
  std::vector<std::unique_ptr<dbe::TExpToken>> nodes;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const TLEDRAParam* source = &items_[i];
    for (std::size_t j = 0; j < i && !source->Bound; ++j) {
      if (items_[j].Bound && dbe::CompareIgnoreCase(items_[j].Name, source->Name) == 0) {
        source = &items_[j];
      }
    }
    nodes.push_back(ToNode(*source));
  }
  return nodes;
}

std::string ParseSQL(const std::string& text, TScriptPosition& position, TLEDRAParams* params) {
  if (params != nullptr) params->Clear();
  std::string result;
  std::size_t at = position.Position > 0 ? position.Position - 1 : 0;
  std::size_t line_begin = at;
  bool line_seen = false;
  const auto new_line = [&](std::size_t after) {
    ++position.Line;
    line_begin = after;
    line_seen = true;
  };
  // Blanks and comments, counting line breaks.
  const auto skip_blanks = [&] {
    for (;;) {
      if (at < text.size() && static_cast<unsigned char>(text[at]) <= 32) {
        const char c = text[at];
        result += c;
        ++at;
        if (c == '\n' || (c == '\r' && (at >= text.size() || text[at] != '\n'))) new_line(at);
        continue;
      }
      if (text.compare(at, 2, "--") == 0) {
        while (at < text.size() && text[at] != '\r' && text[at] != '\n') result += text[at++];
        continue;
      }
      if (text.compare(at, 2, "/*") == 0) {
        const std::size_t end = text.find("*/", at + 2);
        const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
        for (; at < stop; ++at) {
          result += text[at];
          if (text[at] == '\n' ||
              (text[at] == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n'))) {
            new_line(at + 1);
          }
        }
        continue;
      }
      return;
    }
  };
  const std::size_t began = at;
  // Columns count from the last line break read, or from where this call began.
  const auto column_at = [&](std::size_t offset) {
    return line_seen ? static_cast<std::int32_t>(offset - line_begin) + 1
                     : position.Column + static_cast<std::int32_t>(offset - began);
  };
  skip_blanks();
  // The statement's text starts where its line and column point.
  result.clear();
  position.StatementLine = position.Line;
  position.StatementColumn = column_at(at);
  while (at < text.size()) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) <= 32 || text.compare(at, 2, "--") == 0 ||
        text.compare(at, 2, "/*") == 0) {
      skip_blanks();
    } else if (c == '\'' || c == '"') {
      result += text[at++];
      while (at < text.size()) {
        result += text[at];
        if (text[at++] != c) continue;
        if (at < text.size() && text[at] == c) {
          result += text[at++];
          continue;
        }
        break;
      }
    } else if (c == '[') {
      const std::size_t end = text.find(']', at);
      const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
      result.append(text, at, stop - at);
      at = stop;
    } else if (c == ':') {
      ++at;
      std::string name;
      if (at < text.size() && text[at] == '"') {
        ++at;
        while (at < text.size()) {
          if (text[at] == '"') {
            if (at + 1 < text.size() && text[at + 1] == '"') {
              name += '"';
              at += 2;
              continue;
            }
            ++at;
            break;
          }
          name += text[at++];
        }
      } else if (at < text.size() && text[at] == '[') {
        const std::size_t end = text.find(']', at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        name = text.substr(at + 1, stop - at - 1);
        at = stop < text.size() ? stop + 1 : stop;
      } else {
        while (at < text.size() && IsNameChar(static_cast<unsigned char>(text[at]))) {
          name += text[at++];
        }
      }
      if (params != nullptr && !name.empty()) params->Add(name);
      result += '?';
    } else if (c == ';') {
      ++at;
      skip_blanks();
      break;
    } else {
      result += text[at++];
    }
  }
  position.Column = column_at(at);
  position.Position = at + 1;
  return result;
}

}  // namespace dbc
