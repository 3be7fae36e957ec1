// Songs of downloaded stages, played headless from the bundle cache of the data directory: a
// song without both of its bundles is not started, a cached one registers its bundles again at
// the start of its run (after releasing every bundle), starts the run and builds its stage from
// them, and a built-in song registers none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundle.h"
#include "engine/audio/AudioSource.h"
#include "game/content/DataManager.h"
#include "game/content/JsonSong.h"
#include "game/content/SaveData.h"
#include "game/core/RunState.h"
#include "game/flow/SoundManager.h"
#include "tests/app/play/PlayFixture.h"

namespace game::test {
namespace {

class CachedSong : public PlayRun {
 protected:
  /// A stage bundle holding an empty stage object of its own name.
  void CacheStage(const std::string& name) {
    const std::string prefab = R"({"name": ")" + name + R"(", "children": [{"name": "bg"}]})";
    const engine::BundleAsset stage{name, engine::AssetKind::Prefab, {prefab.begin(), prefab.end()}, {}};
    fs::create_directories(Cache());
    std::string error;
    ASSERT_TRUE(engine::PackAssetBundle(Cache() / name, {&stage, 1}, &error)) << error;
  }
};

TEST_F(CachedSong, ASongWithoutBothBundlesIsNotStarted) {
  for (const bool musicCached : {false, true}) {
    if (musicCached) CacheBuiltBundle("scene7_streetlight_music");
    PlayRunner runner(Options("1012", true));
    ASSERT_EQ(runner.Start(), PlayRunner::kPlayed);
    EXPECT_EQ(runner.RunHeadless(), PlayRunner::kBundlesMissing) << "music bundle cached: " << musicCached;
    EXPECT_TRUE(DataManager::ABDic_music.empty());
    Restart();
  }
}

// The start of the run releases the bundles read at start-up, registers the song's two again and
// only then starts the run, whose music comes from the registered bundle.
TEST_F(CachedSong, AServerSongPlaysFromItsCachedBundles) {
  CacheServerSongList();
  CacheBuiltBundle("scene37_overdrive_music");
  CacheStage("scene37_rival");
  Start(Options("1110", true));
  ASSERT_EQ(DataManager::ABDic.size(), 1u);
  const std::weak_ptr<engine::AssetBundle> readAtStartUp = DataManager::ABDic_music.at("scene37_overdrive");

  ASSERT_TRUE(StepUntil([&] { return runner_->released(); }));
  EXPECT_TRUE(readAtStartUp.expired()) << "every bundle is released before the song's are registered";
  ASSERT_EQ(DataManager::ABDic.count("scene37_rival"), 1u);
  ASSERT_EQ(DataManager::ABDic_music.count("scene37_overdrive"), 1u);
  EXPECT_EQ(DataManager::ABDic.size() + DataManager::ABDic_music.size(), 2u);
  const auto& music = DataManager::ABDic_music.at("scene37_overdrive");
  ASSERT_TRUE(SoundManager::instance);
  ASSERT_TRUE(SoundManager::instance->BgmAudio->clip());
  EXPECT_EQ(SoundManager::instance->BgmAudio->clip(), music->LoadAsset<const engine::AudioClip>("Instrumental.ogg"))
      << "the run took its music from the bundle registered for it";
  EXPECT_EQ(SoundManager::instance->GameAudio->clip(), music->LoadAsset<const engine::AudioClip>("Vocals.ogg"));
  engine::GameObject* stage = RunState::CurModeScene.Get();
  ASSERT_TRUE(stage) << "the stage is built from the registered stage bundle";
  EXPECT_TRUE(stage->transform()->Find("bg"));

  ASSERT_TRUE(PlayToTheEnd());
  EXPECT_EQ(runner_->record()->Perfect_num, static_cast<int>(PlayerNotes().size()));
  EXPECT_EQ(runner_->record()->Bad_num, 0);
}

TEST_F(CachedSong, ABuiltInSongRegistersNoBundle) {
  Start(Options("1002", true));
  ASSERT_TRUE(StepUntil([&] { return !Trace("GameSceneEvent.SoundStart").empty(); }));
  EXPECT_TRUE(DataManager::ABDic.empty());
  EXPECT_TRUE(DataManager::ABDic_music.empty());
  EXPECT_TRUE(SoundManager::instance->BgmAudio->clip());
}

}  // namespace
}  // namespace game::test
