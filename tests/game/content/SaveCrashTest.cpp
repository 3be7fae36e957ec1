// A process killed in the middle of saving leaves either the previous save or the new one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "tests/game/content/SaveFixture.h"

namespace game {
namespace {

constexpr int kStates = 7;

// Whole records that differ in every stored field and in the sizes of their maps.
SaveData State(int k) {
  SaveData d;
  d.coin = 1000 + k;
  d.Hp_Video = k % 5;
  d.Sumhp = 3 + k;
  d.Sensitivity = 0.1f * static_cast<float>(k);
  d.musicSwitch = k % 2 == 0;
  d.soundSwitch = k % 3 == 0;
  d.vibrateValue = 10 * k;
  d.caliBrateValue = -k;
  d.rateDate = DateTime{2020 + k, 1 + k, 1 + k, k, k, k};
  d.skinId = k;
  d.skinMateId = k + 1;
  d.skinRivalId = k % 6;
  d.skinArrowNoteId = k % 6;
  d.skinShotId = (k + 2) % 6;
  d.isAcceptProctol = k % 2 == 1;
  d.rewardTime = "state " + std::to_string(k);
  for (int i = 0; i <= k; ++i) d.skinUnlockDic[i] = (i + k) % 2 == 0;
  for (int i = 0; i < 7 - k; ++i) d.skinMateUnlockDic[i] = true;
  d.skinShotUnlockDic[k] = true;
  for (int i = 0; i < 3 + 4 * k; ++i) {
    SongInfo& info = d.songInfo[std::to_string(1001 + i)];
    info.isUnlock = true;
    info.star_easy = (i + k) % 4;
    info.star_hard = k;
    d.songDiff[std::to_string(1001 + i)].DiffValu = (i + k) % 3;
  }
  return d;
}

class SaveCrashTest : public testing_support::SaveFixture {};

TEST_F(SaveCrashTest, AKilledSaveLeavesOneWholeState) {
  // The first save, so that every round has a previous state to fall back to.
  store().SetInt("114VersionData", 1);
  SaveData::Instance() = State(0);
  DataManager::SaveGameDataToJson();
  engine::Preferences::Close();

  std::vector<SaveData> states;
  for (int k = 0; k < kStates; ++k) states.push_back(State(k));
  std::mt19937 random(20240305);  // fixed, so a failing round can be replayed
  std::uniform_int_distribution<int> delayMicroseconds(0, 12000);
  std::set<int> seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int rounds = 0;
  for (; rounds < 200 && std::chrono::steady_clock::now() < deadline; ++rounds) {
    const int delay = delayMicroseconds(random);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child saves whole states, one after another, until it is killed.
      if (!engine::Preferences::Open(storeFile())) _exit(2);
      for (int k = rounds;; ++k) {
        SaveData::Instance() = State(k % kStates);
        DataManager::SaveGameDataToJson();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself in round " << rounds;

    const SaveData loaded = Reload();
    int match = -1;
    for (int k = 0; k < kStates; ++k) {
      if (loaded == states[static_cast<std::size_t>(k)]) match = k;
    }
    ASSERT_GE(match, 0) << "round " << rounds << " (delay " << delay << " us) left a mixed save";
    seen.insert(match);
    engine::Preferences::Close();
  }
  EXPECT_GE(rounds, 50);
  EXPECT_GT(seen.size(), 1u);  // the child did get through saves before it was killed
  EXPECT_TRUE(errors.empty());
  ASSERT_TRUE(engine::Preferences::Open(storeFile()));  // for the fixture's tear-down
}

}  // namespace
}  // namespace game
