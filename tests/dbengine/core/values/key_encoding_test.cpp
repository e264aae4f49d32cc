/*
 * Checks that field values turn into byte strings whose plain byte order is the order of the
 * values, which lets an index compare keys without knowing their types. Each test stores a value
 * in its little-endian form, encodes it and then compares either the exact bytes or the order over
 * many pairs. Random values come from fixed seeds, so a failure can be repeated. The remaining
 * tests cover sizes, cut or short strings, and the exceptions thrown when a buffer is too small.
 */
#include "dbengine/core/values/key_encoding.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbengine/core/base/byte_functions.h"
#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {
namespace key_encoding_test {

using Bytes = std::vector<std::uint8_t>;

// The key image of one value (without the caller's presence byte).
Bytes KeyOf(TFieldDataType type, std::int32_t physical_size, const Bytes& value,
            bool upper_case = false) {
  // GetKeySize does not count the leading presence byte, so one is added here and dropped again on
  // return. The 0xEE filling makes key bytes that were not written stand out from zero fill.
  Bytes destination(1 + static_cast<std::size_t>(GetKeySize(type, physical_size)), 0xEE);
  FieldValueToKey(type, physical_size, value, destination, 0, upper_case);
  return Bytes(destination.begin() + 1, destination.end());
}

// CompareBytes is used only for the sign of its result, so the sign is reduced to -1, 0 or 1
// before it is compared.
int Sign(int n) { return (n > 0) - (n < 0); }

// For every pair, comparing the keys byte by byte agrees with comparing the values.
template <typename T, typename Encode>
void ExpectKeysOrderAsValues(const std::vector<T>& values, Encode encode) {
  std::vector<Bytes> keys;
  for (const T& value : values) keys.push_back(encode(value));
  // Runs over the full square, so each pair is tried in both orders and each value against itself.
  // Equal values must give equal keys, which is what ties 0.0 to -0.0. The keys must have the same
  // length, because the length of the first one is used for both.
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (std::size_t j = 0; j < values.size(); ++j) {
      const int by_value = (values[i] > values[j]) - (values[i] < values[j]);
      const int by_key = Sign(CompareBytes(keys[i].data(), keys[j].data(),
                                           static_cast<std::int32_t>(keys[i].size()), false));
      ASSERT_EQ(by_key, by_value) << "pair " << i << ", " << j;
    }
  }
}

