// A table of clip rows for the filter tests and the filter benchmark: the clip view's fields
// that its quick search and group conditions read, several indexes over them (one descending,
// one case-insensitive, two on the group), and random rows kept in memory beside the table so
// that every filtered view can be checked against a plain evaluation.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/values/value_bytes.h"
#include "platform/classlib/field_type.h"

namespace dbe::clip_rows {

// Field numbers are places in the field list of Definition, counted from 1; reordering that list
// means renumbering these.
inline constexpr std::int32_t kIndex = 1;
inline constexpr std::int32_t kParentId = 2;
inline constexpr std::int32_t kTitle = 3;
inline constexpr std::int32_t kApplication = 4;
inline constexpr std::int32_t kClipText = 5;
inline constexpr std::int32_t kIsFavorite = 6;
inline constexpr std::int32_t kDataSize = 7;
inline constexpr std::int32_t kRating = 8;
inline constexpr std::int32_t kWeight = 9;
inline constexpr std::int32_t kDescription = 10;

// Index numbers: 0 is the primary index on Index.
inline constexpr std::int32_t kByParent = 1;
inline constexpr std::int32_t kByParentIndex = 2;  // ParentId, Index: a longer key
inline constexpr std::int32_t kByTitle = 3;
inline constexpr std::int32_t kByTitleCaseless = 4;
inline constexpr std::int32_t kBySizeDescending = 5;
inline constexpr std::int32_t kByRating = 6;
inline constexpr std::int32_t kBySize = 7;

// Rows draw their parent from 1 to this number, so with many rows each group holds about a
// twentieth of them.
inline constexpr std::int32_t kGroups = 20;

// The in-memory twin of a stored record. Its id is never written: it has to match the number the
// table gives on append.
struct ClipRow {
  std::int32_t id = 0;
  std::int32_t parent = 0;
  std::string title;
  std::string application;
  std::string text;
  bool favorite = false;
  std::int32_t size = 0;
  // Empty stands for NULL in the table, and this is the one field of a row that can be so.
  std::optional<std::int32_t> rating;
  std::int32_t weight = 0;
  std::string description;
};

// FieldNumber and Offset stay unset here, since they follow from the field's place in the list;
// Definition fills them in.
inline TFieldDescriptor Field(const std::string& name, classlib::TFieldType type,
                              std::uint16_t size) {
  TFieldDescriptor field;
  field.Name = name;
  field.DataType = FieldTypeToDataType[type];
  field.SubType = FieldTypeToSubType[type];
  field.Size = size;
  ComputePhysicalSize(field);
  return field;
}

// The order of the fields is the order of the key's parts. The descending flag applies to all of
// them alike, so a key of mixed directions cannot be built here.
inline TIndexDescriptor Index(const std::string& name, std::vector<std::uint16_t> fields,
                              bool unique, bool descending = false, bool caseless = false) {
  TIndexDescriptor index;
  index.Name = name;
  index.Unique = unique;
  index.CaseInsensitive = caseless;
  index.FieldCount = static_cast<std::uint8_t>(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    index.FieldNumbers[i] = fields[i];
    index.DescendingFields[i] = descending;
  }
  return index;
}

// text_size and description_size: characters of ClipText and Description (string fields
// standing in for the clip's text and note, of at most 512 characters each).
inline TTableDefinition Definition(std::uint16_t text_size, std::uint16_t description_size) {
  TTableDefinition definition;
  definition.Description = "Clips";
  definition.LastAutoInc = -1;
  definition.Fields = {Field("Index", classlib::ftAutoInc, 0),
                       Field("ParentId", classlib::ftInteger, 0),
                       Field("Title", classlib::ftString, 60),
                       Field("Application", classlib::ftString, 20),
                       Field("ClipText", classlib::ftString, text_size),
                       Field("IsFavorite", classlib::ftBoolean, 0),
                       Field("DataSize", classlib::ftInteger, 0),
                       Field("Rating", classlib::ftInteger, 0),
                       Field("Weight", classlib::ftInteger, 0),
                       Field("Description", classlib::ftString, description_size)};
  // Fields lie end to end from byte 25, each with one extra byte for its NULL flag: after a field
  // of physical size 4 at 25 comes the next at 30. The offsets are 16-bit, which bounds the text
  // sizes.
  std::uint16_t offset = 25;
  for (std::size_t i = 0; i < definition.Fields.size(); ++i) {
    definition.Fields[i].FieldNumber = static_cast<std::uint16_t>(i + 1);
    definition.Fields[i].Offset = offset;
    offset = static_cast<std::uint16_t>(offset + definition.Fields[i].PhysicalSize + 1);
  }
  definition.PrimaryIndex = Index("", {kIndex}, true);
  // An index's number is its place in this list counted from 1, so the entries must stay in step
  // with the kBy constants; a new one belongs at the end.
  definition.SecondaryIndexes = {
      Index("ByParent", {kParentId}, false),
      Index("ByParentIndex", {kParentId, kIndex}, true),
      Index("ByTitle", {kTitle}, false),
      Index("ByTitleCaseless", {kTitle}, false, false, true),
      Index("BySizeDescending", {kDataSize}, false, true),
      Index("ByRating", {kRating}, false),
      Index("BySize", {kDataSize}, false)};
  return definition;
}

// Words are lower-case and free of spaces, as the splitting and exact comparison in HoldsEveryWord
// need. The list is built on first use and shared; changing its length or order changes the rows
// every seed gives.
inline const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = {
      "alpha", "beta",   "gamma", "delta", "http",  "mail",  "note", "paste",
      "quick", "search", "table", "window", "zeta", "omega", "link", "copy"};
  return words;
}

