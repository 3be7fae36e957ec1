#pragma once
// Names a case of a test parameterised by a calibration offset in ms: "Zero", "Plus80", "Minus200".
#include <gtest/gtest.h>

#include <string>

namespace game::test {

inline std::string CalibrationName(const testing::TestParamInfo<int>& p) {
  if (p.param == 0) return "Zero";
  return (p.param > 0 ? "Plus" : "Minus") + std::to_string(p.param > 0 ? p.param : -p.param);
}

}  // namespace game::test
