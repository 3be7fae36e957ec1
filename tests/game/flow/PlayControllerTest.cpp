#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunFixture.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/core/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/flow/PlayController.h"
#include "game/play/GameDataUI.h"
#include "game/play/NoteEntrance.h"
#include "game/play/NoteObj.h"

namespace game::test {
namespace {

std::shared_ptr<SongData> BuiltInSong(std::string id, std::string name, std::string difficulty) {
  auto song = std::make_shared<SongData>();
  song->SongID = std::move(id);
  song->SongName = std::move(name);
  song->SongScene = "scene1";
  song->Difficulty = std::move(difficulty);
  song->SongJsonName = song->SongName + song->Difficulty;
  return song;
}

struct RunOfSong : RunScene {
  PlayController* controller = engine::GameObject::Create("PlayController")->AddComponent<PlayController>();
  std::vector<std::string> posts;

  RunOfSong() {
    EventManager<GameSceneEvent>::AddListener(GameSceneEvent::GameStart, probe,
                                              [this](engine::Component*) { posts.push_back("GameStart"); });
    EventManager<MainSceneEvent, std::shared_ptr<SongData>>::AddListener(
        MainSceneEvent::ToGame, probe, [this](engine::Component*, const std::shared_ptr<SongData>& song) {
          // The listeners of ToGame see a run already started and its flags reset.
          EXPECT_TRUE(GameManager::IsPlay);
          EXPECT_FALSE(GameConfig::LoginNote);
          posts.push_back("ToGame " + song->SongID);
        });
  }
};

// A run of a built-in song: chart read, flags set and reset, GameStart then ToGame, the clips of
// the song taken from the built-in resources, the song marked played, the bar length from the
// chart, and the note speed of this run's difficulty even when the chart was read at another.
TEST(InitGame, StartsARunOfABuiltInSong) {
  RunOfSong run;
  GameConfig::LoginNote = true;
  SoundManager::IsPlaying = true;
  GameDataUI::GameEnd = true;
  NoteEntrance::index = 17;
  NoteEntrance::NoteList.push_back(nullptr);
  std::shared_ptr<SongData> song = BuiltInSong("1002", "daybreak", "");
  GameManager::Instance().curSong = song;

  ASSERT_TRUE(run.controller->InitGame(song));
  EXPECT_EQ(run.posts, (std::vector<std::string>{"GameStart", "ToGame 1002"}));
  EXPECT_TRUE(GameManager::IsPlay);
  EXPECT_FALSE(GameConfig::LoginNote);
  EXPECT_FALSE(SoundManager::IsPlaying);
  EXPECT_FALSE(GameDataUI::GameEnd);
  EXPECT_EQ(NoteEntrance::index, 0);
  EXPECT_TRUE(NoteEntrance::NoteList.empty());
  EXPECT_TRUE(SaveData::Instance().songInfo["1002"].isPlay);
  const std::shared_ptr<SongData>& chart = DataManager::SongMainDic.at("daybreak");
  ASSERT_GT(chart->SongBPM, 0);
  EXPECT_FLOAT_EQ(run.controller->FSMAnimBPM, 60.0f / chart->SongBPM * 4);
  EXPECT_FLOAT_EQ(NoteObj::MoveSpeed, 11);
  ASSERT_TRUE(run.sound->BgmAudio->clip());
  EXPECT_NE(run.sound->BgmAudio->clip()->name().find("Songs/daybreak/Instrumental"), std::string::npos);
  EXPECT_NE(run.sound->GameAudio->clip()->name().find("Songs/daybreak/Vocals"), std::string::npos);
  EXPECT_EQ(run.sound->songname, "daybreak");

  NoteObj::MoveSpeed = 99;  // another run left its speed behind; the chart is cached now
  ASSERT_TRUE(run.controller->InitGame(song));
  EXPECT_FLOAT_EQ(NoteObj::MoveSpeed, 11);
}

TEST(InitGame, TheTutorialIsNotMarkedPlayed) {
  RunOfSong run;
  ASSERT_TRUE(run.controller->InitGame(BuiltInSong("1001", "tutorial", "-easy")));
  EXPECT_FALSE(SaveData::Instance().songInfo.contains("1001"));
  EXPECT_FLOAT_EQ(NoteObj::MoveSpeed, 9);
}

TEST(InitGame, AChartThatCannotBeReadStartsNothing) {
  RunOfSong run;
  EXPECT_FALSE(run.controller->InitGame(BuiltInSong("1002", "nosuchsong", "")));
  EXPECT_FALSE(GameManager::IsPlay);
  EXPECT_TRUE(run.posts.empty());
}

// At 120 BPM a bar lasts 2 s; the song clock is on a bar within 0.005 bar (10 ms) of a boundary.
TEST(BarArithmetic, JungeBpmHoldsNearBarBoundariesOfTheSongClock) {
  RunScene scene;
  auto* controller = engine::GameObject::Create("PlayController")->AddComponent<PlayController>();
  controller->FSMAnimBPM = 60.0f / 120 * 4;
  const struct {
    double seconds;
    bool onBar;
  } cases[] = {{0.0, true}, {1.0, false}, {3.98, false}, {3.99, true}, {4.0, true},
               {4.01, true}, {4.02, false}, {5.995, true}};
  for (const auto& c : cases) {
    scene.sound->BgmAudio->SetTime(c.seconds);
    EXPECT_EQ(controller->JungeBpm(), c.onBar) << c.seconds;
  }
}

TEST(BarArithmetic, JungeBpmCameraCountsBarsOfTheCurrentChart) {
  RunScene scene;
  auto* controller = engine::GameObject::Create("PlayController")->AddComponent<PlayController>();
  GameManager::Instance().curSong->SongJsonName = "song-hard";
  scene.sound->BgmAudio->SetTime(9.5);
  controller->bpmnum = 7;
  EXPECT_EQ(controller->JungeBpmCamera(), 0.0);  // no chart record yet
  EXPECT_EQ(controller->bpmnum, 4);
  auto chart = std::make_shared<SongData>();
  chart->SongBPM = 120;
  DataManager::SongMainDic["song-hard"] = chart;
  EXPECT_EQ(controller->JungeBpmCamera(), 4.0);
}

}  // namespace
}  // namespace game::test
