// The stage camera: its set-up for a song, where it looks when either side sings, its zooms and its
// shake, and the screen-ratio sizes of the persistent camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/core/EventManager.h"
#include "game/stage/AddMainCamera.h"
#include "game/stage/BGcameraMove.h"
#include "game/stage/CameraAdjustSize.h"
#include "game/stage/MainCamera.h"

namespace game::test {
namespace {

using SceneBus = EventManager<GameSceneEvent>;
using FloatBus = EventManager<GameSceneEvent, float>;
using SongBus = EventManager<MainSceneEvent, std::shared_ptr<SongData>>;

// Scene and tag may stay empty; such a song gets its camera by its SongID alone.
std::shared_ptr<SongData> Song(const std::string& id, const std::string& scene = "", const std::string& tag = "") {
  auto song = std::make_shared<SongData>();
  song->SongID = id;
  song->SongScene = scene;
  song->tag = tag;
  return song;
}

// "BGCamera" as the game scene has it: orthographic 6.4, field of view 60, at (0, 0, -10).
struct StageCamera {
  // Declared first, so the engine runs before the object is made and is still there when the
  // destructor removes it.
  engine::HeadlessDriver driver;
  engine::GameObject* object = engine::GameObject::Create("BGCamera");
  engine::Camera* cam = nullptr;
  BGcameraMove* move = nullptr;