TEST(KeyEncoding, EdgeForms) {
  std::uint8_t key[8] = {};
  // Signed integers are written with the high byte first and the sign bit flipped: -1 is FFFFFFFF
  // and becomes 7FFFFFFF, just below the 80000000 of zero. Without the flip, negative numbers
  // would sort after positive ones.
  EncodeInt32Key(-1, key);
  EXPECT_EQ(Bytes(key, key + 4), (Bytes{0x7F, 0xFF, 0xFF, 0xFF}));
  EncodeInt32Key(0, key);
  EXPECT_EQ(Bytes(key, key + 4), (Bytes{0x80, 0, 0, 0}));
  EncodeInt32Key(1, key);
  EXPECT_EQ(Bytes(key, key + 4), (Bytes{0x80, 0, 0, 1}));
  // A word has no sign, so its top bit stays as it is and 65535 keeps the highest key.
  EncodeWordKey(65535, key);
  EXPECT_EQ(Bytes(key, key + 2), (Bytes{0xFF, 0xFF}));
  EncodeSmallIntKey(-32768, key);
  EXPECT_EQ(Bytes(key, key + 2), (Bytes{0, 0}));
  EncodeFloatKey(0.0, key);
  const Bytes positive_zero(key, key + 8);
  // The two zeros are equal as doubles but differ in their sign bit, so the encoder has to bring
  // them to one key, or a search for one would miss the other.
  EncodeFloatKey(-0.0, key);
  EXPECT_EQ(Bytes(key, key + 8), positive_zero);
  EXPECT_EQ(positive_zero, (Bytes{0x80, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_THROW(EncodeInt64Key(1, std::span<std::uint8_t>(key, 7)), std::out_of_range);
}

TEST(KeyEncoding, RandomValuesOfEveryNumericTypeOrderAsValues) {
  std::mt19937_64 random(20240103);
  std::vector<std::int32_t> ints = {0, -1, 1, INT32_MIN, INT32_MAX};
  std::vector<std::int16_t> smalls = {0, -1, 1, INT16_MIN, INT16_MAX};
  std::vector<std::uint16_t> words = {0, 1, 65535, 32768, 32767};
  std::vector<std::int64_t> larges = {0, -1, 1, INT64_MIN, INT64_MAX};
  std::vector<double> floats = {-1.5, -0.0, 0.0, 2.0, -1e308, 1e308, 5e-324, -5e-324};
  for (int i = 0; i < 60; ++i) {
    // One draw feeds all the lists, cut to the width of each type; the edge values listed above
    // are always included.
    const std::uint64_t r = random();
    ints.push_back(static_cast<std::int32_t>(r));
    smalls.push_back(static_cast<std::int16_t>(r));
    words.push_back(static_cast<std::uint16_t>(r));
    larges.push_back(static_cast<std::int64_t>(r));
    // Scales the number by a power of two from -100 to 99, which spreads the magnitudes widely
    // while the result stays finite. Random bits read as a double could give NaN, which has no
    // place in an order.
    floats.push_back(std::ldexp(static_cast<double>(static_cast<std::int32_t>(r)),
                                static_cast<int>(r >> 40) % 200 - 100));
  }
  // Turns a little-endian writer and a width into a function from a value to its stored bytes, so
  // the cases below differ only in their type, width and writer.
  auto stored = [](auto write, std::size_t width) {
    return [=](auto value) {
      Bytes bytes(width);
      write(value, std::span<std::uint8_t>(bytes));
      return bytes;
    };
  };
  // Dates and times are stored as 32-bit integers and share the integer encoding, just as
  // timestamps share that of floats further down.
  for (TFieldDataType type : {kDataTypeInteger, kDataTypeDate, kDataTypeTime}) {
    ExpectKeysOrderAsValues(ints, [&](std::int32_t v) {
      return KeyOf(type, 4, stored([](std::int32_t x, auto b) { WriteInt32LE(x, b); }, 4)(v));
    });
  }
  ExpectKeysOrderAsValues(smalls, [&](std::int16_t v) {
    return KeyOf(kDataTypeSmallInt, 2,
                 stored([](std::int16_t x, auto b) { WriteInt16LE(x, b); }, 2)(v));
  });
  ExpectKeysOrderAsValues(words, [&](std::uint16_t v) {
    return KeyOf(kDataTypeWord, 2,
                 stored([](std::uint16_t x, auto b) { WriteUInt16LE(x, b); }, 2)(v));
  });
  ExpectKeysOrderAsValues(larges, [&](std::int64_t v) {
    return KeyOf(kDataTypeLargeInt, 8,
                 stored([](std::int64_t x, auto b) { WriteInt64LE(x, b); }, 8)(v));
  });
  for (TFieldDataType type : {kDataTypeFloat, kDataTypeTimestamp}) {
    ExpectKeysOrderAsValues(floats, [&](double v) {
      return KeyOf(type, 8, stored([](double x, auto b) { WriteDoubleLE(x, b); }, 8)(v));
    });
  }
}

Bytes BcdValue(classlib::Currency value, int scale) {
  Bytes bytes(classlib::kBcdSize);
  classlib::WriteBcd(CurrencyToBcd(scale, value), bytes);
  return bytes;
}

TEST(KeyEncoding, BcdKeysAreEightBytesOfCurrency) {
  EXPECT_EQ(GetKeySize(kDataTypeBcd, 34), 8);
  std::mt19937_64 random(7);
  std::vector<classlib::Currency> values = {0, -1, 1, -10000, 10000};
  for (int i = 0; i < 40; ++i) values.push_back(static_cast<std::int32_t>(random()) * 1000LL);
  for (int scale : {0, 2, 4, 8}) {
    SCOPED_TRACE(scale);
    std::vector<classlib::Currency> rounded;
    for (classlib::Currency v : values) {
      // A small scale cannot hold each currency value: 0.0001 does not fit in two decimals. The
      // order is therefore checked on what remains after the trip through BCD, since only that
      // reaches the key.
      rounded.push_back(BcdToCurrency(CurrencyToBcd(scale, v)));
    }
    ExpectKeysOrderAsValues(rounded, [&](classlib::Currency v) {
      const Bytes key = KeyOf(kDataTypeBcd, 34, BcdValue(v, scale));
      EXPECT_EQ(key.size(), 8u);
      return key;
    });
  }
}

TEST(KeyEncoding, BcdValuesDifferingPastFourDecimalsTie) {
  // 1.00001 and 1.00002 at six decimals: both round to currency 1.0000.
  classlib::TBcd a = CurrencyToBcd(6, 10000);
  classlib::TBcd b = a;
  a.Fraction[15] = 0x10;
  b.Fraction[15] = 0x20;
  Bytes va(34), vb(34);
  classlib::WriteBcd(a, va);
  classlib::WriteBcd(b, vb);
  EXPECT_NE(va, vb);
  EXPECT_EQ(KeyOf(kDataTypeBcd, 34, va), KeyOf(kDataTypeBcd, 34, vb));
}

Bytes StringValue(const std::string& text) {
  Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

TEST(KeyEncoding, StringsWithHighBytesOrderAsBytesUnderLocaleZero) {
  std::vector<std::string> texts = {"", "a", "ab", "abc", "b", "\xE9t\xE9", "\xFF", "Z",
                                    "\x80", "a\xE0"};
  std::mt19937 random(3);
  for (int i = 0; i < 40; ++i) {
    std::string text;
    for (std::size_t n = random() % 8; n > 0; --n) {
      // Gives bytes from 1 to 255. A zero would end the string early, and two different texts
      // could then share a key.
      text.push_back(static_cast<char>(1 + random() % 255));
    }
    texts.push_back(text);
  }
  // std::string orders its characters as unsigned char, the order locale 0 gives.
  ExpectKeysOrderAsValues(texts, [](const std::string& t) {
    // With at most 7 characters and a key of 9 bytes nothing is cut, so only equal texts may tie.
    return KeyOf(kDataTypeString, 9, StringValue(t));
  });
}

TEST(KeyEncoding, StringKeysAreZeroFilledAndCutAndUpperCased) {
  EXPECT_EQ(KeyOf(kDataTypeString, 5, StringValue("ab")), (Bytes{'a', 'b', 0, 0, 0}));
  // The last byte of a string key stays zero, so a size of 4 keeps only three characters.
  EXPECT_EQ(KeyOf(kDataTypeString, 4, StringValue("abcdef")), (Bytes{'a', 'b', 'c', 0}));
  EXPECT_EQ(KeyOf(kDataTypeString, 4, StringValue("a\xE9z"), true),
            (Bytes{'A', 0xC9, 'Z', 0}));
  // A value without terminator is read only to its end.
  EXPECT_EQ(KeyOf(kDataTypeString, 4, Bytes{'x'}), (Bytes{'x', 0, 0, 0}));
}

TEST(KeyEncoding, OtherTypesCopyTheirBytes) {
  const Bytes value = {9, 8, 7};
  EXPECT_EQ(KeyOf(kDataTypeBytes, 3, value), value);
  // Raw bytes have no terminator to stop at, so a value shorter than its declared size is an
  // error, unlike a short string.
  EXPECT_THROW(KeyOf(kDataTypeBytes, 4, value), std::out_of_range);
  EXPECT_THROW(KeyOf(kDataTypeInteger, 4, Bytes{1, 2}), std::out_of_range);
  // The key needs 4 bytes behind the presence byte, 5 in all, so this destination is one too
  // small.
  Bytes destination(4);
  EXPECT_THROW(FieldValueToKey(kDataTypeInteger, 4, Bytes{1, 2, 3, 4}, destination, 0, false),
               std::out_of_range);
}

TEST(KeyEncoding, PhysicalSizes) {
  struct Row {
    TFieldDataType type;
    TFieldSubType sub_type;
    std::uint16_t size;
    std::uint16_t physical;
  } const rows[] = {
      {kDataTypeString, 0, 20, 21},  {kDataTypeString, kSubTypeWideChar, 20, 41},
      {kDataTypeDate, 0, 0, 4},      {kDataTypeInteger, 0, 0, 4}, {kDataTypeTime, 0, 0, 4},
      {kDataTypeFloat, 0, 0, 8},     {kDataTypeTimestamp, 0, 0, 8},
      {kDataTypeLargeInt, 0, 0, 8},  {kDataTypeBoolean, 0, 0, 2}, {kDataTypeSmallInt, 0, 0, 2},
      {kDataTypeWord, 0, 0, 2},      {kDataTypeBcd, 0, 10, 34},   {kDataTypeBytes, 0, 17, 17},
      {kDataTypeBlob, kSubTypeMemo, 8, 8},
  };
  // Strings add one byte for the terminator: 20 characters take 21 bytes, and 20 wide ones take 2
  // * 20 + 1 = 41. Fixed types ignore the declared size, while bytes and BLOBs use it unchanged.
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.type));
    EXPECT_EQ(ComputePhysicalSize(row.type, row.sub_type, row.size), row.physical);
  }
}

}  // namespace key_encoding_test
}  // namespace dbe
