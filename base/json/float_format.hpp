#pragma once

#include <string>

namespace brelm::json {

// The shortest digits that read back as the same double, laid out by the decimal exponent k of
// value = 0.d1d2...dn × 10^k: plain decimals with at least one fractional digit when 0 < k <= 16
// (2.5, 3.0, 1000000000000000.0), "0.000ddd" when -5 < k <= 0 (0.1, 0.00001), scientific
// otherwise (1e16, 1.5e300, 1e-7). NaN and infinities, which JSON cannot hold, read "NaN", "inf"
// and "-inf".
std::string format_float(double value);

}  // namespace brelm::json
