// Key layout: which definitions make a usable layout, the key a record gives, and the order of
// keys under descending fields, the RecordID suffix and the text index's rule.
#include "dbengine/core/btree/key_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/values/value_bytes.h"
#include "index_descriptor_builder.h"

namespace dbe {
namespace key_layout_test {

using Bytes = std::vector<std::uint8_t>;

// Title VARCHAR(8) at 25 (9 bytes), Count INTEGER at 35, Notes MEMO at 40; records of 56 bytes.
std::vector<TFieldDescriptor> Fields() {
  std::vector<TFieldDescriptor> fields(3);
  // Offset is that of the presence byte, so a field's value starts one byte later: Count's is at
  // 36 to 39.
  const auto set = [&](std::size_t i, TFieldDataType type, TFieldSubType sub_type,
                       std::uint16_t physical_size, std::uint16_t offset) {
    fields[i].FieldNumber = static_cast<std::uint16_t>(i + 1);
    fields[i].DataType = type;
    fields[i].SubType = sub_type;
    fields[i].PhysicalSize = physical_size;
    fields[i].Offset = offset;
  };
  set(0, kDataTypeString, kSubTypeNone, 9, 25);
  set(1, kDataTypeInteger, kSubTypeNone, 4, 35);
  set(2, kDataTypeBlob, kSubTypeMemo, 8, 40);
  return fields;
}
// The last field ends at 40 + 1 + 8 = 49, which rounds up to 56 in steps of 8.
constexpr std::int32_t kRecordSize = 56;

// Uses EXPECT because a function that returns a value cannot use ASSERT. If Make refuses the
// index, the test is marked as failed and goes on with a plain layout over Count instead of
// reading an empty optional.
TKeyLayout LayoutOf(const TIndexDescriptor& index, std::uint32_t locale = 0) {
  const auto fields = Fields();
  std::optional<TKeyLayout> layout = TKeyLayout::Make(1, index, fields, kRecordSize, locale);
  EXPECT_TRUE(layout.has_value());
  // value_or evaluates its argument on every call, so this definition must itself stay valid: one
  // integer field, unique, 4 + 1 = 5 bytes.
  return layout.value_or(*TKeyLayout::Make(1, Index("x", {2}, 5, true), fields, kRecordSize, 0));
}

// A null title leaves its presence byte 0, and Notes is always NULL. A title may have at most 8
// characters: the terminator is not copied but comes from the zeros the record starts with.
Bytes Record(const char* title, std::int32_t count, std::int32_t record_id) {
  Bytes record(kRecordSize, 0);
  WriteInt32LE(record_id, std::span(record).subspan(5, 4));
  if (title != nullptr) {
    record[25] = 1;
    std::memcpy(record.data() + 26, title, std::strlen(title));
  }
  record[35] = 1;
  WriteInt32LE(count, std::span(record).subspan(36, 4));
  return record;
}

Bytes KeyOf(const TKeyLayout& layout, const Bytes& record) {
  // The 0xEE filling makes any byte that BuildKey fails to write visible in the comparisons.
  Bytes key(static_cast<std::size_t>(layout.KeySize()), 0xEE);
  layout.BuildKey(record, key);
  return key;
}

// Refusal is an empty optional, not an exception. A key size of 5 suits a unique index on Count; 6
// is one too many, and without uniqueness the RecordID suffix would need 9. A record of 38 bytes
// ends inside Count's value, which needs 40.
TEST(KeyLayoutTest, RefusesDefinitionsItCannotUse) {
  const auto fields = Fields();
  struct Case {
    const char* name;
    TIndexDescriptor index;
    std::int32_t record_size;
  } cases[] = {
      {"no such field", Index("x", {9}, 5, true), kRecordSize},
      {"a BLOB key field", Index("x", {3}, 9, true), kRecordSize},
      {"key size not the widths' sum", Index("x", {2}, 6, true), kRecordSize},
      {"suffix missing from the size", Index("x", {2}, 5, false), kRecordSize},
      {"field past the record", Index("x", {2}, 5, true), 38},
      {"no key fields", Index("x", {}, 0, true), kRecordSize},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(TKeyLayout::Make(1, row.index, fields, row.record_size, 0).has_value());
  }
  // The primary index is accepted although its key, the RecordID, is not among the table's fields.
  EXPECT_TRUE(TKeyLayout::Make(0, DefaultPrimaryIndexDescriptor(), fields, kRecordSize, 0));
}

TEST(KeyLayoutTest, BuildsPresenceBytesImagesAndTheRecordIDSuffix) {
  // 10 for the title (presence byte and 9 bytes), 5 for the count and 4 for the RecordID suffix.
  TIndexDescriptor index = Index("ByTitleCount", {1, 2}, 10 + 5 + 4, false);
  index.CaseInsensitive = true;
  const TKeyLayout layout = LayoutOf(index);
  const Bytes key = KeyOf(layout, Record("ab", -2, 7));
  const Bytes expected = {1, 'A', 'B', 0, 0, 0, 0, 0, 0, 0,      // title, upper-cased
                          1, 0x7F, 0xFF, 0xFF, 0xFE,            // -2, top bit inverted
                          0x80, 0x00, 0x00, 0x07};              // RecordID 7
  EXPECT_EQ(key, expected);
  // A NULL title still takes its full 10 bytes, all zero, so the fields after it keep their
  // places. RecordID -1 is FF FF FF FF, and inverting the top bit gives 7F FF FF FF.
  const Bytes null_title = KeyOf(layout, Record(nullptr, 0, -1));
  EXPECT_EQ(Bytes(null_title.begin(), null_title.begin() + 10), Bytes(10, 0));
  EXPECT_EQ(Bytes(null_title.end() - 4, null_title.end()), (Bytes{0x7F, 0xFF, 0xFF, 0xFF}));

  const TKeyLayout primary = LayoutOf(DefaultPrimaryIndexDescriptor());
  // 258 is 0x0102. As a key field the RecordID gets a presence byte, which it lacks as a suffix.
  EXPECT_EQ(KeyOf(primary, Record("x", 0, 258)), (Bytes{1, 0x80, 0x00, 0x01, 0x02}));
}

// Inverting the sign bit makes unsigned byte order agree with signed order: -1 becomes 7F FF FF
// FF, just below zero's 80 00 00 00. The index is unique, so the RecordID 9 in the records does
// not appear in the keys.
TEST(KeyLayoutTest, IntegerFieldKeysAreBigEndianWithTheSignBitInverted) {
  const TKeyLayout layout = LayoutOf(Index("ByCount", {2}, 5, true));
  struct Case {
    const char* name;
    std::int32_t count;
    Bytes expected;
  } cases[] = {
      {"zero", 0, {1, 0x80, 0x00, 0x00, 0x00}},
      {"one", 1, {1, 0x80, 0x00, 0x00, 0x01}},
      {"minus one", -1, {1, 0x7F, 0xFF, 0xFF, 0xFF}},
      {"largest", 2147483647, {1, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"smallest", -2147483647 - 1, {1, 0x00, 0x00, 0x00, 0x00}},
      {"bytes in order", 0x01020304, {1, 0x81, 0x02, 0x03, 0x04}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(KeyOf(layout, Record("t", row.count, 9)), row.expected);
  }
  Bytes null_count = Record("t", 5, 9);
  // Only the presence byte is cleared. The 5 stays in the record and must not reach the key.
  null_count[35] = 0;
  EXPECT_EQ(KeyOf(layout, null_count), Bytes(5, 0));
}

// Equal key bytes mean equal keys; unequal bytes only send the caller to build both keys.
TEST(KeyLayoutTest, SameKeyBytesOnlyWhereEveryByteTheKeyReadsIsEqual) {
  // Case folding is on so that one row can show records whose bytes differ while their keys are
  // equal.
  TIndexDescriptor by_title = Index("ByTitle", {1}, 10 + 4, false);
  by_title.CaseInsensitive = true;
  const TKeyLayout title = LayoutOf(by_title);
  const TKeyLayout primary = LayoutOf(DefaultPrimaryIndexDescriptor());
  const Bytes before = Record("ab", 5, 7);
  struct Row {
    const char* name;
    // Points at one of the two layouts above, which outlive the rows.
    const TKeyLayout* layout;
    Bytes after;
    bool same;
  } rows[] = {
      {"unchanged", &title, before, true},
      {"a field the key does not use", &title, Record("ab", 6, 7), true},
      {"the key field", &title, Record("ac", 5, 7), false},
      {"the RecordID suffix", &title, Record("ab", 5, 8), false},
      {"only the letter case, which the key folds", &title, Record("AB", 5, 7), false},
      {"NULL now", &title, Record(nullptr, 5, 7), false},
      {"the primary key's RecordID", &primary, Record("zz", 9, 8), false},
      {"all but the primary key's RecordID", &primary, Record("zz", 9, 7), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.layout->SameKeyBytes(before, row.after), row.same);
    // The answer must not depend on which record is given first.
    EXPECT_EQ(row.layout->SameKeyBytes(row.after, before), row.same);
    // Checked in one direction only: a true answer promises equal keys, but a false one promises
    // nothing. "ab" and "AB" give false here although both fold to the same key.
    if (row.same) {
      EXPECT_EQ(KeyOf(*row.layout, before), KeyOf(*row.layout, row.after));
    }
  }
}

TEST(KeyLayoutTest, ComparesByFieldDirectionWithAnAscendingSuffix) {
  TIndexDescriptor index = Index("ByCountTitle", {2, 1}, 5 + 10 + 4, false);
  // The index counts positions in the key, not field numbers: position 0 is Count, which comes
  // first in this key.
  index.DescendingFields[0] = true;
  for (const std::uint32_t locale : {0u, 1033u}) {
    SCOPED_TRACE(locale);
    const TKeyLayout layout = LayoutOf(index, locale);
    // The whole key, 19 bytes: 5 for the count, 10 for the title and 4 for the suffix.
    const std::int32_t size = layout.KeySize();
    struct Case {
      const char* name;
      Bytes a;
      Bytes b;
      int expected;
    } cases[] = {
        {"descending count: greater first", Record("a", 5, 1), Record("a", 3, 1), -1},
        {"ascending title decides on equal counts", Record("a", 5, 1), Record("b", 5, 1), -1},
        {"NULL title first", Record(nullptr, 5, 9), Record("a", 5, 1), -1},
        {"suffix ascends", Record("a", 5, -4), Record("a", 5, 2), -1},
        {"equal", Record("a", 5, 2), Record("a", 5, 2), 0},
    };
    for (const Case& row : cases) {
      SCOPED_TRACE(row.name);
      const Bytes a = KeyOf(layout, row.a);
      const Bytes b = KeyOf(layout, row.b);
      // The result is exactly -1, 0 or 1, not just a sign. With Count descending, 5 against 3
      // gives -1, so the greater count comes first.
      EXPECT_EQ(layout.CompareKeys(a.data(), b.data(), size), row.expected);
      // Swapping the keys must turn the result round, and leave 0 as it is.
      EXPECT_EQ(layout.CompareKeys(b.data(), a.data(), size), -row.expected);
    }
    // Over the first field only, records that differ later are equal.
    const Bytes a = KeyOf(layout, Record("a", 5, 1));
    const Bytes b = KeyOf(layout, Record("z", 5, 9));
    // Five bytes cover just the count's presence byte and value, equal in both keys, so titles and
    // RecordIDs are not reached.
    EXPECT_EQ(layout.CompareKeys(a.data(), b.data(), 5), 0);
    // Seven bytes end inside the title, after its presence byte and first character. A length may
    // cut a field short, and 'a' against 'z' still decides.
    EXPECT_EQ(layout.CompareKeys(a.data(), b.data(), 7), -1);
  }
}

// With every field ascending, keys order as their bytes over any leading length: NULLs, signs,
// text and the RecordID suffix all sort by their images.
TEST(KeyLayoutTest, AscendingKeysOrderAsTheirBytes) {
  const TIndexDescriptor index = Index("ByCountTitle", {2, 1}, 5 + 10 + 4, false);
  // The first and last records are the same, so two keys built separately must also compare equal.
  // The others vary sign, NULL, text length, letter case and RecordID.
  const Bytes records[] = {Record("a", 5, 1),    Record("a", 5, 2),  Record("b", 5, 1),
                           Record(nullptr, 5, 1), Record("a", -3, 1), Record("ab", 5, -7),
                           Record("B", 0, 1),    Record("a", 5, 1)};
  for (const std::uint32_t locale : {0u, 1033u}) {
    SCOPED_TRACE(locale);
    const TKeyLayout layout = LayoutOf(index, locale);
    for (const Bytes& left : records) {
      for (const Bytes& right : records) {
        const Bytes a = KeyOf(layout, left);
        const Bytes b = KeyOf(layout, right);
        // Length 0 is included: nothing is compared, so the keys count as equal. The lengths run
        // through every cut inside a field up to the full 19 bytes.
        for (std::int32_t length = 0; length <= layout.KeySize(); ++length) {
          SCOPED_TRACE(length);
          const int bytes = std::memcmp(a.data(), b.data(), static_cast<std::size_t>(length));
          // memcmp promises only a sign, so it is reduced to -1, 0 or 1 before the comparison.
          EXPECT_EQ(layout.CompareKeys(a.data(), b.data(), length), (bytes > 0) - (bytes < 0));
        }
      }
    }
  }
}

// Each check sets a later part against an earlier one, to show that the prefix decides before the
// word and the word before the tail.
TEST(KeyLayoutTest, TextIndexKeysComparePrefixWordAndTail) {
  const auto fields = Fields();
  TIndexDescriptor text = Index(kTextIndexName, {1}, kTextIndexKeySize, false);
  const std::optional<TKeyLayout> layout = TKeyLayout::Make(kTextIndexEntry, text, fields,
                                                            kRecordSize, 0);
  ASSERT_TRUE(layout.has_value());
  // Puts the prefix in byte 2, the word from byte 3 on and the tail in byte 67, with zeros
  // elsewhere. A word must stay within 64 bytes or it would run into the tail.
  const auto key = [](std::uint8_t prefix, const char* word, std::uint8_t tail) {
    Bytes bytes(kTextIndexKeySize, 0);
    bytes[2] = prefix;
    std::memcpy(bytes.data() + 3, word, std::strlen(word));
    bytes[67] = tail;
    return bytes;
  };
  // Prefix 1 sorts before 2 although "zz" is greater than "aa".
  EXPECT_EQ(layout->CompareKeys(key(1, "zz", 0).data(), key(2, "aa", 0).data(), 68), -1);
  // "ab" sorts before "b" although its tail, 9, is greater than 0.
  EXPECT_EQ(layout->CompareKeys(key(1, "ab", 9).data(), key(1, "b", 0).data(), 68), -1);
  EXPECT_EQ(layout->CompareKeys(key(1, "ab", 9).data(), key(1, "ab", 3).data(), 68), 1);
  // The first 64 bytes end before the tail at byte 67, so keys that differ only there are equal.
  EXPECT_EQ(layout->CompareKeys(key(1, "ab", 9).data(), key(1, "ab", 3).data(), 64), 0);
}

// A kept layout fits exactly the inputs Make would turn into it: any change to the index's
// definition, a key field's definition, the record size or the locale asks for a new one.
TEST(KeyLayoutTest, FitsOnlyTheInputsItWasMadeFrom) {
  const TIndexDescriptor index = Index("ByTitleCount", {1, 2}, 10 + 5 + 4, false);
  const std::vector<TFieldDescriptor> fields = Fields();
  const std::optional<TKeyLayout> layout = TKeyLayout::Make(1, index, fields, kRecordSize, 0);
  ASSERT_TRUE(layout.has_value());
  struct Row {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. Each gets all four
    // inputs by reference and changes one of them.
    void (*change)(TIndexDescriptor&, std::vector<TFieldDescriptor>&, std::int32_t&,
                   std::uint32_t&);
    bool fits;
  };
  const Row rows[] = {
      {"unchanged", [](TIndexDescriptor&, std::vector<TFieldDescriptor>&, std::int32_t&,
                       std::uint32_t&) {}, true},
      {"a field the key does not use",
       [](TIndexDescriptor&, std::vector<TFieldDescriptor>& f, std::int32_t&, std::uint32_t&) {
         f[2].Name = "Renamed";
       }, true},
      {"a key field's texts",
       [](TIndexDescriptor&, std::vector<TFieldDescriptor>& f, std::int32_t&, std::uint32_t&) {
         f[0].Name = "Renamed";
         f[0].Description = "what it holds";
         f[0].DefaultValue = "none";
       }, true},
      {"key field type",
       [](TIndexDescriptor&, std::vector<TFieldDescriptor>& f, std::int32_t&, std::uint32_t&) {
         f[1].DataType = kDataTypeSmallInt;
       }, false},
      {"key field width",
       [](TIndexDescriptor&, std::vector<TFieldDescriptor>& f, std::int32_t&, std::uint32_t&) {
         f[0].PhysicalSize = 8;
       }, false},
      {"key field subtype",
       [](TIndexDescriptor&, std::vector<TFieldDescriptor>& f, std::int32_t&, std::uint32_t&) {
         f[0].SubType = kSubTypeFixedChar;
       }, false},
      {"key field renumbered",
       [](TIndexDescriptor& i, std::vector<TFieldDescriptor>&, std::int32_t&, std::uint32_t&) {
         // The key would then read Title twice and Count not at all.
         i.FieldNumbers[1] = 1;
       }, false},
      {"descending field",
       [](TIndexDescriptor& i, std::vector<TFieldDescriptor>&, std::int32_t&, std::uint32_t&) {
         i.DescendingFields[0] = true;
       }, false},
      {"unique",
       [](TIndexDescriptor& i, std::vector<TFieldDescriptor>&, std::int32_t&, std::uint32_t&) {
         // The RecordID suffix would go, while the key size in the definition still counts its 4
         // bytes.
         i.Unique = true;
       }, false},
      {"case",
       [](TIndexDescriptor& i, std::vector<TFieldDescriptor>&, std::int32_t&, std::uint32_t&) {
         i.CaseInsensitive = true;
       }, false},
      {"one key field fewer",
       [](TIndexDescriptor& i, std::vector<TFieldDescriptor>&, std::int32_t&, std::uint32_t&) {
         // FieldNumbers still lists both fields, so the count alone must tell the definitions
         // apart.
         i.FieldCount = 1;
       }, false},
      {"key field moved in the record",
       [](TIndexDescriptor&, std::vector<TFieldDescriptor>& f, std::int32_t&, std::uint32_t&) {
         // Only the offset changes, while type and width stay the same. A kept layout would go on
         // reading Count at its old place.
         f[1].Offset = 30;
       }, false},
      {"key field gone from the table",
       [](TIndexDescriptor&, std::vector<TFieldDescriptor>& f, std::int32_t&, std::uint32_t&) {
         // Only Title is left, so field number 2 no longer has a definition to compare with.
         f.resize(1);
       }, false},
      {"record too short",
       [](TIndexDescriptor&, std::vector<TFieldDescriptor>&, std::int32_t& size, std::uint32_t&) {
         // Count's value ends at byte 40, so Make would refuse this size as well.
         size = 38;
       }, false},
      {"locale",
       [](TIndexDescriptor&, std::vector<TFieldDescriptor>&, std::int32_t&, std::uint32_t& l) {
         l = 1033;
       }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row changes fresh copies, so no change carries over to the next row.
    TIndexDescriptor changed_index = index;
    std::vector<TFieldDescriptor> changed_fields = fields;
    std::int32_t record_size = kRecordSize;
    std::uint32_t locale = 0;
    row.change(changed_index, changed_fields, record_size, locale);
    EXPECT_EQ(layout->Fits(1, changed_index, changed_fields, record_size, locale), row.fits);
  }
  // The first argument counts too: everything else is as it was, but the layout was made with 1.
  EXPECT_FALSE(layout->Fits(2, index, fields, kRecordSize, 0));
}

}  // namespace key_layout_test
}  // namespace dbe
