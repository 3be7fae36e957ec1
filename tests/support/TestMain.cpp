// Every test program's main: each test starts from fresh class-wide state.
#include <gtest/gtest.h>

#include "engine/core/ResetRegistry.h"

namespace {
class FreshState : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { engine::ResetRegistry::ResetAll(); }
};
}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
  return RUN_ALL_TESTS();
}
