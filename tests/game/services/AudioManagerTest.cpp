/*
 * Checks which calls leave an effect or the background music playing. A test builds an
 * EffectScene, calls PlaySound or PlayBGM, and reads the result back through the manager's public
 * audioDict and BGM sources. The switches live in the SaveData singleton and on the manager
 * itself, so a test sets them before the call they should affect.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "game/content/SaveData.h"
#include "game/services/AudioManager.h"

namespace game::test {
namespace {

// A headless scene with the effect player.
struct EffectScene {
  // Members are initialised in declaration order, so the driver must stay first: it has to exist
  // before the game object is created.
  engine::HeadlessDriver driver;
  AudioManager* audio = engine::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
};

// A playing effect restarts only when asked to replay; a first play makes its source from the
// built-in "Sounds/<name>" at volume 0.7.
TEST(AudioManager, PlaySoundRestartsAPlayingEffectOnlyWhenReplayed) {
  EffectScene scene;
  scene.audio->PlaySound("popIn", false, false);
  engine::AudioSource* source = scene.audio->audioDict.at("popIn");
  ASSERT_TRUE(source->clip());
  EXPECT_FLOAT_EQ(source->volume(), 0.7f);
  ASSERT_TRUE(source->isPlaying());
  scene.driver.Step(3);
  const double advanced = source->time();
  // The position must be past zero here, or the later check for 0.0 could not tell a restart from
  // no change.
  ASSERT_GT(advanced, 0.0);

  scene.audio->PlaySound("popIn", false, false);
  EXPECT_GE(source->time(), advanced);
  scene.audio->PlaySound("popIn", true, true);
  EXPECT_EQ(source->time(), 0.0);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(source->loop());
}

TEST(AudioManager, SwitchesDecideWhetherAnythingPlays) {
  EffectScene scene;
  SaveData::Instance().soundSwitch = false;
  scene.audio->PlaySound("popIn", true, false);
  EXPECT_FALSE(scene.audio->audioDict.at("popIn")->isPlaying());

  // With soundSwitch off an entry is still made, only silent; with turnSound off the call leaves
  // no entry.
  scene.audio->turnSound = false;
  scene.audio->PlaySound("popOut", true, false);
  EXPECT_FALSE(scene.audio->audioDict.contains("popOut"));

  SaveData::Instance().musicSwitch = false;
  scene.audio->PlayBGM();
  ASSERT_NE(scene.audio->BGM, nullptr);
  EXPECT_FALSE(scene.audio->BGM->isPlaying());
  SaveData::Instance().musicSwitch = true;
  scene.audio->PlayBGM();
  EXPECT_TRUE(scene.audio->BGM->isPlaying());
  EXPECT_TRUE(scene.audio->BGM->loop());
  scene.audio->StopBGM();
  EXPECT_FALSE(scene.audio->BGM->isPlaying());
}

TEST(AudioManager, AMissingClipLeavesItsSourceSilent) {
  EffectScene scene;
  scene.audio->PlaySound("nosuchsound", true, false);
  EXPECT_FALSE(scene.audio->audioDict.at("nosuchsound")->isPlaying());
}

}  // namespace
}  // namespace game::test
