// The pause over a run: game time stops and the music waits until a press or a key, and the
// tutorial's first pause, its start screen, starts the tutorial when it closes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/core/EventManager.h"
#include "game/core/RunMusic.h"
#include "game/core/RunState.h"
#include "game/flow/GameManager.h"
#include "game/ui/PausePanel.h"
#include "tests/game/ui/PanelFixture.h"

namespace game::test {
namespace {

// The run's music, counting what the panel asks of it.
class CountingMusic : public engine::Component, public RunMusic {
 public:
  int stops = 0, resumes = 0;
  engine::AudioSource* InstrumentalTrack() const override { return nullptr; }
  void StopBgSound() override { ++stops; }
  void ResumeBgSound() override { ++resumes; }
  void SetSongTime(double) override {}

 protected:
  void Awake() override { RunState::SetMusic(this); }
  void OnDestroy() override {
    if (RunState::Music() == this) RunState::SetMusic(nullptr);
  }
};

class Probe : public engine::Component {};

// Opens the pause on the key P, as the game's shortcuts do.
class Opener : public engine::Component {
 protected:
  void Update() override {
    if (engine::Input::GetKeyDown("P")) UIManager::Instance()->ShowPanel(UIType::PAUSE, true);
  }
};

class PausePanelTest : public PanelTest {
 protected:
  PausePanelTest() {
    music = engine::GameObject::Create("Music")->AddComponent<CountingMusic>();
    auto* probe = engine::GameObject::Create("Probe")->AddComponent<Probe>();
    for (GameSceneEvent event : {GameSceneEvent::LoginNote, GameSceneEvent::GameStart})
      EventManager<GameSceneEvent>::AddListener(event, probe, [this](engine::Component*) { ++starts; });
    EventManager<DataEvent>::AddListener(DataEvent::DataRefresh, probe, [this](engine::Component*) { ++refreshes; });
    Play("1002");
    Step();
  }
  static void Play(const std::string& id) {
    auto song = std::make_shared<SongData>();
    song->SongID = id;
    GameManager::Instance().curSong = song;
  }
  void Pause() {
    ASSERT_NE(manager->ShowPanel(UIType::PAUSE, true), nullptr);
    Step();
  }
  /// A press anywhere, then the panel's fade out.
  void Touch() {
    engine::Input::InjectPointerDown(engine::Input::kMousePointerId, {100, 100});
    engine::Input::InjectPointerUp(engine::Input::kMousePointerId, {100, 100});
    Step();
    StepSeconds(0.4);
  }

  CountingMusic* music = nullptr;
  int starts = 0, refreshes = 0;
};

TEST_F(PausePanelTest, GameTimeAndMusicStopUntilAPressOrAKey) {
  for (const char* how : {"touch", "Space", "P", "Return"}) {
    SCOPED_TRACE(how);
    const int stops = music->stops, resumes = music->resumes;
    Pause();
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(music->stops, stops + 1);
    StepSeconds(1);
    EXPECT_TRUE(Shown(UIType::PAUSE)) << "nothing but a press or a key closes it";
    if (std::string(how) == "touch") {
      Touch();
    } else {
      Key(how);
      StepSeconds(0.4);
    }
    EXPECT_FALSE(Shown(UIType::PAUSE));
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(music->resumes, resumes + 1);
  }
  EXPECT_EQ(starts, 0) << "outside the tutorial a pause starts nothing";
}

// The key that opened the pause in this frame does not close it again.
TEST_F(PausePanelTest, TheKeyThatOpensThePauseDoesNotCloseIt) {
  engine::GameObject::Create("Opener")->AddComponent<Opener>();
  Key("P");
  StepSeconds(0.5);
  EXPECT_TRUE(Shown(UIType::PAUSE));
}

// Shown again while it fades out (the window lost focus just then), the pause stays up, and the
// next press closes it.
TEST_F(PausePanelTest, ShownAgainWhileClosingItStaysUntilTheNextPress) {
  Pause();
  engine::Input::InjectPointerDown(engine::Input::kMousePointerId, {100, 100});
  Step();
  manager->ShowPanel(UIType::PAUSE, true);
  StepSeconds(0.5);
  EXPECT_TRUE(Shown(UIType::PAUSE));
  EXPECT_EQ(engine::Time::timeScale(), 0);
  engine::Input::InjectPointerUp(engine::Input::kMousePointerId, {100, 100});
  Touch();
  EXPECT_FALSE(Shown(UIType::PAUSE));
  EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(PausePanelTest, DuringADefeatClipTheMusicStaysPaused) {
  Pause();
  GameManager::Instance().LoginVideo = true;
  Touch();
  EXPECT_FALSE(Shown(UIType::PAUSE));
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(music->resumes, 0);
}

TEST_F(PausePanelTest, OnlyTheTutorialsFirstPauseStartsItsCountdown) {
  Play("1001");
  Pause();  // the tutorial's start screen
  EXPECT_EQ(starts, 0);
  Touch();
  EXPECT_EQ(starts, 2) << "LoginNote and GameStart";
  EXPECT_EQ(refreshes, 1);
  Pause();  // a pause later in the tutorial
  Touch();
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace game::test
