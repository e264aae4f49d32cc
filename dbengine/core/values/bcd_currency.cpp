#include "dbengine/core/values/bcd_currency.h"

#include "platform/classlib/convert_error.h"

namespace dbe {

namespace {

constexpr int kBcdFieldPrecision = 32;

}  // namespace

classlib::TBcd CurrencyToBcd(int scale, classlib::Currency value) {
  return classlib::CurrToBCD(value, kBcdFieldPrecision, scale);
}

classlib::Currency BcdToCurrency(const classlib::TBcd& bcd) {
  if (bcd.Precision == 0) return 0;
  classlib::Currency value = 0;
  if (!classlib::BCDToCurr(bcd, value)) throw classlib::EConvertError("Invalid BCD value");
  return value;
}

}  // namespace dbe
