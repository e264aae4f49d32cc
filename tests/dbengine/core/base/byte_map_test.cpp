/*
 * Compares the locale case maps with the code page functions over all 256 byte values, both from a
 * byte to its image and from an image back to its sources. The expected sources come from a
 * brute-force scan, and a short table adds readable examples.
 */
#include "dbengine/core/base/byte_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "dbengine/core/base/locale_case_maps.h"
#include "platform/os/code_page.h"

namespace dbe {
namespace {

// Copies the span into a vector, because std::span has no equality operator for the assertions to
// use.
std::vector<unsigned char> PreimagesOf(const TByteMap& map, unsigned char c) {
  const std::span<const unsigned char> found = map.Preimages(c);
  return {found.begin(), found.end()};
}

TEST(ByteMap, MapsAsItsFunctionAndListsEveryPreimageInOrder) {
  for (const TByteMap* map : {&LocaleLowerMap(), &LocaleUpperMap()}) {
    // The address picks the reference function, which relies on each accessor returning the same
    // object on every call.
    const auto function = map == &LocaleLowerMap() ? os::Cp1252ToLower : os::Cp1252ToUpper;
    for (int c = 0; c < 256; ++c) {
      SCOPED_TRACE(c);
      const auto byte = static_cast<unsigned char>(c);
      ASSERT_EQ((*map)[byte], function(byte));
      std::vector<unsigned char> expected;
      // Scanning x upwards makes the expected list ascending, so the comparison also fixes the
      // order of the preimages.
      for (int x = 0; x < 256; ++x) {
        if (function(static_cast<unsigned char>(x)) == byte) {
          expected.push_back(static_cast<unsigned char>(x));
        }
      }
      ASSERT_EQ(PreimagesOf(*map, byte), expected);
    }
  }
}

TEST(ByteMap, CaseMapPreimages) {
  struct Case {
    const char* name;
    const TByteMap& map;
    unsigned char byte;
    std::vector<unsigned char> preimages;
  };
  const Case cases[] = {
      {"lower a", LocaleLowerMap(), 'a', {'A', 'a'}},
      {"lower A: nothing maps to it", LocaleLowerMap(), 'A', {}},
      {"lower e acute", LocaleLowerMap(), 0xE9, {0xC9, 0xE9}},
      {"lower s caron", LocaleLowerMap(), 0x9A, {0x8A, 0x9A}},
      {"upper Y diaeresis", LocaleUpperMap(), 0x9F, {0x9F, 0xFF}},
      {"lower digit", LocaleLowerMap(), '7', {'7'}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PreimagesOf(row.map, row.byte), row.preimages);
  }
}

}  // namespace
}  // namespace dbe
