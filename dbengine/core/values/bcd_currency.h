// BCD field values to and from currency: a BCD field stores the class library's 34-byte record
// with precision 32 and the field's scale, and computes (and keys) through currency.
#pragma once

#include "platform/classlib/bcd.h"
#include "platform/classlib/currency.h"

namespace dbe {

// A zeroed record filled by CurrToBCD with precision 32 and the scale; raises
// classlib::EBcdOverflowException for a scale outside 0..32 and for a value that rounding to the
// scale carries beyond the currency range.
classlib::TBcd CurrencyToBcd(int scale, classlib::Currency value);

// The record's value rounded to four decimals; a record of precision 0 gives 0. Raises
// classlib::EConvertError for a malformed record or one beyond the currency range.
classlib::Currency BcdToCurrency(const classlib::TBcd& bcd);

}  // namespace dbe
