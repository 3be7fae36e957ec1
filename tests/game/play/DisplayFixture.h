#pragma once
// The play screen's display parts as docs/playscreen.md lays them out, built from their prefabs on
// a headless screen: the stage camera with the screen-fit values, the game camera, the canvas on
// the UI camera, the lane markers, the two sight zones, the sights' strip and the HUD.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/RunState.h"
#include "game/play/CameraSetting.h"
#include "game/play/GameDataUI.h"
#include "game/play/TouchControl.h"
#include "game/play/TouchControl_1.h"
#include "game/play/TouchEffect.h"

namespace displaytest {

/// Orthographic sizes of the cameras (docs/playscreen.md).
inline constexpr float kStageCameraSize = 6.4f;
inline constexpr float kGameCameraSize = 9.35f;

template <class T>
T* Must(T* pointer) {
  if (pointer == nullptr) std::abort();
  return pointer;
}

/// The target of a handle that must be alive.
template <class T>
T* Get(const engine::Weak<T>& handle) {
  return Must(handle.Get());
}

/// Stands in for the sights' animation machines, which belong to the stage above note play: the
/// play tests build the sights without them.
class NoSightMachine : public engine::Component {};

inline void AcceptSightMachines() {
  for (const char* type : {"SightObjFSM", "SightObjFSM1"})  // a program with the stage has the real ones
    if (!engine::ComponentRegistry::Find(type)) engine::ComponentRegistry::Register(type, &engine::PlainFactory<NoSightMachine>);
}

/// Instances prefab "Prefabs/hud/<name>" under `parent` and gives it its own name back.
inline engine::GameObject* Spawn(const std::string& name, engine::Transform* parent = nullptr) {
  const std::shared_ptr<engine::Prefab> prefab = engine::Prefab::Load("Prefabs/hud/" + name);
  engine::GameObject* object = Must(Must(prefab.get())->Instantiate(parent));
  object->SetName(name);
  return object;
}

inline engine::Camera* MakeCamera(const std::string& name, float size, engine::Vec3 at = {0, 0, -10}) {
  engine::GameObject* object = Must(engine::GameObject::Create(name));
  object->transform()->localPosition = at;
  auto* camera = Must(object->AddComponent<engine::Camera>());
  camera->orthographicSize = size;
  return camera;
}

/// A clip of silence `seconds` long, the song clock of a run.
inline std::shared_ptr<const engine::AudioClip> SilentClip(double seconds) {
  const std::vector<float> samples(static_cast<std::size_t>(seconds * 1000), 0.0f);
  return engine::AudioClip::FromSamples(samples, 1, 1000, "silence");
}

/// The canvas on the UI camera, as the play screen has it.
inline engine::Canvas* MakeCanvas() {
  engine::Camera* ui = MakeCamera("UICamera", 5, {0, 0, -100});
  auto* canvas = Must(Must(engine::GameObject::Create("Canvas"))->AddComponent<engine::Canvas>());
  canvas->renderMode = engine::CanvasRenderMode::ScreenSpaceCamera;
  canvas->worldCamera = ui;
  canvas->planeDistance = 10;
  canvas->Refresh();
  return canvas;
}

/// The sights, zones and lanes on a screen of width × height pixels, after their first frame.
struct SightScreen {
  engine::HeadlessDriver driver;
  engine::Canvas* canvas = nullptr;
  game::TouchControl* left = nullptr;
  game::TouchControl_1* right = nullptr;
  game::TouchEffect* lanes = nullptr;

  explicit SightScreen(int width = 1080, int height = 1920) {
    engine::Screen::SetSize(width, height);
    game::SaveData::Instance().Sensitivity = game::SightControl::kDefaultSensitivity;  // as a fresh store reads it
    Must(MakeCamera("BGCamera", kStageCameraSize)->gameObject()->AddComponent<game::CameraSetting>());
    MakeCamera("GameCamera", kGameCameraSize);
    canvas = MakeCanvas();
    lanes = Must(Spawn("Lanes")->GetComponent<game::TouchEffect>());
    Spawn("SightZoneLeft");
    Spawn("SightZoneRight");
    AcceptSightMachines();
    engine::GameObject* strip = Spawn("Sights", canvas->transform());
    left = Must(Must(strip->transform()->Find("TouchControl"))->gameObject()->GetComponent<game::TouchControl>());
    right = Must(Must(strip->transform()->Find("TouchControl_1"))->gameObject()->GetComponent<game::TouchControl_1>());
    driver.Step();
  }

  /// World x of lane `lane`'s marker.
  float LaneX(int lane) const { return lanes->Note[static_cast<std::size_t>(lane)]->transform()->position().x; }
};

/// A component that only owns bus listeners.
class Listener : public engine::Component {};

/// The HUD on a 1080 x 1920 screen during a run (countdown begun, run in progress), with its own
/// song clock: a stopped source whose position the test sets. Saved health 3.
struct HudScreen {
  engine::HeadlessDriver driver;
  engine::Canvas* canvas = nullptr;
  engine::AudioSource* song = nullptr;
  game::GameDataUI* display = nullptr;
  int overGames = 0, revives = 0;
  game::GameDataUI record;  // a copy of the last results record

  explicit HudScreen(double clipSeconds = 100) {
    engine::Screen::SetSize(1080, 1920);
    game::SaveData::Instance().Sumhp = 3;
    canvas = MakeCanvas();
    song = Must(Must(engine::GameObject::Create("Song"))->AddComponent<engine::AudioSource>());
    song->SetClip(SilentClip(clipSeconds));
    display = Must(Spawn("GameDataUI", canvas->transform())->GetComponent<game::GameDataUI>());
    display->GameSong = song;
    auto* listener = Must(Must(engine::GameObject::Create("Listener"))->AddComponent<Listener>());
    game::EventManager<game::GameSceneEvent, game::GameDataUI*>::AddListener(
        game::GameSceneEvent::OverGame, listener, [this](engine::Component*, game::GameDataUI* const& r) {
          ++overGames;
          record.Score_num = r->Score_num;
          record.Perfect_num = r->Perfect_num;
          record.Good_num = r->Good_num;
          record.Bad_num = r->Bad_num;
          record.stars = r->stars;
          record.Gold_num = r->Gold_num;
          record.Songname = r->Songname;
        });
    game::EventManager<game::GameSceneEvent>::AddListener(game::GameSceneEvent::Revive, listener,
                                                          [this](engine::Component*) { ++revives; });
    game::GameConfig::LoginNote = true;
    game::RunState::IsPlay = true;
    driver.Step();
  }

  /// Starts the run of a song with this id, as the run's start does.
  void ToGame(const std::string& id) {
    auto data = std::make_shared<game::SongData>();
    data->SongID = id;
    game::EventManager<game::MainSceneEvent, std::shared_ptr<game::SongData>>::PostNotification(
        game::MainSceneEvent::ToGame, nullptr, data);
  }
  void Post(game::GameSceneEvent event) {
    game::EventManager<game::GameSceneEvent, game::NoteObj*>::PostNotification(event, nullptr, nullptr);
  }
  /// Sets the song clock and runs one frame.
  void At(double seconds) {
    song->SetTime(seconds);
    driver.Step();
  }
  template <class T>
  T* Part(const char* path) const {
    engine::Transform* found = Must(display->transform()->Find(path));
    return Must(found->gameObject()->GetComponent<T>());
  }
  std::string TextOf(const char* path) const { return Part<engine::Text>(path)->text(); }
};

}  // namespace displaytest
