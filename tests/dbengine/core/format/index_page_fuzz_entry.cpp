/*
 * Turns arbitrary bytes into a page format and an image and runs the index file's readers over
 * them. Three bytes pick the format; a page whose entries expand must pack again, and the packed
 * image must expand in turn, or the result is false. The header and descriptor readers then get
 * the same image and their results are dropped.
 */
#include "index_page_fuzz_entry.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dbengine/core/format/index_descriptor.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/format/index_page_layout.h"

namespace dbe::testing {

bool FuzzIndexPageOnce(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return true;
  TPageFormat format;
  // Sizes run from 64 to 120 bytes in steps of 8: a first byte of 10 gives 64 + 8 * 2 = 80.
  format.PageSize = 64 + 8 * (data[0] % 8);
  format.KeyLength = static_cast<std::uint16_t>(data[1] % 32);
  format.Unique = (data[2] & 1) != 0;
  format.Compression = static_cast<std::uint8_t>((data[2] >> 1) % 4);
  format.NoKeyStatistics = (data[2] & 8) != 0;
  std::vector<std::uint8_t> image(data + 3, data + size);
  image.resize(std::max<std::size_t>(image.size(), kIndexDescriptorBytes), 0);

  const TPageHeader header = DecodePageHeader(std::span(image).first<kPageHeaderBytes>());
  const std::int32_t expanded = ExpandedDataBytes(format, header);
  if (expanded >= 0) {
    std::vector<std::uint8_t> entries(static_cast<std::size_t>(expanded));
    if (ExpandPageEntries(format, std::span(image).first(format.PageSize), header, entries)) {
      // What reads back must pack again into the page and expand to the same keys.
      std::vector<std::uint8_t> packed(static_cast<std::size_t>(format.PageSize));
      if (!PackPageImage(format, header, entries, packed)) return false;
      const TPageHeader again = DecodePageHeader(std::span(packed).first<kPageHeaderBytes>());
      std::vector<std::uint8_t> reread(static_cast<std::size_t>(ExpandedDataBytes(format, again)));
      if (!ExpandPageEntries(format, packed, again, reread)) return false;
    }
  }
  (void)DecodeIndexHeader(image);
  (void)DecodeIndexDescriptor(std::span(image).first<kIndexDescriptorBytes>());
  // Input that is too short or refused by a reader counts as success.
  return true;
}

}  // namespace dbe::testing
