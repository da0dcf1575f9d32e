/*
 * Formats a position as signed degrees and metres, for example <+22.50000000,+114.25000000> +/-
 * 5.00m.
 */
#include "platform/services/cl_location.h"

#include <cstdio>

namespace qimu {

std::string CLLocation::description() const {
  char text[128];
  std::snprintf(text, sizeof text, "<%+.8f,%+.8f> +/- %.2fm", coordinate_.latitude,
                coordinate_.longitude, horizontalAccuracy_);
  return text;
}

}  // namespace qimu
