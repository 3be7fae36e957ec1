#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "game/core/EventManager.h"
#include "game/flow/SoundManager.h"
#include "game/play/BigBox.h"
#include "game/play/NoteObj.h"

namespace game::test {
namespace {

// A tutorial miss rewinds the music and the field to the missed note and shows the tip; the
// tip's drag resumes note play and the music.
TEST(TutorialRewind, MissBackRewindsToTheNoteUntilTheTipIsDragged) {
  engine::HeadlessDriver driver;
  SoundManager* sound = engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
  BigBox* box = engine::GameObject::Create("BigBox")->AddComponent<BigBox>();
  const auto silence = engine::AudioClip::FromSamples(std::vector<float>(48000 * 30, 0.0f), 1, 48000, "silence");
  sound->GameAudio->SetClip(silence);
  sound->BgmAudio->SetClip(silence);
  engine::GameObject* tip = engine::GameObject::Create("Tip");
  box->xinshoutip = tip;
  engine::GameObject* noteObject = engine::GameObject::Create("Note");
  NoteObj* note = noteObject->AddComponent<NoteObj>();
  noteObject->SetActive(false);  // only its chart values are read
  note->Note_Reach = 1500;
  note->Note_Type = 2;
  note->BigBoxPosY = -13.5f;
  sound->StartBgSound();
  driver.Step(150);
  sound->StopBgSound();

  EventManager<GameSceneEvent, NoteObj*>::PostNotification(GameSceneEvent::MissBack, nullptr, note);
  EXPECT_DOUBLE_EQ(SoundManager::SongTimeMs(), 1500);
  driver.RunFor(1.3);
  EXPECT_FLOAT_EQ(BigBox::Ypos, -13.5f);
  EXPECT_NEAR(box->transform()->localPosition.y, -13.5f, 1e-4);
  EXPECT_TRUE(tip->activeSelf());
  EXPECT_DOUBLE_EQ(SoundManager::SongTimeMs(), 1500);  // paused until the drag

  box->DRAGTOUCH();
  EXPECT_TRUE(BigBox::ISMOVE);
  EXPECT_FALSE(tip->activeSelf());
  driver.Step(30);
  EXPECT_GT(SoundManager::SongTimeMs(), 1500);
}

}  // namespace
}  // namespace game::test
