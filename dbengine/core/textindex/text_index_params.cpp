/*
 * Stores the text index's stop words and character sets as a stream of items over a chain of index
 * pages, and reads them back. A reader and a writer each keep a current page and a position in it,
 * and both move to the next page by the same rule, so they agree on where each item lies. The
 * index file's header holds the first page; without one, reading gives nothing and writing starts
 * a chain. Items carry no tags, so reading must follow the exact order of writing.
 */
#include "dbengine/core/textindex/text_index_params.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "dbengine/core/base/locale_string_list.h"
#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/engine/text_index_words.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {
namespace {

constexpr auto kTextIndex = static_cast<std::uint8_t>(kTextIndexEntry);

// Reads items along the chain; every page change is counted against the file's pages.
class TChainReader {
 public:
  // Opening the first page already uses file_, so file_ must stay declared before page_.
  TChainReader(TIndexFile& file, std::int32_t first_page)
      : file_(file), page_(Open(first_page)), page_size_(file.GetBufferDataSize()) {}

  std::vector<std::uint8_t> Read(std::int32_t n) {
    // Rejects bad lengths before any pointer arithmetic. A length of 0 is valid and gives an empty
    // item without leaving the page.
    if (n < 0 || n > page_size_) file_.RaiseCorrupt();
    // An item is not split: on a page of 1000 bytes at position 998, a 4-byte integer is read from
    // the start of the next page.
    if (position_ + n > page_size_) {
      const std::int32_t next = (*page_)->NextPage();
      // The count of page changes ends the reading of a chain that loops back on itself.
      if (next <= 0 || ++changes_ > file_.GetLastBufferNumber()) file_.RaiseCorrupt();
      page_.emplace(Open(next));
      position_ = 0;
    }
    const std::uint8_t* at = (*page_)->Data() + position_;
    position_ += n;
    // Returns a copy, because the next read may replace the page handle the bytes come from.
    return std::vector<std::uint8_t>(at, at + n);
  }
  std::int32_t ReadInt() {
    const std::vector<std::uint8_t> bytes = Read(4);
    return ReadInt32LE(bytes);
  }

 private:
  TIndexPageHandle Open(std::int32_t number) {
    TIndexPageHandle page(file_, kTextIndex, number);
    if (page->PageType() != kParameterPage) file_.RaiseCorrupt();
    return page;
  }

  TIndexFile& file_;
  std::optional<TIndexPageHandle> page_;
  std::int32_t page_size_;
  std::int32_t position_ = 0;
  std::int32_t changes_ = 0;
};

// Writes items along the chain, reusing its pages and adding new ones at its end.
class TChainWriter {
 public:
  explicit TChainWriter(TIndexFile& file) : file_(file), page_size_(file.GetBufferDataSize()) {
    const std::int32_t first = file.GetDataRootPage(kTextIndexEntry);
    if (first != 0) {
      page_.emplace(file, kTextIndex, first);
    } else {
      // A new first page is recorded in the header at once, since that entry is how
      // ReadTextIndexParams finds the chain.
      page_.emplace(TIndexPageHandle::Take(file, kTextIndex));
      file.SetDataRootPage(kTextIndexEntry, page_->Number());
    }
    Prepare();
  }

  void Write(std::span<const std::uint8_t> bytes) {
    const auto n = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), page_size_));
    // Must stay the same test as in TChainReader::Read, or the reader would look for items in the
    // wrong place.
    if (position_ + n > page_size_) NextPage();
    std::memcpy((*page_)->Data() + position_, bytes.data(), static_cast<std::size_t>(n));
    (*page_)->Modified = true;
    position_ += n;
  }
  void WriteInt(std::int32_t value) {
    std::array<std::uint8_t, 4> bytes{};
    WriteInt32LE(value, bytes);
    Write(bytes);
  }

 private:
  void Prepare() {
    // The link is read before the page type is set and written back after it, so the rest of an
    // existing chain stays reachable for reuse.
    const std::int32_t next = (*page_)->NextPage();
    (*page_)->SetPageType(kParameterPage);
    (*page_)->SetNextPage(next);
  }
  void NextPage() {
    const std::int32_t next = (*page_)->NextPage();
    // A link outside the file, or more changes than the file has pages, ends the reuse; the chain
    // then goes on with a new page instead of circling over pages already written.
    if (next > 0 && next <= file_.GetLastBufferNumber() && ++changes_ <= file_.GetLastBufferNumber()) {
      page_.emplace(file_, kTextIndex, next);
    } else {
      TIndexPageHandle added = TIndexPageHandle::Take(file_, kTextIndex);
      (*page_)->SetNextPage(added.Number());
      // The old page had to be linked to the new one first, as this replaces its handle. The new
      // page then becomes the end of the chain.
      page_.emplace(std::move(added));
      (*page_)->SetNextPage(0);
    }
    Prepare();
    position_ = 0;
  }

  TIndexFile& file_;
  std::optional<TIndexPageHandle> page_;
  std::int32_t page_size_;
  std::int32_t position_ = 0;
  std::int32_t changes_ = 0;
};

}  // namespace

