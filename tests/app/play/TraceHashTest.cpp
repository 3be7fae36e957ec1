// The trace of song 1002 played with a fixed input script is pinned by its hash, so any change of
// behaviour shows here. When a change is meant, run the test, check the new trace it leaves
// (the path is in the failure message) and update the hash on purpose.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>

#include "tests/app/play/PlayFixture.h"

namespace game::test {
namespace {

std::uint64_t Fnv1a64(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

constexpr std::uint64_t kDaybreakTraceHash = 0x48b5421cdf3b9ea4ull;

TEST_F(PlayRun, TheTraceOfAFixedScriptIsPinned) {
  PlayOptions o = Options("1002");
  o.inputFile = VANTU_TEST_DATA_DIR "/daybreak-easy.input";
  Start(o);
  ASSERT_TRUE(PlayToTheEnd());
  const std::uint64_t hash = Fnv1a64(trace_);
  const fs::path kept = fs::temp_directory_path() / "vantu-daybreak-easy.trace";
  if (hash != kDaybreakTraceHash) std::ofstream(kept, std::ios::binary) << trace_;
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(hash));
  EXPECT_EQ(hash, kDaybreakTraceHash) << "trace hash " << text << ", " << Trace().size() << " lines, kept in " << kept;
  // The run is the one the script describes: a Good, misses, and a defeat.
  EXPECT_EQ(runner_->record()->Good_num, 1);
  EXPECT_GT(runner_->record()->Bad_num, 0);
  EXPECT_EQ(runner_->record()->Gold_num, 0);
}

}  // namespace
}  // namespace game::test
