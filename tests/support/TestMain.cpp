// Every test program's main: the registrations of the modules it links, then each test starts from
// fresh class-wide state and leaves none behind.
#include <gtest/gtest.h>

#include "engine/core/ResetRegistry.h"

// Generated for each test program from its DEPS (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

namespace {
class FreshState : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { engine::ResetRegistry::ResetAll(); }
  // Again at the end, so objects a test leaves behind are freed before the program exits (the
  // leak checker of sanitizer runs would report them).
  void OnTestEnd(const testing::TestInfo&) override { engine::ResetRegistry::ResetAll(); }
};
}  // namespace

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
  return RUN_ALL_TESTS();
}