inline std::string RandomWords(std::mt19937& random, std::size_t min_length,
                               std::size_t max_length) {
  // min_length must not exceed max_length, or the unsigned difference wraps. For 4 and 30 the
  // remainder is taken by 27, giving a length from 4 to 30.
  const std::size_t length = min_length + random() % (max_length - min_length + 1);
  std::string text;
  // Whole words are added until the drawn length is reached, so the text can run past that length.
  while (text.size() < length) {
    if (!text.empty()) text += ' ';
    text += Words()[random() % Words().size()];
  }
  // Cuts only at the maximum, so the last word may be a fragment such as "windo", or a space may
  // end the text.
  return text.substr(0, max_length);
}

// Brute-force word search over a text of space-separated lower-case words: every search word
// is one of the text's words, or starts one when it ends in '*'.
inline bool HoldsEveryWord(const std::string& text, const std::string& search) {
  // Extraction skips runs of white space and never yields an empty word, so calling back() on a
  // search word below is valid.
  const auto words_of = [](const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
  };
  const std::vector<std::string> held = words_of(text);
  // An empty search has no word to fail on and therefore matches every text.
  for (const std::string& wanted : words_of(search)) {
    const bool prefix = wanted.back() == '*';
    // "al*" has the stem "al" and finds "alpha", while "al" without the star does not. A lone "*"
    // has an empty stem and matches any text that holds at least one word.
    const std::string stem = prefix ? wanted.substr(0, wanted.size() - 1) : wanted;
    const bool found = std::ranges::any_of(held, [&](const std::string& word) {
      return prefix ? word.starts_with(stem) : word == stem;
    });
    if (!found) return false;
  }
  return true;
}

