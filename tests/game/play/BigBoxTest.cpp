#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/content/ChartFixtures.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/RunState.h"
#include "game/play/BigBox.h"
#include "game/play/CameraSetting.h"
#include "game/play/GameDataUI.h"
#include "game/content/JsonSong.h"
#include "game/play/NoteEntrance.h"
#include "game/play/NoteObj.h"
#include "tests/game/play/TestMusic.h"

namespace game::test {
namespace {

class Probe : public engine::Component {};

// The note field of a game scene, with a song clock and a bar counter.
struct Field {
  engine::HeadlessDriver driver;
  testing::TestMusic* sound = testing::TestMusic::Create(30);
  BigBox* box = engine::GameObject::Create("BigBox")->AddComponent<BigBox>();
  Probe* probe = engine::GameObject::Create("Probe")->AddComponent<Probe>();
  std::vector<std::string> cameraPosts;

  Field() {
    for (auto [event, word] : {std::pair{GameSceneEvent::Note_Belong_Other, "Other"},
                               std::pair{GameSceneEvent::Note_Belong_Self, "Self"}})
      EventManager<GameSceneEvent>::AddListener(event, probe, [this, w = std::string(word)](engine::Component*) {
        cameraPosts.push_back(w);
      });
  }

  // A 120 BPM chart of `bars` bars where the bars in `empty` have no notes, as the current song.
  void Chart(const std::string& id, int bars, std::initializer_list<int> empty) {
    std::string sections;
    for (int bar = 0; bar < bars; ++bar) {
      const bool isEmpty = std::find(empty.begin(), empty.end(), bar) != empty.end();
      if (bar) sections += ",";
      sections += Section(bar % 2 == 1, isEmpty ? "" : "[" + std::to_string(bar * 2000 + 500) + ",1,0]");
    }
    SongData song = Song(id, "-hard");
    ASSERT_FALSE(JsonSong::ReadChartText(song, test::Chart(sections)));
    *RunState::curSong = song;
  }
};

TEST(BigBox, StartHeightFollowsTheCalibration) {
  EXPECT_FLOAT_EQ(BigBox::StartHeight(100, 10), 1.9f);
  EXPECT_FLOAT_EQ(BigBox::StartHeight(0, 13), 0.9f);
  EXPECT_FLOAT_EQ(BigBox::StartHeight(-50, 10), 0.4f);
}

// LoginNote places the field by the saved calibration; it stands still until note play is
// switched on, then descends at the note speed by frame time.
TEST(BigBox, StandsStillUntilNotePlayThenDescendsAtTheNoteSpeed) {
  Field field;
  SaveData::Instance().caliBrateValue = 100;
  NoteObj::MoveSpeed = 10;
  RunState::IsPlay = true;
  GameConfig::LoginNote = true;
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::LoginNote, nullptr);
  EXPECT_FLOAT_EQ(BigBox::CaliBrateValue, 100);
  EXPECT_FLOAT_EQ(field.box->transform()->position().y, 1.9f);

  field.driver.Step(60);
  EXPECT_FLOAT_EQ(field.box->transform()->position().y, 1.9f);
  BigBox::ISMOVE = true;
  field.driver.Step(60);
  EXPECT_NEAR(field.box->transform()->position().y, 1.9f - 10.0f, 1e-3);
}

// Empty bars at multiples of 4 swing the camera, alternating sides, each bar once; other empty
// bars and the last section do nothing.
TEST(BigBox, BarCameraAlternatesOnEmptyBarsAtMultiplesOfFour) {
  Field field;
  field.Chart("1002", 10, {0, 4, 5, 8, 9});
  const struct {
    double bar;
    const char* posted;  // nullptr: nothing
  } steps[] = {{0, "Other"}, {0, nullptr}, {1, nullptr}, {4, "Self"}, {5, nullptr},
               {6, nullptr}, {8, "Other"}, {9, nullptr}, {12, nullptr}};
  for (const auto& s : steps) {
    const std::size_t before = field.cameraPosts.size();
    EXPECT_EQ(field.box->BarCamera(s.bar), s.posted != nullptr) << s.bar;
    if (s.posted) {
      ASSERT_EQ(field.cameraPosts.size(), before + 1) << s.bar;
      EXPECT_EQ(field.cameraPosts.back(), s.posted) << s.bar;
    } else {
      EXPECT_EQ(field.cameraPosts.size(), before) << s.bar;
    }
  }
}

// The per-frame bar camera runs on the song clock, except in the tutorial.
class BarCameraBySong : public ::testing::TestWithParam<const char*> {};

TEST_P(BarCameraBySong, RunsEachFrameExceptInTheTutorial) {
  Field field;
  field.Chart(GetParam(), 10, {0, 4});
  RunState::IsPlay = true;
  GameConfig::LoginNote = true;
  BigBox::ISMOVE = true;
  field.sound->StartBgSound();
  field.driver.RunFor(8.5);
  EXPECT_EQ(field.cameraPosts.size(), std::string(GetParam()) == "1001" ? 0u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Songs, BarCameraBySong, ::testing::Values("1002", "1001"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string("Song") + p.param;
                         });

// The end of a run stops note play, empties the spawner and clears the run flags.
TEST(BigBox, OverGameResetsTheRun) {
  Field field;
  BigBox::ISMOVE = true;
  GameConfig::LoginNote = true;
  RunState::IsPlaying = true;
  GameDataUI::GameEnd = true;
  NoteEntrance::index = 12;
  NoteEntrance::NoteList.push_back(nullptr);
  field.box->transform()->localPosition = {0, -40, 0};
  EventManager<GameSceneEvent, GameDataUI*>::PostNotification(GameSceneEvent::OverGame, nullptr, nullptr);
  EXPECT_FALSE(BigBox::ISMOVE);
  EXPECT_FALSE(GameConfig::LoginNote);
  EXPECT_FALSE(RunState::IsPlaying);
  EXPECT_FALSE(GameDataUI::GameEnd);
  EXPECT_EQ(NoteEntrance::index, 0);
  EXPECT_TRUE(NoteEntrance::NoteList.empty());
  EXPECT_EQ(field.box->transform()->localPosition.y, 0.0f);
}

TEST(CameraSetting, FitsTheScreenToTheReferenceAspect) {
  EXPECT_FLOAT_EQ(CameraSetting::MultFor(1080, 1920), 1.0f);
  EXPECT_NEAR(CameraSetting::MultFor(1080, 2340), 0.8205f, 1e-4);
  EXPECT_FLOAT_EQ(CameraSetting::WidthFor(1080, 1920, 6.4f), 0.5625f * 2 * 6.4f);
}

}  // namespace
}  // namespace game::test
