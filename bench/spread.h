// The minimum and the median of a benchmark's repeated measurements.
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

struct Spread {
  double min = 0;
  double median = 0;
};

inline Spread spreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2]};
}

}  // namespace bench