std::array<std::uint8_t, kCharSetBytes> EncodeCharSet(const TCharSet& set) {
  std::array<std::uint8_t, kCharSetBytes> bytes{};
  for (std::size_t c = 0; c < set.size(); ++c) {
    // Character 65 sets bit 1 of byte 8, since 65 = 8 * 8 + 1.
    if (set[c]) bytes[c / 8] = static_cast<std::uint8_t>(bytes[c / 8] | (1u << (c % 8)));
  }
  return bytes;
}

TCharSet DecodeCharSet(const std::uint8_t* bytes) {
  TCharSet set;
  for (std::size_t c = 0; c < set.size(); ++c) set[c] = ((bytes[c / 8] >> (c % 8)) & 1u) != 0;
  return set;
}

std::optional<TTextIndexParams> ReadTextIndexParams(TIndexFile& file) {
  const std::int32_t first = file.GetDataRootPage(kTextIndexEntry);
  if (first == 0) return std::nullopt;
  TChainReader reader(file, first);
  TTextIndexParams params;
  const std::int32_t count = reader.ReadInt();
  if (count < 0) file.RaiseCorrupt();
  for (std::int32_t i = 0; i < count; ++i) {
    // The length and the characters are separate items, so a page change may fall between them.
    // Read rejects a negative length or one beyond a page.
    const std::vector<std::uint8_t> word = reader.Read(reader.ReadInt());
    params.StopWords.emplace_back(word.begin(), word.end());
  }
  for (TCharSet* set : {&params.SpaceChars, &params.IncludeChars}) {
    const std::int32_t length = reader.ReadInt();
    // DecodeCharSet takes a bare pointer and cannot check the size itself, so the length is tested
    // before it is called.
    if (length != kCharSetBytes) file.RaiseCorrupt();
    *set = DecodeCharSet(reader.Read(length).data());
  }
  return params;
}

// Pages left over from a longer earlier stream stay linked behind the new one; the reader does not
// reach them, because it stops after the counted words and the two sets.
void WriteTextIndexParams(TIndexFile& file, const TTextIndexParams& params) {
  TChainWriter writer(file);
  writer.WriteInt(static_cast<std::int32_t>(params.StopWords.size()));
  const auto page_size = static_cast<std::size_t>(file.GetBufferDataSize());
  for (const std::string& word : params.StopWords) {
    // Write cuts an item at the page size, so the length written ahead of it is cut the same way.
    // Otherwise it would announce more characters than follow, and Read would reject it.
    const std::size_t length = std::min(word.size(), page_size);
    writer.WriteInt(static_cast<std::int32_t>(length));
    writer.Write(std::span(reinterpret_cast<const std::uint8_t*>(word.data()), length));
  }
  for (const TCharSet* set : {&params.SpaceChars, &params.IncludeChars}) {
    writer.WriteInt(kCharSetBytes);
    writer.Write(EncodeCharSet(*set));
  }
}

TTextIndexParams DefaultTextIndexParams(std::uint32_t locale) {
  // The defaults are gathered in a list bound to the locale, then copied in the list's order into
  // the plain vector that the parameters hold.
  TLocaleStringList stop_words(locale);
  TTextIndexParams defaults;
  TTextIndexWords::GetTextIndexDefaults(stop_words, defaults.SpaceChars, defaults.IncludeChars);
  for (std::int32_t i = 0; i < stop_words.Count(); ++i) {
    defaults.StopWords.push_back(stop_words.Strings(i));
  }
  return defaults;
}

}  // namespace dbe
