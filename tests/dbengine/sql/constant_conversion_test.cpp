/*
 * Checks the conversion of constants between data types on raw value buffers. Value encodes a
 * number as the bytes of a type and Read decodes them, so the case tables can state inputs and
 * results as plain doubles. The first two tests cover results with their overflow flag and the
 * conversions that write nothing. The last one holds constant conversion against field conversion,
 * which must round floats to BCD alike.
 */
#include "dbengine/sql/constant_conversion.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/value_bytes.h"
#include "dbengine/sql/value_conversion.h"
#include "platform/classlib/bcd.h"

namespace dbe {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Encodes a number in the storage form of its type, in a zeroed buffer wide enough for a BCD, the
// widest type here. The number must fit the type, since the casts do no range check. BCD goes
// through a currency scaled by 10000: 12.75 becomes 127500.
Bytes Value(TFieldDataType type, double value) {
  Bytes bytes(34, 0);
  switch (type) {
    case kDataTypeSmallInt: WriteInt16LE(static_cast<std::int16_t>(value), bytes); break;
    case kDataTypeWord:
    case kDataTypeBoolean: WriteUInt16LE(static_cast<std::uint16_t>(value), bytes); break;
    case kDataTypeInteger:
    case kDataTypeDate: WriteInt32LE(static_cast<std::int32_t>(value), bytes); break;
    case kDataTypeLargeInt: WriteInt64LE(static_cast<std::int64_t>(value), bytes); break;
    case kDataTypeBcd:
      classlib::WriteBcd(CurrencyToBcd(4, static_cast<classlib::Currency>(value * 10000)), bytes);
      break;
    // Floats and timestamps both lie in the buffer as a double.
    default: WriteDoubleLE(value, bytes); break;
  }
  return bytes;
}

// The inverse of Value. A large integer may lose low digits on its way to double, so the expected
// maximum in the table is cast to double as well and rounds the same way.
double Read(TFieldDataType type, const Bytes& bytes) {
  switch (type) {
    case kDataTypeSmallInt: return ReadInt16LE(bytes);
    case kDataTypeWord:
    case kDataTypeBoolean: return ReadUInt16LE(bytes);
    case kDataTypeInteger:
    case kDataTypeDate: return ReadInt32LE(bytes);
    case kDataTypeLargeInt: return static_cast<double>(ReadInt64LE(bytes));
    case kDataTypeBcd:
      return static_cast<double>(BcdToCurrency(classlib::ReadBcd(bytes))) / 10000;
    default: return ReadDoubleLE(bytes);
  }
}

// Out-of-range numbers stop at the nearest limit of the target and set the flag: 70000 to word
// gives 65535. Fractions are cut before the range is checked, so -0.5 to word is 0 without
// overflow. Any nonzero boolean word counts as 1, and a timestamp loses its time of day when it
// becomes a date.
TEST(ConvertConstantValue, SaturatesAndFlagsOverflow) {
  struct Case {
    const char* name;
    TFieldDataType src;
    double value;
    TFieldDataType dest;
    double expected;
    bool overflow;
  };
  const Case cases[] = {
      {"float 1e30 to integer", kDataTypeFloat, 1e30, kDataTypeInteger, 2147483647, true},
      {"float -1e30 to integer", kDataTypeFloat, -1e30, kDataTypeInteger, -2147483648.0, true},
      {"float truncates", kDataTypeFloat, -7.9, kDataTypeInteger, -7, false},
      {"integer 70000 to word", kDataTypeInteger, 70000, kDataTypeWord, 65535, true},
      {"smallint -1 to word", kDataTypeSmallInt, -1, kDataTypeWord, 0, true},
      {"float -0.5 to word truncates to 0", kDataTypeFloat, -0.5, kDataTypeWord, 0, false},
      {"word 40000 to smallint", kDataTypeWord, 40000, kDataTypeSmallInt, 32767, true},
      {"largeint to smallint, low", kDataTypeLargeInt, -40000, kDataTypeSmallInt, -32768, true},
      {"largeint to integer in range", kDataTypeLargeInt, -5, kDataTypeInteger, -5, false},
      {"BCD truncates", kDataTypeBcd, 12.75, kDataTypeSmallInt, 12, false},
      {"BCD to float", kDataTypeBcd, 12.75, kDataTypeFloat, 12.75, false},
      {"boolean to smallint", kDataTypeBoolean, 0xFFFF, kDataTypeSmallInt, 1, false},
      {"integer to boolean", kDataTypeInteger, 5, kDataTypeBoolean, 1, false},
      {"integer to BCD", kDataTypeInteger, 12, kDataTypeBcd, 12, false},
      {"float to BCD", kDataTypeFloat, 1.25, kDataTypeBcd, 1.25, false},
      {"float 1e30 to largeint", kDataTypeFloat, 1e30, kDataTypeLargeInt,
       static_cast<double>(std::numeric_limits<std::int64_t>::max()), true},
      {"date to timestamp", kDataTypeDate, 738945, kDataTypeTimestamp, 738945.0 * 86400000,
       false},
      {"timestamp to date", kDataTypeTimestamp, 738945.0 * 86400000 + 5, kDataTypeDate, 738945,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes dest(34, 0xAB);
    // Starts as the opposite of the expected flag, so a conversion that fails to write it cannot
    // pass.
    bool overflow = !c.overflow;
    ConvertConstantValue(c.src, Value(c.src, c.value), c.dest, overflow, dest, 4);
    EXPECT_EQ(Read(c.dest, dest), c.expected);
    EXPECT_EQ(overflow, c.overflow);
  }
}

// The filled buffer must come back byte for byte, and the flag, preset to true, must be cleared. A
// caller therefore cannot tell from the flag alone that nothing was converted.
TEST(ConvertConstantValue, UnlistedPairsLeaveDestUntouched) {
  struct Case {
    const char* name;
    TFieldDataType src, dest;
  };
  const Case cases[] = {
      {"same type", kDataTypeInteger, kDataTypeInteger},
      {"float to boolean", kDataTypeFloat, kDataTypeBoolean},
      {"boolean to float", kDataTypeBoolean, kDataTypeFloat},
      {"integer to string", kDataTypeInteger, kDataTypeString},
      {"integer to date", kDataTypeInteger, kDataTypeDate},
      {"NaN to integer", kDataTypeFloat, kDataTypeInteger},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pair float to integer is itself convertible; it is the NaN that leaves the target
    // untouched there.
    const Bytes value = c.src == kDataTypeFloat
                            ? Value(c.src, std::numeric_limits<double>::quiet_NaN())
                            : Value(c.src, 5);
    Bytes dest(34, 0xAB);
    bool overflow = true;
    ConvertConstantValue(c.src, value, c.dest, overflow, dest, 0);
    EXPECT_EQ(dest, Bytes(34, 0xAB));
    EXPECT_FALSE(overflow);
  }
}

}  // namespace
}  // namespace dbe

