// What CREATE TABLE, CREATE INDEX and ALTER TABLE leave in their query: one object per column
// (or column action) and one per index (or primary-key action), with the flags that say which
// attributes the statement gave. Preparation turns them into the engine's definitions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/sql/exp_token.h"

namespace dbe {

// One column of CREATE TABLE, or one column action of ALTER TABLE.
struct TCreateField {
  std::string FieldName;
  std::string NewName;  // REDEFINE with a new name
  std::string SourceText;
  std::unique_ptr<TExpToken> NameToken;
  std::unique_ptr<TExpToken> NewNameToken;
  bool HasType = false;
  TFieldDataType DataType = kDataTypeUnknown;
  TFieldSubType SubType = kSubTypeNone;
  std::uint16_t Size = 0;
  std::uint8_t Scale = 0;
  std::string Description;
  bool HasDescription = false;
  bool Required = false;
  bool HasRequired = false;
  std::string DefaultText;
  bool HasDefault = false;
  std::string MinimumText;
  bool HasMinimum = false;
  std::string MaximumText;
  bool HasMaximum = false;
  std::uint8_t CharCase = 0;
  bool HasCharCase = false;
  std::int32_t Compression = 0;
  bool HasCompression = false;
  // ALTER TABLE only.
  bool IsAdd = false;
  bool IsRedefine = false;
  bool IsDrop = false;
  bool IfExists = false;
  bool IfNotExists = false;
  std::int32_t Position = 0;  // AT n; 0 when not given
};

// One column of an index.
struct TCreateIndexField {
  std::string FieldName;
  std::string SourceText;
  bool Descending = false;
  std::unique_ptr<TExpToken> Column;
};

// One index of CREATE TABLE or CREATE INDEX, or one primary-key action of ALTER TABLE. An
// empty name is the primary index.
struct TCreateIndex {
  std::string IndexName;
  bool Unique = false;
  bool NoCase = false;
  std::uint8_t Compression = 0;
  bool NoKeyStats = false;
  std::vector<TCreateIndexField> Fields;
  bool IsAdd = false;
  bool IsRedefine = false;
  bool IsDrop = false;
  // Where the statement named it (messages).
  std::int32_t Line = 0;
  std::int32_t Column = 0;
};

}  // namespace dbe
