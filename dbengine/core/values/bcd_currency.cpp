#include "dbengine/core/values/bcd_currency.h"

#include "platform/classlib/convert_error.h"

namespace dbe {

namespace {

constexpr int kBcdFieldPrecision = 32;

}  // namespace

classlib::TBcd CurrencyToBcd(int scale, classlib::Currency value) {
  classlib::TBcd bcd = classlib::CurrToBCD(value, kBcdFieldPrecision, scale);
  // Rounding to fewer decimals can carry the value past the currency range (922337203685477.5807
  // at scale 0): a record that BcdToCurrency would refuse is not made.
  classlib::Currency check = 0;
  if (!classlib::BCDToCurr(bcd, check)) throw classlib::EBcdOverflowException("BCD overflow");
  return bcd;
}

classlib::Currency BcdToCurrency(const classlib::TBcd& bcd) {
  if (bcd.Precision == 0) return 0;
  classlib::Currency value = 0;
  if (!classlib::BCDToCurr(bcd, value)) throw classlib::EConvertError("Invalid BCD value");
  return value;
}

}  // namespace dbe