// Ids 1..count, as the table's auto-increment gives them.
inline std::vector<ClipRow> MakeRows(std::int32_t count, std::size_t text_size,
                                     std::size_t description_size, std::uint32_t seed) {
  static const char* const kApplications[] = {"firefox", "editor", "mail", "shell", "word"};
  // The same arguments give the same rows on each run. The fields share one generator, so adding
  // or moving a draw changes everything drawn after it.
  std::mt19937 random(seed);
  std::vector<ClipRow> rows(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    ClipRow& row = rows[static_cast<std::size_t>(i)];
    row.id = i + 1;
    row.parent = 1 + static_cast<std::int32_t>(random() % kGroups);
    row.title = RandomWords(random, 4, 30);
    row.application = kApplications[random() % 5];
    // Lengths fall in the top tenth of the field: a text_size of 100 gives 90 to 100 characters.
    // Multiplying before dividing keeps small sizes from rounding down to 0.
    row.text = RandomWords(random, text_size * 9 / 10, text_size);
    row.favorite = random() % 5 == 0;
    row.size = static_cast<std::int32_t>(random() % 100000);
    // Draws 3 to 9 out of 0 to 9 give a rating from 1 to 5, so about three rows in ten keep NULL.
    // The second draw is made only for rated rows.
    if (random() % 10 >= 3) row.rating = 1 + static_cast<std::int32_t>(random() % 5);
    row.weight = static_cast<std::int32_t>(random() % 10);
    row.description = RandomWords(random, description_size * 9 / 10, description_size);
  }
  return rows;
}

inline void PutText(TDataCursor& cursor, std::vector<std::uint8_t>& record, std::int32_t field,
                    const std::string& text) {
  // The span takes in the terminating zero, so a text of 5 characters passes 6 bytes.
  cursor.PutField(field, record,
                  std::span(reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() + 1));
}

inline void PutInt(TDataCursor& cursor, std::vector<std::uint8_t>& record, std::int32_t field,
                   std::optional<std::int32_t> value, std::size_t width = 4) {
  // No value is written as NULL, which is not the same as 0 for a filter or an index.
  if (!value) {
    cursor.PutField(field, record, std::nullopt);
    return;
  }
  // Stores the low byte first: 300 in 4 bytes is 2C 01 00 00. The width must not exceed 4, as
  // shifting a 32-bit value by 32 or more is undefined; going through unsigned keeps the bit
  // pattern of negative numbers.
  std::vector<std::uint8_t> bytes(width, 0);
  for (std::size_t i = 0; i < width; ++i) {
    bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(*value) >> (8 * i));
  }
  cursor.PutField(field, record, std::span<const std::uint8_t>(bytes));
}

// The row's values in a new record of the cursor (Index left to the auto-increment).
inline std::vector<std::uint8_t> RecordOf(TDataCursor& cursor, const ClipRow& row) {
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()), 0);
  // Comes before the puts, which then fill the initialized record; called later, it would work on
  // a record already holding the row's values.
  cursor.InitRecord(record);
  PutInt(cursor, record, kParentId, row.parent);
  PutText(cursor, record, kTitle, row.title);
  PutText(cursor, record, kApplication, row.application);
  PutText(cursor, record, kClipText, row.text);
  // The boolean field takes two bytes, hence the explicit width instead of the default of 4.
  PutInt(cursor, record, kIsFavorite, row.favorite ? 1 : 0, 2);
  PutInt(cursor, record, kDataSize, row.size);
  PutInt(cursor, record, kRating, row.rating);
  PutInt(cursor, record, kWeight, row.weight);
  PutText(cursor, record, kDescription, row.description);
  return record;
}

// The row's id is not passed on, so rows from MakeRows must be appended in order to a fresh table
// for their ids to agree with the stored ones.
inline void Append(TDataCursor& cursor, const ClipRow& row) {
  std::vector<std::uint8_t> record = RecordOf(cursor, row);
  cursor.AppendRecord(record, false, true, false, false, false);
}

// For records read from the table: one fresh from RecordOf has no number yet, and the NULL answer
// of GetField is not looked at here.
inline std::int32_t IdOf(const TDataCursor& cursor, std::span<const std::uint8_t> record) {
  std::vector<std::uint8_t> value(4, 0);
  cursor.GetField(kIndex, record, value);
  return ReadInt32LE(value);
}

}  // namespace dbe::clip_rows