  StageCamera() {
    // Position, size and field of view are set before BGcameraMove is added, so the component
    // finds the scene's values and not the defaults.
    object->transform()->localPosition = {0, 0, -10};
    cam = object->AddComponent<engine::Camera>();
    if (!cam) return;
    cam->orthographicSize = 6.4f;
    cam->fieldOfView = 60;
    move = object->AddComponent<BGcameraMove>();
  }
  // The object goes at once and not at the next step, as the event buses are shared: a camera left
  // from an earlier case would still hear the posts of the next one.
  ~StageCamera() { engine::Object::DestroyImmediate(object); }
  // A copy would destroy the same object a second time.
  StageCamera(const StageCamera&) = delete;
  StageCamera& operator=(const StageCamera&) = delete;
  void Start(const std::shared_ptr<SongData>& song) {
    // The song comes with ToGame, and SoundStart follows without one, so the order has to stay:
    // the set-up needs to know its song.
    SongBus::PostNotification(MainSceneEvent::ToGame, nullptr, song);
    SceneBus::PostNotification(GameSceneEvent::SoundStart, nullptr);
  }
  engine::Vec3 Position() const { return object->transform()->position(); }
};

TEST(StageCamera, SongSetUp) {
  struct Case {
    std::shared_ptr<SongData> song;
    bool orthographic;
    float fieldOfView;
    bool followsSides;
    float pulseDepth;
    float selfX;
    float localX;
  };
  // Neither scene nor tag settles the view alone. On scene37 song 1090 starts at 65 degrees, while
  // 1110 with the same tag starts at 100, as does 1095 without a tag. Only the scene1 song keeps
  // the orthographic camera.
  const Case cases[] = {
      {Song("1002", "scene1"), true, 60, true, 1, 1, 0},
      {Song("1020", "scene7", "smoker"), false, 60, true, 1, 1, 0},
      {Song("1081", "scene30"), false, 60, true, 1, 1, 0},
      {Song("1083", "scene32"), false, 65, true, 1, 1, 0},
      {Song("1090", "scene37", "new"), false, 65, true, 1, 1, 0},
      {Song("1095", "scene37"), false, 100, true, 1, 1, 0},
      {Song("1110", "scene37", "new"), false, 100, true, 1, 1, 0},
      {Song("1109"), false, 65, false, 1, 1, 0},
      {Song("1113"), false, 65, true, 1, 1, 4},
      {Song("1144", "scene38", "glyph"), false, 65, false, 1, 1, 0},
      {Song("1181"), false, 65, true, 0.3f, 1, 0},
      {Song("1197"), false, 65, true, 1, 0.7f, 0},
  };
  for (const Case& c : cases) {
    StageCamera camera;
    // Both values are static and outlive the camera. They are set to the opposite of the expected
    // flag and to 5, which no case expects, so a set-up that forgets to write them fails here.
    BGcameraMove::IsLeftRightMove = !c.followsSides;  // stale values of the song before
    BGcameraMove::belongselfX = 5;
    camera.Start(c.song);
    const std::string id = c.song->SongID;
    EXPECT_EQ(camera.cam->orthographic, c.orthographic) << id;
    EXPECT_FLOAT_EQ(camera.cam->fieldOfView, c.fieldOfView) << id;
    // Opoint holds the field of view the song starts with, the width the zoom pulses come back to.
    EXPECT_FLOAT_EQ(camera.move->Opoint, c.fieldOfView) << id;
    EXPECT_EQ(BGcameraMove::IsLeftRightMove, c.followsSides) << id;
    EXPECT_FLOAT_EQ(camera.move->cameraddlenth, c.pulseDepth) << id;
    EXPECT_FLOAT_EQ(BGcameraMove::belongselfX, c.selfX) << id;
    EXPECT_FLOAT_EQ(camera.object->transform()->localPosition.x, c.localX) << id;
  }
}

// Where the camera ends one second after a side starts singing.
TEST(StageCamera, LooksAtTheSingingSide) {
  struct Case {
    std::shared_ptr<SongData> song;
    GameSceneEvent side;
    engine::Vec3 end;
    float size;
  };
  using enum GameSceneEvent;
  // The usual stage looks to -1 for the other side and to 1 for the player; scene36 swaps the two.
  // Scene8 moves down instead of sideways and widens from 6.4 to 7. Song 1197 ends at 0.7, the
  // belongselfX its set-up wrote.
  const Case cases[] = {
      {Song("1002", "scene1"), Note_Belong_Other, {-1, 0, -10}, 6.4f},
      {Song("1002", "scene1"), Note_Belong_Self, {1, 0, -10}, 6.4f},
      {Song("1030", "scene8"), Note_Belong_Other, {0, -0.65f, -10}, 7},
      {Song("1030", "scene8"), Note_Belong_Self, {0, -1, -10}, 7},
      {Song("1040", "scene11"), Note_Belong_Self, {0, -1, -10}, 6.4f},
      {Song("1090", "scene37"), Note_Belong_Other, {-0.3f, 0, -10}, 6.4f},
      {Song("1090", "scene37"), Note_Belong_Self, {1.2f, 0, -10}, 6.4f},
      {Song("1089", "scene36"), Note_Belong_Other, {1, 0, -10}, 6.4f},
      {Song("1089", "scene36"), Note_Belong_Self, {-1, 0, -10}, 6.4f},
      {Song("1150", "scene148"), Note_Belong_Other, {0, 0, -10}, 6.4f},
      {Song("1150", "scene148"), Note_Belong_Self, {1.5f, 0, -10}, 6.4f},
      {Song("1197"), Note_Belong_Self, {0.7f, 0, -10}, 6.4f},
      // The bouncing-ball stage and the fixed cameras stay where they are.
      {Song("1034", "scene15"), Note_Belong_Other, {0, 0, -10}, 6.4f},
      {Song("1109"), Note_Belong_Self, {0, 0, -10}, 6.4f},
      // The duet frames both players from lower down, whichever sings.
      {Song("1126"), Note_Belong_Other, {-1, -2.7f, -10}, 6.4f},
  };
  for (const Case& c : cases) {
    StageCamera camera;
    camera.Start(c.song);
    SceneBus::PostNotification(c.side, nullptr);
    // The move takes one second; the extra tenth makes sure that it has ended before the position
    // is read.
    camera.driver.RunFor(1.1);
    const engine::Vec3 p = camera.Position();
    const std::string what = c.song->SongID + " " + std::string(MemberName(c.side));
    EXPECT_NEAR(p.x, c.end.x, 1e-4) << what;
    EXPECT_NEAR(p.y, c.end.y, 1e-4) << what;
    EXPECT_FLOAT_EQ(camera.cam->orthographicSize, c.size) << what;
  }
}

// Scripted events change the side-following of a song: the player-side x of 0 on scene148, and the
// finale's own positions once the following is off.
TEST(StageCamera, SideMovesAfterScriptedChanges) {
  {
    StageCamera camera;
    camera.Start(Song("1150", "scene148"));
    // Has to come after Start, which sets this value to 1. With 1 the player's side of scene148
    // lies at x 1.5, as in the table above; with 0 the camera goes to x 0.
    BGcameraMove::belongselfX = 0;
    SceneBus::PostNotification(GameSceneEvent::Note_Belong_Self, nullptr);
    camera.driver.RunFor(1.1);
    EXPECT_NEAR(camera.Position().x, 0, 1e-4);
  }
  {
    StageCamera camera;
    camera.Start(Song("1197"));
    // With the following on, the player's side of this song would end at 0.7 and height 0.
    // Switched off, the posts do not stop the camera but send it to fixed places: (0.7, -0.65) for
    // the other side and (2.47, -2.74) for the player.
    BGcameraMove::IsLeftRightMove = false;
    SceneBus::PostNotification(GameSceneEvent::Note_Belong_Other, nullptr);
    camera.driver.RunFor(1.1);
    EXPECT_NEAR(camera.Position().x, 0.7f, 1e-4);
    EXPECT_NEAR(camera.Position().y, -0.65f, 1e-4);
    SceneBus::PostNotification(GameSceneEvent::Note_Belong_Self, nullptr);
    camera.driver.RunFor(1.1);
    EXPECT_NEAR(camera.Position().x, 2.47f, 1e-4);
    EXPECT_NEAR(camera.Position().y, -2.74f, 1e-4);
  }
}

TEST(StageCamera, BallStageZoomsNearAndFarOnly) {
  StageCamera camera;
  camera.Start(Song("1034", "scene15"));
  // Starts wide, so both zooms have a visible effect: near takes the size from 14 to 13, and far
  // then brings it to 9.
  camera.cam->orthographicSize = 14;
  SceneBus::PostNotification(GameSceneEvent::SpecialSceneNear, nullptr);
  camera.driver.RunFor(1.1);
  EXPECT_FLOAT_EQ(camera.cam->orthographicSize, 13);
  SceneBus::PostNotification(GameSceneEvent::SpecialSceneFar, nullptr);
  camera.driver.RunFor(1.1);
  EXPECT_FLOAT_EQ(camera.cam->orthographicSize, 9);

  // An ordinary stage gets the same event and has to keep its 6.4, so the zoom is tied to the ball
  // stage.
  StageCamera other;
  other.Start(Song("1002", "scene1"));
  SceneBus::PostNotification(GameSceneEvent::SpecialSceneNear, nullptr);
  other.driver.RunFor(1.1);
  EXPECT_FLOAT_EQ(other.cam->orthographicSize, 6.4f);
}

// The field of view after each zoom event on a perspective song that starts at 65 degrees.
TEST(StageCamera, ZoomEvents) {
  struct Case {
    const char* id;
    GameSceneEvent event;
    float value;  // NaN: posted without a value
    float mid;    // NaN: not checked half-way
    float end;
  };
  using enum GameSceneEvent;
  // NaN serves as the mark because 0 is a valid value. It never equals itself, hence the isnan
  // checks below.
  const float none = NAN;
  // Starting from 65, the value means different things. Camera_Add and Camera_Extra move one
  // degree whatever they are given, while Focusother takes its 2 off and Camera_Deep adds its 5.
  // The null events are pulses that return to 65. Their depth is one degree, but 0.3 for song
  // 1181, whose cameraddlenth is 0.3, giving 64.7, and three degrees for the cat event.
  // CameraThing and Camera_Return act only on certain songs.
  const Case cases[] = {
      {"1090", Camera_Add, 0.5f, none, 64},
      {"1090", Camera_Extra, 0.5f, none, 66},
      {"1090", Camera_Add_box, none, none, 64},
      {"1090", Note_Belong_Focusother, 2, none, 63},
      {"1090", Camera_Deep, 5, none, 70},
      {"1090", Camera_Add_null, 0.5f, 64, 65},
      {"1181", Camera_Add_null, 0.5f, 64.7f, 65},
      {"1090", Camera_Add_null_cat, 0.5f, 62, 65},
      {"1090", ReactorBeep, none, 64, 65},
      {"1090", CameraThing, 40, none, 65},
      {"1109", CameraThing, 40, none, 40},
      {"1127", Camera_Return, none, none, 65},
      {"1128", Camera_Return, none, none, 70},
  };
  for (const Case& c : cases) {
    StageCamera camera;
    camera.Start(Song(c.id));
    // The expected numbers all count from 65, so a song that starts elsewhere ends the test here.
    ASSERT_FLOAT_EQ(camera.cam->fieldOfView, 65) << c.id;
    // The plain bus and the float bus are separate types with their own listeners, so an event has
    // to be posted on the one its handler listens to.
    if (std::isnan(c.value))
      SceneBus::PostNotification(c.event, nullptr);
    else
      FloatBus::PostNotification(c.event, nullptr, c.value);
    const std::string what = std::string(c.id) + " " + std::string(MemberName(c.event));
    if (!std::isnan(c.mid)) {
      // A pulse of t s each way is at its deepest once the first half has run.
      camera.driver.RunFor(c.event == ReactorBeep ? 0.1 : 0.5);
      EXPECT_NEAR(camera.cam->fieldOfView, c.mid, 0.05) << what;
    }
    // Long enough for the second half of a pulse and for the one-way zooms, so the value read is
    // the settled one.
    camera.driver.RunFor(1.2);
    EXPECT_NEAR(camera.cam->fieldOfView, c.end, 1e-3) << what;
  }
}

TEST(StageCamera, FinaleDeepZoomStartsNarrowAndOpensOverThirtySeconds) {
  StageCamera camera;
  camera.Start(Song("1197"));
  FloatBus::PostNotification(GameSceneEvent::Camera_Deep, nullptr, 5);
  // The 5 is not added as it is for song 1090; the finale jumps to 20 at once, before any step has
  // run.
  EXPECT_FLOAT_EQ(camera.cam->fieldOfView, 20);
  // Half-way only the range is checked, which leaves the shape of the easing open. The next run
  // brings the total to 30.1 s, just past the end of the zoom.
  camera.driver.RunFor(15);
  EXPECT_GT(camera.cam->fieldOfView, 20);
  EXPECT_LT(camera.cam->fieldOfView, 80);
  camera.driver.RunFor(15.1);
  EXPECT_NEAR(camera.cam->fieldOfView, 80, 1e-3);

  // With the player-side x at 0 the finale drops its zoom pulses.
  BGcameraMove::belongselfX = 0;
  FloatBus::PostNotification(GameSceneEvent::Camera_Add_null, nullptr, 0.5f);
  camera.driver.RunFor(0.5);
  EXPECT_FLOAT_EQ(camera.cam->fieldOfView, 80);
}

TEST(StageCamera, ReturnsAndJumps) {
  StageCamera camera;
  camera.Start(Song("1090", "scene37"));
  // No step is run before the checks: this event and the two returns jump at once. The returns set
  // only the height, to -2.7 and then -3.2, and leave x at 0.4.
  FloatBus::PostNotification(GameSceneEvent::Camera_MoveToIn, nullptr, 0.4f);
  EXPECT_FLOAT_EQ(camera.Position().x, 0.4f);
  SceneBus::PostNotification(GameSceneEvent::Camera_Return, nullptr);
  EXPECT_FLOAT_EQ(camera.Position().y, -2.7f);
  EXPECT_FLOAT_EQ(camera.Position().x, 0.4f);
  SceneBus::PostNotification(GameSceneEvent::Camera_Return_box, nullptr);
  EXPECT_FLOAT_EQ(camera.Position().y, -3.2f);
  // Unlike the jumps this is a slide of about a second, and on this song it leaves the height
  // alone.
  FloatBus::PostNotification(GameSceneEvent::Camera_MOVEX, nullptr, -2);
  camera.driver.RunFor(1.1);
  EXPECT_NEAR(camera.Position().x, -2, 1e-4);
  EXPECT_FLOAT_EQ(camera.Position().y, -3.2f);
  // Back to where and how wide it was at the song start.
  camera.cam->fieldOfView = 30;
  SceneBus::PostNotification(GameSceneEvent::Note_Belong_O, nullptr);
  EXPECT_FLOAT_EQ(camera.cam->fieldOfView, 65);
  EXPECT_EQ(camera.Position(), (engine::Vec3{0, 0, -10}));
}

TEST(StageCamera, DuetMoveAndCloseUp) {
  {
    StageCamera camera;
    camera.Start(Song("1126"));
    // On the duet the same event does more than on song 1090: it also brings the height to -2.3
    // and narrows the view from 65 to 55.
    FloatBus::PostNotification(GameSceneEvent::Camera_MOVEX, nullptr, 1.5f);
    camera.driver.RunFor(1.1);
    EXPECT_NEAR(camera.Position().x, 1.5f, 1e-4);
    EXPECT_NEAR(camera.Position().y, -2.3f, 1e-4);
    EXPECT_NEAR(camera.cam->fieldOfView, 55, 1e-3);
  }
  {
    StageCamera camera;
    camera.Start(Song("1113"));
    // The 0 is not taken as a width here. The close-up brings the camera from the local x of 4,
    // which the set-up gave it, back to 0, down by 3, and to 30 degrees.
    FloatBus::PostNotification(GameSceneEvent::CameraThing, nullptr, 0);
    camera.driver.RunFor(1.1);
    // Read as a local position because that is what the song's set-up shifted.
    const engine::Vec3 local = camera.object->transform()->localPosition;
    EXPECT_NEAR(local.x, 0, 1e-4);
    EXPECT_NEAR(local.y, -3, 1e-4);
    EXPECT_NEAR(camera.cam->fieldOfView, 30, 1e-3);
  }
}

// A shake moves the camera by at most 0.2 on each physics step for 0.7 s; the last offset stays.
TEST(StageCamera, ShakeStaysWithinAFifthAndStops) {
  StageCamera camera;
  camera.Start(Song("1002", "scene1"));
  // The rest position is measured before the shake, since every offset is counted from here and
  // not from the step before.
  const engine::Vec3 rest = camera.Position();
  SceneBus::PostNotification(GameSceneEvent::Shake, nullptr);
  EXPECT_TRUE(camera.move->IsShake);
  int moved = 0;
  engine::Vec3 last = rest;
  for (int frame = 0; frame < 36; ++frame) {
    camera.driver.Step();
    const engine::Vec3 d = camera.Position() - rest;
    // The small addition allows for float rounding in the subtraction and the root.
    EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 0.2f + 1e-5f);
    if (!(camera.Position() == last)) ++moved;
    last = camera.Position();
  }
  // More than 20 of the 36 frames have to move the camera. Not every frame needs to, as the shake
  // follows the physics steps and not the frames.
  EXPECT_GT(moved, 20);
  camera.driver.RunFor(0.5);
  EXPECT_FALSE(camera.move->IsShake);
  const engine::Vec3 settled = camera.Position();
  camera.driver.RunFor(0.3);
  EXPECT_EQ(camera.Position(), settled);
  // The whole distance from rest equals the last shakepos, so each offset replaces the one before.
  // Were they added up, the camera could drift further than 0.2.
  const engine::Vec3 kept = camera.Position() - rest;
  EXPECT_NEAR(kept.x, camera.move->shakepos.x, 1e-5);
  EXPECT_NEAR(kept.y, camera.move->shakepos.y, 1e-5);
  EXPECT_NEAR(kept.z, camera.move->shakepos.z, 1e-5);
}

TEST(ScreenRatio, SizesOfTheContentArea) {
  struct Case {
    int width, height;
    float size;
  };
  // The size follows the ratio and not the pixels: 2048 x 1536 gets the 4.98 of 1330 x 1000, and
  // 1920 x 1200 the 4.14 of 1600 x 1000. It does not fall steadily with width either: 2.07 gives
  // 3.62, 2.1 gives 3.6 and 2340 x 1080, about 2.17, gives 3.66. Square and upright screens get
  // 3.6.
  const Case cases[] = {
      {1250, 1000, 5.46f}, {1600, 1000, 4.14f}, {1920, 1080, 3.6f}, {1500, 1000, 4.4f}, {1330, 1000, 4.98f},
      {1670, 1000, 3.84f}, {2000, 1000, 3.63f}, {2070, 1000, 3.62f}, {2340, 1080, 3.66f}, {2111, 1000, 3.66f},
      {2100, 1000, 3.6f},  {1000, 1000, 3.6f},  {1080, 1920, 3.6f}, {2048, 1536, 4.98f}, {1920, 1200, 4.14f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(CameraAdjustSize::SizeFor(c.width, c.height), c.size) << c.width << " x " << c.height;
}

TEST(ScreenRatio, CameraTakesTheSizeOfTheScreenWhenMade) {
  engine::HeadlessDriver driver;
  engine::Screen::SetSize(2340, 1080);
  engine::GameObject* object = engine::GameObject::Create("Main Camera");
  // Kept inactive while it is put together, so that the screen size and the camera are both in
  // place when CameraAdjustSize starts on activation.
  object->SetActive(false);
  auto* camera = object->AddComponent<engine::Camera>();
  object->AddComponent<CameraAdjustSize>();
  object->SetActive(true);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 3.66f);
}

TEST(MainCameraTest, ASecondOneRemovesItself) {
  engine::HeadlessDriver driver;
  engine::GameObject* first = engine::GameObject::Create("Main Camera");
  first->AddComponent<MainCamera>();
  engine::GameObject* copy = engine::GameObject::Create("Main Camera");
  copy->AddComponent<MainCamera>();
  // The copy is destroyed during the step, after which the plain pointer dangles. The weak handle
  // can still be tested and turns false.
  const engine::Weak<engine::GameObject> second = copy;
  driver.Step();
  EXPECT_EQ(MainCamera::instance, first->GetComponent<MainCamera>());
  EXPECT_TRUE(first->IsAlive());
  EXPECT_FALSE(second);  // the copy's object is gone: only a handle may still be asked
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST(AddMainCameraTest, TheCanvasRendersWithTheUICamera) {
  engine::HeadlessDriver driver;
  // The UI camera exists before the canvas does, so AddMainCamera can find it when it looks.
  auto* ui = engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>();
  engine::GameObject* object = engine::GameObject::Create("StageCanvas");
  auto* canvas = object->AddComponent<engine::Canvas>();
  auto* add = object->AddComponent<AddMainCamera>();
  ASSERT_TRUE(ui && canvas && add);
  // The checks come after one step, which gives the component its first frame to link its own
  // canvas to that camera.
  driver.Step();
  EXPECT_EQ(add->canv.Get(), canvas);
  EXPECT_EQ(canvas->renderMode, engine::CanvasRenderMode::ScreenSpaceCamera);
  EXPECT_EQ(canvas->worldCamera.Get(), ui);
}

}  // namespace
}  // namespace game::test
