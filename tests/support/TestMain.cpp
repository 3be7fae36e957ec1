// Every test program's main: each test starts from fresh class-wide state and leaves none behind.
#include <gtest/gtest.h>

#include "engine/core/ResetRegistry.h"

namespace {
class FreshState : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { engine::ResetRegistry::ResetAll(); }
  // Again at the end, so objects a test leaves behind are freed before the program exits (the
  // leak checker of sanitizer runs would report them).
  void OnTestEnd(const testing::TestInfo&) override { engine::ResetRegistry::ResetAll(); }
};
}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
  return RUN_ALL_TESTS();
}
