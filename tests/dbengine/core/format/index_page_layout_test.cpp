/*
 * Checks the packing and expanding of index pages against images built by hand. A test describes
 * entries as Entry values, ExpandedData lays them out as slots in memory, PackPageImage turns the
 * slots into a page, and PageImage builds the bytes that page should have. Expand then takes the
 * image back to slots, which are compared with the entries. Buffers are filled with 0xEE before
 * many of these calls, so that a byte left unwritten fails a comparison. Other tests hand Expand
 * damaged pages, or PackPageImage more entries than fit, and expect a refusal.
 */
#include "dbengine/core/format/index_page_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/format/index_descriptor.h"

namespace dbe {
namespace index_page_layout_test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kSmallPage = 64;  // 51 usable bytes keep the golden images short

// One entry as a test states it. The key must hold at least the format's KeyLength bytes, since
// ExpandedData copies that many; the count is ignored for leaves, whatever its value.
struct Entry {
  Bytes key;
  std::int32_t reference;
  std::int32_t count;  // inner pages only
};

// Lowest byte first, whatever the host's order, and without the library's own writers, so the
// expected bytes stay independent of the code under test: 0x01020304 gives 4, 3, 2, 1. The
// unsigned copy keeps the shifts well defined for negative values.
Bytes Le32(std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// A braced {3} in the list is one byte of value 3, not three zeros, because a vector prefers its
// initializer-list constructor. The result is built apart from the parts, so a buffer can be
// extended by assigning it a Concat that starts with itself.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A whole small page: the encoded header, then the body, zero-filled to the page size.
Bytes PageImage(const TPageHeader& header, const Bytes& body) {
  Bytes image(kSmallPage, 0);
  EncodePageHeader(header,
                   std::span<std::uint8_t, kPageHeaderBytes>(image.data(), kPageHeaderBytes));
  const std::size_t room = image.size() - kPageHeaderBytes;
  // A body longer than the room behind the header is cut off rather than written past the image; a
  // shorter one leaves zeros behind it.
  std::copy_n(body.begin(), std::min(body.size(), room), image.begin() + kPageHeaderBytes);
  return image;
}

// The slots of a page of the type: key, reference, and an inner page's count.
Bytes ExpandedData(const TPageFormat& format, std::uint8_t type,
                   const std::vector<Entry>& entries) {
  const std::int32_t slot = ExpandedEntryBytes(format, type);
  // The slots start as zeros, and a compressed leaf's two count bytes stay so. The counts seen in
  // packed images must therefore come from the packer comparing keys, not from this data.
  Bytes data(entries.size() * static_cast<std::size_t>(slot));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::uint8_t* entry = data.data() + i * static_cast<std::size_t>(slot);
    std::memcpy(entry, entries[i].key.data(), format.KeyLength);
    std::memcpy(entry + ReferenceOffset(format), Le32(entries[i].reference).data(), 4);
    // The type alone decides here, so an inner slot gets its count even when the format keeps no
    // key statistics. The packer then has to leave it out of the page.
    if (IsInnerPageType(type)) {
      std::memcpy(entry + SubtreeCountOffset(format), Le32(entries[i].count).data(), 4);
    }
  }
  return data;
}

// Expands an image the way a page load does; empty optional-like result on corruption.
bool Expand(const TPageFormat& format, const Bytes& image, TPageHeader& header, Bytes& data) {
  header = DecodePageHeader(std::span<const std::uint8_t, kPageHeaderBytes>(image.data(),
                                                                           kPageHeaderBytes));
  const std::int32_t size = ExpandedDataBytes(format, header);
  // A negative size means the header already rules the page out. The caller's header has been set
  // by then, but data keeps what it held before.
  if (size < 0) return false;
  // Stale bytes instead of zeros: a slot byte that the expansion fails to write shows up as 0xEE.
  data.assign(static_cast<std::size_t>(size), 0xEE);
  return ExpandPageEntries(format, image, header, data);
}

TEST(IndexPageLayoutTest, PageHeaderRoundTrips) {
  // The field values have differing bytes, so a swapped order or a wrong offset shows. The
  // previous page of -1 covers a negative number, stored as four 0xFF bytes.
  const TPageHeader header{kLeafPage, 0x0102, -1, 0x0A0B0C0D, 0x1234};
  std::array<std::uint8_t, kPageHeaderBytes> bytes{};
  EncodePageHeader(header, bytes);
  const std::array<std::uint8_t, kPageHeaderBytes> expected = {
      2, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0D, 0x0C, 0x0B, 0x0A, 0x34, 0x12};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(DecodePageHeader(bytes), header);
}

// Each stored form: the entries, the exact packed bytes after the 13-byte header and the
// compressed size; the image must expand back to the same keys and references.
TEST(IndexPageLayoutTest, PagesRoundTripThroughEveryForm) {
  // In a packed leaf entry the count bytes come first, then the key bytes that are neither shared
  // nor cut, then the reference. With both counts, {1, 'A', 'C', 0, 0, 0} after {1, 'A', 'B', 0,
  // 0, 0} shares 2 bytes and cuts 3 zeros, so 6 - 2 - 3 = 1 key byte is left and the entry takes 2
  // + 1 + 4 = 7 bytes. The one before takes 2 + 3 + 4 = 9, hence the compressed size of 16.
  struct Row {
    const char* name;
    TPageFormat format;
    std::uint8_t type;
    std::vector<Entry> entries;
    Bytes packed;
    std::uint16_t compressed_size;
    std::vector<std::pair<int, int>> counts;  // expected c and t per entry
  } rows[] = {
      {"uncompressed leaf of the default primary index",
       {kSmallPage, 5, true, kNoCompression, false},
       kLeafPage,
       {{{1, 0x80, 0, 0, 1}, 7, 0}, {{1, 0x80, 0, 0, 2}, 9, 0}},
       Concat({{1, 0x80, 0, 0, 1}, Le32(7), {1, 0x80, 0, 0, 2}, Le32(9)}),
       0,
       {{0, 0}, {0, 0}}},
      {"leading bytes: AAAB then AAAC take 9 and 6 bytes",
       {kSmallPage, 4, true, kLeadingCompression, false},
       kRootLeafPage,
       {{Text("AAAB"), 1, 0}, {Text("AAAC"), 2, 0}},
       Concat({{0}, Text("AAAB"), Le32(1), {3}, Text("C"), Le32(2)}),
       15,
       {{0, 0}, {3, 0}}},
      {"trailing zeros never cut the appended RecordID",
       {kSmallPage, 8, false, kTrailingCompression, false},
       kLeafPage,
       {{{1, 'X', 0, 0, 0, 0, 0, 0}, 5, 0}, {{1, 'Y', 0, 'Z', 0, 0, 0, 3}, 6, 0}},
       Concat({{2, 1, 'X', 0, 0, 0, 0}, Le32(5), {0, 1, 'Y', 0, 'Z', 0, 0, 0, 3}, Le32(6)}),
       24,
       {{0, 2}, {0, 0}}},
      {"both counts in a unique index",
       {kSmallPage, 6, true, kFullCompression, false},
       kLeafPage,
       {{{1, 'A', 'B', 0, 0, 0}, 1, 0}, {{1, 'A', 'C', 0, 0, 0}, 2, 0}},
       Concat({{0, 3, 1, 'A', 'B'}, Le32(1), {2, 3, 'C'}, Le32(2)}),
       16,
       {{0, 3}, {2, 3}}},
      {"both counts, not unique: the suffix stays apart while L - c >= 5",
       {kSmallPage, 9, false, kFullCompression, false},
       kLeafPage,
       {{{1, 0x80, 0, 0, 0, 0, 0, 0, 1}, 1, 0}, {{1, 0x80, 0, 0, 0, 0, 0, 0, 2}, 2, 0}},
       Concat({{0, 3, 1, 0x80, 0, 0, 0, 1}, Le32(1), {8, 0, 2}, Le32(2)}),
       19,
       {{0, 3}, {8, 0}}},
      {"inner page with subtree counts",
       {kSmallPage, 5, true, kFullCompression, false},
       kInnerPage,
       {{{1, 0, 0, 0, 4}, 3, 10}, {{1, 0, 0, 0, 9}, 4, 12}},
       Concat({{1, 0, 0, 0, 4}, Le32(3), Le32(10), {1, 0, 0, 0, 9}, Le32(4), Le32(12)}),
       0,
       {{0, 0}, {0, 0}}},
      {"root page without key statistics",
       {kSmallPage, 5, true, kNoCompression, true},
       kRootPage,
       {{{1, 0, 0, 0, 4}, 3, 0}},
       Concat({{1, 0, 0, 0, 4}, Le32(3)}),
       0,
       {{0, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TPageHeader header;
    header.Type = row.type;
    header.EntryCount = static_cast<std::uint16_t>(row.entries.size());
    header.PrevPage = 4;
    header.NextPage = 6;
    const Bytes data = ExpandedData(row.format, row.type, row.entries);
    // The image starts dirty, so the packer must itself clear the room behind the last entry to
    // match PageImage.
    Bytes image(kSmallPage, 0xEE);
    ASSERT_TRUE(PackPageImage(row.format, header, data, image));

    // The compressed size in the stored header is the packer's result: the same input header leads
    // to 15 for the AAAB row and to 0 for pages stored uncompressed. An inner page gets 0 even in
    // a format with full compression.
    TPageHeader stored = header;
    stored.CompressedSize = row.compressed_size;
    EXPECT_EQ(image, PageImage(stored, row.packed));

    TPageHeader read_header;
    Bytes read_data;
    ASSERT_TRUE(Expand(row.format, image, read_header, read_data));
    EXPECT_EQ(read_header, stored);
    const std::int32_t slot = ExpandedEntryBytes(row.format, row.type);
    ASSERT_EQ(read_data.size(), row.entries.size() * static_cast<std::size_t>(slot));
    for (std::size_t i = 0; i < row.entries.size(); ++i) {
      const std::uint8_t* entry = read_data.data() + i * static_cast<std::size_t>(slot);
      EXPECT_EQ(Bytes(entry, entry + row.format.KeyLength), row.entries[i].key) << i;
      // SubtreeCountOffset serves as the end of the four-byte reference, for leaves too, although
      // their slots hold no subtree count.
      EXPECT_EQ(Bytes(entry + ReferenceOffset(row.format), entry + SubtreeCountOffset(row.format)),
                Le32(row.entries[i].reference));
      // Without key statistics the page stores no count, so there is nothing of the entry's to
      // compare.
      if (IsInnerPageType(row.type) && !row.format.NoKeyStatistics) {
        EXPECT_EQ(Bytes(entry + SubtreeCountOffset(row.format),
                        entry + SubtreeCountOffset(row.format) + 4),
                  Le32(row.entries[i].count));
      }
      // Other pages have no count bytes in their slots. A compressed leaf has both, even if its
      // form uses one: with leading compression alone, AAAC after AAAB reads 3 and 0.
      if (IsCompressedLeaf(row.format, row.type)) {
        EXPECT_EQ(entry[LeadingCountOffset(row.format)], row.counts[i].first) << i;
        EXPECT_EQ(entry[TrailingCountOffset(row.format)], row.counts[i].second) << i;
      }
    }
  }
}

// Uncompressed entries of every key length move between the forms whole: each expanded slot is
// the key, the reference, the count of an inner entry and zeros, whatever the memory held
// before, and the image is the stored entries followed by zeros. On a page the entries fill to
// its last byte, from expanded data of no more room than they take, as on a page of room to
// spare.
TEST(IndexPageLayoutTest, UncompressedEntriesOfEveryLengthMoveWhole) {
  struct Form {
    const char* name;
    std::uint8_t type;
    bool no_statistics;
  } const forms[] = {
      {"leaf", kLeafPage, false},
      {"inner with counts", kInnerPage, false},
      {"inner without counts", kRootPage, true},
  };
  // The full page has no spare byte behind its last entry, so a copy that reads or writes in wider
  // steps than the entry would leave the buffer there.
  struct Fill {
    const char* name;
    std::uint16_t entries;
    bool page_filled;  // else a page of 256 bytes
  } const fills[] = {{"three entries", 3, false}, {"a full page of seven", 7, true}};
  for (const Form& form : forms) {
    for (const Fill& fill : fills) {
      for (std::uint16_t key_length = 1; key_length <= 40; ++key_length) {
        SCOPED_TRACE(std::string(form.name) + ", " + fill.name + ", key of " +
                     std::to_string(key_length));
        const bool counts = IsInnerPageType(form.type) && !form.no_statistics;
        const std::int32_t stored = key_length + (counts ? 8 : 4);
        // A 5-byte key in a leaf takes 9 bytes, so the filled page is 13 + 7 * 9 = 76 bytes. The
        // largest case of three entries, 40-byte keys with counts, needs 13 + 3 * 48 = 157 and
        // fits in 256.
        const std::int32_t page =
            fill.page_filled ? kPageHeaderBytes + fill.entries * stored : 256;
        const TPageFormat format{page, key_length, true, kNoCompression, form.no_statistics};
        std::vector<Entry> entries;
        Bytes packed;
        for (std::int32_t n = 1; n <= fill.entries; ++n) {
          Bytes key(key_length);
          for (std::size_t i = 0; i < key.size(); ++i) {
            // The sum wraps at 256, so the seventh key starts with 280 - 256 = 24 and sorts before
            // the others. Uncompressed entries are stored without regard to their neighbours, and
            // the first bytes still differ, which tells entries apart even at a key length of 1.
            key[i] = static_cast<std::uint8_t>(n * 40 + i);
          }
          entries.push_back({key, 0x01020300 + n, 0x0A0B0C00 + n});
          packed = Concat({packed, key, Le32(0x01020300 + n)});
          // The entry above has a nonzero count in any case, while the expected image has one just
          // where the form stores it. A count that slipped into a page without statistics would
          // shift the entries after it.
          if (counts) packed = Concat({packed, Le32(0x0A0B0C00 + n)});
        }
        TPageHeader header;
        header.Type = form.type;
        header.EntryCount = fill.entries;
        Bytes image(static_cast<std::size_t>(page), 0xEE);
        ASSERT_TRUE(
            PackPageImage(format, header, ExpandedData(format, form.type, entries), image));
        Bytes expected_image(static_cast<std::size_t>(page), 0);
        EncodePageHeader(header, std::span<std::uint8_t, kPageHeaderBytes>(
                                     expected_image.data(), kPageHeaderBytes));
        std::copy(packed.begin(), packed.end(), expected_image.begin() + kPageHeaderBytes);
        EXPECT_EQ(image, expected_image);

        TPageHeader read_header;
        Bytes read_data;
        ASSERT_TRUE(Expand(format, image, read_header, read_data));  // over 0xEE bytes
        Bytes expected_data;
        for (const Entry& entry : entries) {
          // A leaf's slot is its stored entry; an inner page's has the count, zero without
          // statistics.
          expected_data = Concat({expected_data, entry.key, Le32(entry.reference)});
          if (IsInnerPageType(form.type)) {
            expected_data = Concat({expected_data, counts ? Le32(entry.count) : Bytes(4, 0)});
          }
        }
        EXPECT_EQ(read_data, expected_data);
      }
    }
  }
}

TEST(IndexPageLayoutTest, ParameterAndEmptyPages) {
  // A parameter page has no entries, so a key length of 0 and an entry count of 0 must not stop
  // it: all 51 bytes behind the header travel as they are.
  const TPageFormat format{kSmallPage, 0, false, kNoCompression, false};
  TPageHeader header{kParameterPage, 0, 0, 9, 0};
  Bytes raw(kSmallPage - kPageHeaderBytes);
  // Values 1 to 51, none of them zero, so a byte that was dropped or moved cannot pass for
  // filling.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i + 1);
  Bytes image(kSmallPage);
  ASSERT_TRUE(PackPageImage(format, header, raw, image));
  TPageHeader read_header;
  Bytes data;
  ASSERT_TRUE(Expand(format, image, read_header, data));
  EXPECT_EQ(read_header.NextPage, 9);
  EXPECT_EQ(data, raw);

  // A freed page: no entries, the next free one; its data buffer has never been allocated.
  struct Empty {
    const char* name;
    TPageFormat format;
    std::uint8_t type;
  } const empties[] = {
      {"compressed leaf", {kSmallPage, 5, true, kFullCompression, false}, kLeafPage},
      {"uncompressed leaf", {kSmallPage, 5, true, kNoCompression, false}, kLeafPage},
      {"inner page without counts", {kSmallPage, 5, true, kNoCompression, true}, kRootPage},
  };
  for (const Empty& empty : empties) {
    SCOPED_TRACE(empty.name);
    header = TPageHeader{empty.type, 0, 0, 3, 0};
    // No slots are passed at all. Both directions must accept an empty span, and the expanded size
    // must come out as 0, since Expand takes a negative one as corruption.
    ASSERT_TRUE(PackPageImage(empty.format, header, {}, image));
    Bytes empty_data;
    ASSERT_TRUE(Expand(empty.format, image, read_header, empty_data));
    EXPECT_TRUE(empty_data.empty());
    EXPECT_EQ(read_header.NextPage, 3);
  }
}

TEST(IndexPageLayoutTest, CountsFollowTheirLimits) {
  // The key is longer than the largest count, so the limit is reached before the run of equal or
  // zero bytes ends.
  const TPageFormat unique{4096, 300, true, kFullCompression, false};
  Bytes zeros(300, 0);
  zeros[0] = 1;
  Bytes same = zeros;
  // A null previous key stands for the first entry of a page. 299 zeros follow the leading 1, yet
  // the count stops at 254.
  EXPECT_EQ(ComputeEntryCounts(unique, nullptr, zeros.data()).Trailing, 254);
  // The two keys are equal over all 300 bytes. Leading takes 254 of them, which leaves 300 - 254 =
  // 46 for Trailing, though the zeros reach further back.
  const TEntryCounts counts = ComputeEntryCounts(unique, same.data(), zeros.data());
  EXPECT_EQ(counts.Leading, 254);
  EXPECT_EQ(counts.Trailing, 46);  // never into the shared bytes

  const TPageFormat small{kSmallPage, 4, false, kTrailingCompression, false};
  // In an index that is not unique the last 4 bytes of the key are the RecordID. Here they are the
  // whole key, so none of its zeros may be cut.
  const Bytes suffix_only = {0, 0, 0, 0};
  EXPECT_EQ(ComputeEntryCounts(small, nullptr, suffix_only.data()).Trailing, 0);
}

TEST(IndexPageLayoutTest, PagesThatCannotBeRightAreRejected) {
  const TPageFormat leading{kSmallPage, 4, true, kLeadingCompression, false};
  const TPageFormat full{kSmallPage, 6, true, kFullCompression, false};
  const TPageFormat trailing_not_unique{kSmallPage, 8, false, kTrailingCompression, false};
  const TPageFormat full_not_unique{kSmallPage, 6, false, kFullCompression, false};
  const TPageFormat plain{kSmallPage, 5, true, kNoCompression, false};
  // Count and size go into the header as given, without a look at the body, so a page can claim
  // what it does not hold.
  auto page = [](std::uint8_t type, std::uint16_t count, std::uint16_t size, const Bytes& body) {
    return PageImage({type, count, 0, 0, size}, body);
  };
  // Several rows sit just past a limit. Of the 51 usable bytes, six plain leaf entries need 6 * 9
  // = 54 and four inner ones 4 * 13 = 52. Three leading-compressed entries need at least 3 * (1 +
  // 4) = 15 bytes, one more than the size of 14. A stored AAAB takes 1 + 4 + 4 = 9 bytes, so sizes
  // of 12 and 8 both disagree with it.
  struct Row {
    const char* name;
    TPageFormat format;
    Bytes image;
  } rows[] = {
      {"unknown page type", plain, page(5, 1, 0, {})},
      {"more uncompressed entries than fit", plain, page(kLeafPage, 6, 0, {})},
      {"more inner entries than fit", plain, page(kInnerPage, 4, 0, {})},
      {"compressed size beyond the page", leading, page(kLeafPage, 1, 52, {})},
      {"entries too small for their count", leading, page(kLeafPage, 3, 14, {})},
      {"leading count above the key length", leading,
       page(kLeafPage, 2, 15, Concat({{0}, Text("AAAB"), Le32(1), {5}, Le32(2)}))},
      {"trailing count above the key length", full, page(kLeafPage, 1, 6, Concat({{0, 7}, Le32(1)}))},
      {"leading and trailing overlap", full,
       page(kLeafPage, 2, 15, Concat({{0, 0}, Text("ABCDEF"), Le32(1), {4, 3}, Le32(2)}))},
      {"trailing count reaching the RecordID", trailing_not_unique,
       page(kLeafPage, 1, 9, Concat({{5}, Le32(0), Le32(1)}))},
      // Behind 3 shared bytes only the RecordID is left, and no count may cut into it.
      {"trailing count cutting into the RecordID behind shared bytes", full_not_unique,
       page(kLeafPage, 2, 20,
            Concat({{0, 0}, Text("AB"), Le32(7), Le32(1), {3, 1}, {9, 0}, Le32(2)}))},
      {"entries short of the compressed size", leading,
       page(kLeafPage, 1, 12, Concat({{0}, Text("AAAB"), Le32(1)}))},
      {"entry running past the compressed size", leading,
       page(kLeafPage, 1, 8, Concat({{0}, Text("AAAB"), Le32(1)}))},
      {"key too long for the page", {kSmallPage, 22, true, kNoCompression, false},
       page(kLeafPage, 1, 0, {})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TPageHeader header;
    Bytes data;
    // A refusal may come from the size computed from the header or from reading the entries; the
    // rows do not tell the two apart.
    EXPECT_FALSE(Expand(row.format, row.image, header, data));
  }
}

// Counts of up to 254 bytes are all the packer writes: a 255 would read, but packed again the
// entry would take a byte more than the page gave it.
TEST(IndexPageLayoutTest, CountsAboveTheLongestRunAreRejected) {
  constexpr std::int32_t kPage = 1024;
  const TPageFormat unique{kPage, 300, true, kFullCompression, false};
  const Bytes key = Concat({Text("K"), Bytes(299, 0)});
  auto image = [&](std::int32_t trailing) {
    // The key ends in 299 zeros, so cutting 254 or 255 of them loses nothing and the compressed
    // size always matches the body: 2 + 46 + 4 = 52 bytes, or 51. The count itself is the one
    // thing left to reject.
    const Bytes body = Concat({{0, static_cast<std::uint8_t>(trailing)},
                               Bytes(key.begin(), key.end() - trailing), Le32(1)});
    Bytes page(kPage, 0);
    EncodePageHeader({kLeafPage, 1, 0, 0, static_cast<std::uint16_t>(body.size())},
                     std::span<std::uint8_t, kPageHeaderBytes>(page.data(), kPageHeaderBytes));
    std::copy(body.begin(), body.end(), page.begin() + kPageHeaderBytes);
    return page;
  };
  for (const std::int32_t trailing : {254, 255}) {
    SCOPED_TRACE(trailing);
    TPageHeader header;
    Bytes data;
    EXPECT_EQ(Expand(unique, image(trailing), header, data), trailing <= 254);
  }
}

TEST(IndexPageLayoutTest, PackingRefusesEntriesThatDoNotFit) {
  const TPageFormat format{kSmallPage, 9, true, kLeadingCompression, false};
  std::vector<Entry> entries;
  // The keys begin with 0, 40, 80 and 120 and share no leading byte, so compression saves nothing
  // and adds a count byte to each entry.
  for (int i = 0; i < 4; ++i) entries.push_back({Bytes(9, static_cast<std::uint8_t>(i * 40)), i, 0});
  const Bytes data = ExpandedData(format, kLeafPage, entries);
  Bytes image(kSmallPage);
  // 4 x (9 + 5) = 56 bytes of entries exceed the 51 usable bytes.
  EXPECT_FALSE(PackPageImage(format, {kLeafPage, 4, 0, 0, 0}, data, image));
  // Three entries take 3 * 14 = 42 bytes and fit. The data still holds four slots: the header's
  // entry count decides how many are packed.
  EXPECT_TRUE(PackPageImage(format, {kLeafPage, 3, 0, 0, 0}, data, image));
}

}  // namespace index_page_layout_test
}  // namespace dbe