namespace dbe {
namespace {

// Field conversion and constant folding round a float to currency through one routine: they
// agree on every value near a half of the fourth decimal.
TEST(ConvertConstantValue, AgreesWithFieldConversionOnHalves) {
  for (int n = 0; n < 2000; ++n) {
    // Runs from 0.00005 to 0.19995. Many of these halves have no exact binary form and lie
    // slightly above or below the tie, so the test asks for agreement, not for a fixed rounding
    // direction.
    const double x = (n + 0.5) / 10000.0;
    SCOPED_TRACE(x);
    for (std::uint8_t scale : {std::uint8_t{2}, std::uint8_t{4}}) {
      Bytes field = Value(kDataTypeFloat, x);
      // Converts in place: the 8-byte float is replaced by a 34-byte BCD in the same buffer. That
      // is why the constant conversion below encodes x afresh.
      ASSERT_TRUE(ConvertFieldValue(kDataTypeFloat, 8, 0, kDataTypeBcd, 34, scale, field));
      Bytes constant(34, 0);
      bool overflow = false;
      ConvertConstantValue(kDataTypeFloat, Value(kDataTypeFloat, x), kDataTypeBcd, overflow,
                           constant, scale);
      EXPECT_EQ(Read(kDataTypeBcd, constant), Read(kDataTypeBcd, field));
    }
  }
}

}  // namespace
}  // namespace dbe
