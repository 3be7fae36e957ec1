// What the director does at the song start and the stage operations the scripted events call.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteCache.h"
#include "game/core/EventManager.h"
#include "game/play/AnimationRequests.h"
#include "tests/game/stage/DirectorFixture.h"

namespace game::test {
namespace {

using FloatBus = EventManager<GameSceneEvent, float>;
using SceneBus = EventManager<GameSceneEvent>;
using SongBus = EventManager<MainSceneEvent, std::shared_ptr<SongData>>;

// An empty component whose instance stands as the owner of the callbacks a test registers on the
// event buses.
class Listener : public engine::Component {};

// Gives "" alike for a null object, one without an Animator and one whose Animator has no
// controller, so a check against "" cannot tell these apart.
std::string ControllerOf(engine::GameObject* object) {
  auto* animator = object ? object->GetComponent<engine::Animator>() : nullptr;
  return animator && animator->hasController() ? animator->runtimeAnimatorController()->name() : "";
}

// Reads the renderer without a null check, so it is only for objects that carry a SpriteRenderer.
float Alpha(engine::GameObject* object) { return object->GetComponent<engine::SpriteRenderer>()->color.a; }

TEST(StageStart, HidesTheNotesShortlyAfterTheSongStartsUnlessRevived) {
  for (bool revive : {false, true}) {
    StageScene scene;
    auto* probe = engine::GameObject::Create("probe")->AddComponent<Listener>();
    std::vector<double> fades;
    FloatBus::AddListener(GameSceneEvent::HudFadeNote, probe, [&](engine::Component*, const float& alpha) {
      fades.push_back(alpha);
    });
    // The fade falls due between 0.15 s and 0.25 s after this post: nothing may be heard at the
    // first check, and at the second a single post with alpha 0.
    SongBus::PostNotification(MainSceneEvent::ToGame, nullptr, StageScene::Song("1012", "scene7", "rival"));
    scene.driver.RunFor(0.15);
    EXPECT_TRUE(fades.empty());
    // Revive arrives while the fade is still pending, and must cancel it. Posted after the second
    // run it would come too late to prove anything.
    if (revive) SceneBus::PostNotification(GameSceneEvent::Revive, nullptr);
    scene.driver.RunFor(0.1);
    // Comparing the whole list, not just its last value, also catches a fade posted twice.
    EXPECT_EQ(fades, revive ? std::vector<double>{} : std::vector<double>{0}) << "revive " << revive;
  }
}

TEST(StageStart, SongMotions) {
  {
    StageScene scene;  // the player opens in its start pose
    const auto song = StageScene::Song("1113", "scene2", "rival");
    scene.Build(song, StageJson("x", true, true, true, false));
    SongBus::PostNotification(MainSceneEvent::ToGame, nullptr, song);
    scene.driver.Step(2);
    EXPECT_EQ(Hero_Anmition::Self_AnmiType, 9);
    EXPECT_TRUE(scene.Stage("hero")->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Start"));
  }
  {
    StageScene scene;  // the two opponents bob in counter-phase
    const auto song = StageScene::Song("1169", "scene2", "rival");
    scene.Build(song, StageJson("x", true, true, true, false));
    SongBus::PostNotification(MainSceneEvent::ToGame, nullptr, song);
    scene.driver.RunFor(1);
    // The two stand 1.5 to either side of -3 after one second. One second later the first is back
    // at -3, so a full swing down and up takes 2 s.
    EXPECT_NEAR(scene.Stage("ot")->transform()->localPosition.y, -4.5f, 0.1f);
    EXPECT_NEAR(scene.Stage("ot1")->transform()->localPosition.y, -1.5f, 0.1f);
    scene.driver.RunFor(1);
    EXPECT_NEAR(scene.Stage("ot")->transform()->localPosition.y, -3, 0.1f) << "and back";
  }
  {
    StageScene scene;  // the second opponent circles the ellipse, 4 s a lap; the partner sways
    const auto song = StageScene::Song("1172", "scene40", "rival");
    scene.Build(song, StageJson("x", true, true, true, false));
    SongBus::PostNotification(MainSceneEvent::ToGame, nullptr, song);
    scene.driver.RunFor(1.02);
    // At 1.02 s of a 4 s lap the opponent is just past a quarter of the way: x has fallen from 0.8
    // to about 0 and z is at the short radius 0.2. The sign of z depends on the direction of
    // travel, which the test leaves open by taking fabs.
    const engine::Vec3 quarter = scene.Stage("ot1")->transform()->localPosition;
    EXPECT_NEAR(quarter.x, 0, 0.05f);
    EXPECT_NEAR(std::fabs(quarter.z), 0.2f, 0.05f);
    EXPECT_NEAR(scene.Stage("mate")->transform()->localPosition.x, 0.5f + 0.9f, 0.05f);
    // This brings the total to 4.02 s, just over one lap, so x is back at the long radius 0.8.
    scene.driver.RunFor(3);
    EXPECT_NEAR(scene.Stage("ot1")->transform()->localPosition.x, 0.8f, 0.05f) << "a lap later";
  }
  {
    StageScene scene;  // the drifting props start with the song
    auto* probe = engine::GameObject::Create("probe")->AddComponent<Listener>();
    int started = 0;
    FloatBus::AddListener(GameSceneEvent::SceneUIMaskStart, probe, [&](engine::Component*, const float&) { ++started; });
    // No stage is built in this block: the start event goes out from the song's id alone. The
    // count is already 1 without a frame having run, so it is posted inside the ToGame call.
    SongBus::PostNotification(MainSceneEvent::ToGame, nullptr, StageScene::Song("1174", "scene2", "rival"));
    EXPECT_EQ(started, 1);
    SongBus::PostNotification(MainSceneEvent::ToGame, nullptr, StageScene::Song("1176", "scene2", "rival"));
    EXPECT_EQ(started, 1);
  }
}

// A stage that is built but whose song start is never posted, so the operations are tried without
// the opening motions and the note fade running alongside. The song id can be chosen because some
// operations behave differently by song.
struct ScriptedStage : StageScene {
  explicit ScriptedStage(const char* id = "1100") { Build(Song(id, "scene2", "rival"), StageJson("x", true, true, true, false)); }
};

TEST(StageOperations, OpponentEntrances) {
  {
    ScriptedStage stage;
    // The operation takes the bare name and looks for the controller under that name plus
    // "_sprite".
    stage.director->ChangeStartEvent("SmokerTrans");
    EXPECT_EQ(ControllerOf(stage.Stage("ot")), "SmokerTrans_sprite");
    // The entrance also flashes the mask: about half opaque at 0.3 s, and clear again by 0.45 s.
    stage.driver.RunFor(0.3);
    EXPECT_NEAR(Alpha(stage.Stage("Mask")), 0.5f, 0.02f);
    stage.driver.RunFor(0.15);
    EXPECT_NEAR(Alpha(stage.Stage("Mask")), 0, 1e-4);
    // "nobody" takes the controller off the opponent; the object itself stays in the stage.
    stage.director->ChangeStartEvent("nobody");
    EXPECT_EQ(ControllerOf(stage.Stage("ot")), "");
  }
  {
    ScriptedStage stage("1075");  // "nobody" leaves the look on
    stage.director->ChangeStartEvent("");
    EXPECT_EQ(ControllerOf(stage.Stage("ot")), "rival_assets_sprite");
  }
  {
    ScriptedStage stage("1076");  // an entrance also steps the opponent aside
    // This flag is static and shared, so it is set first; the check at the end then shows that the
    // entrance cleared it.
    BGcameraMove::IsLeftRightMove = true;
    stage.director->ChangeStartEvent("SmokerTrans");
    // No frame runs between the entrance and these checks, so the scale and both places must be
    // set inside the call, not reached by a tween.
    EXPECT_EQ(stage.Stage("ot")->transform()->localScale, (engine::Vec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(stage.Stage("ot")->transform()->localPosition, (engine::Vec3{1.07f, -4.4f, -1}));
    EXPECT_EQ(stage.Stage("bg")->transform()->localPosition, (engine::Vec3{1, -2.19f, 2}));
    EXPECT_FALSE(BGcameraMove::IsLeftRightMove);
  }
}

TEST(StageOperations, CharacterLooksPosesAndBackground) {
  ScriptedStage stage;
  stage.director->ChangeHerocontro("");
  EXPECT_EQ(ControllerOf(stage.Stage("hero")), "stagehero_sprite");
  stage.director->ChangeHerocontro("hero2");
  EXPECT_EQ(ControllerOf(stage.Stage("hero")), "hero2_sprite");
  // The pose is played on the controller chosen just above. It has to come before "nohero", which
  // leaves no controller to play it.
  stage.director->ChangeHeroAnimator("Start");
  EXPECT_TRUE(stage.Stage("hero")->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Start"));
  // Taking off the controller alone would leave its last picture on the renderer, so the sprite
  // has to be cleared as well.
  stage.director->ChangeHerocontro("nohero");
  EXPECT_EQ(ControllerOf(stage.Stage("hero")), "");
  EXPECT_FALSE(stage.Stage("hero")->GetComponent<engine::SpriteRenderer>()->sprite);
  // An unrelated name leaves the partner's look alone; "nomate" is the name that removes it.
  stage.director->ChangeMatecontro("somebody");
  EXPECT_EQ(ControllerOf(stage.Stage("mate")), "stagemate_sprite");
  stage.director->ChangeMatecontro("nomate");
  EXPECT_EQ(ControllerOf(stage.Stage("mate")), "");
  stage.director->changeBackgroundEvent("base");
  EXPECT_EQ(stage.Stage("bg")->GetComponent<engine::SpriteRenderer>()->sprite,
            engine::SpriteCache::GetSprite("Game/Lanes/Note_Up/base"));
  // Only the child's own flag can be checked here, since its parent "hidden" is still switched
  // off. Once changeAddgroundEvent shows the parent, the child becomes active in the hierarchy
  // too.
  stage.director->MoreHeroShow("deep");
  EXPECT_TRUE(stage.Stage("hidden/deep")->activeSelf());
  stage.director->changeAddgroundEvent("hidden");
  EXPECT_TRUE(stage.Stage("hidden/deep")->activeInHierarchy());
}

TEST(StageOperations, MaskFadesAndCameraCues) {
  ScriptedStage stage;
  // This is a flash that ends by itself: near 0.6 at 0.3 s and back to 0 by 0.45 s.
  stage.director->ChangeBgEvent();
  stage.driver.RunFor(0.3);
  EXPECT_NEAR(Alpha(stage.Stage("Mask")), 0.6f, 0.02f);
  stage.driver.RunFor(0.15);
  EXPECT_NEAR(Alpha(stage.Stage("Mask")), 0, 1e-4);
  // Unlike the flash above, this fade ends opaque, on layer 4, and the mask stays that way until
  // ChangeBgReturnMaskEvent clears it.
  stage.director->ChangeBgMaskEvent();
  stage.driver.RunFor(0.35);
  EXPECT_FLOAT_EQ(Alpha(stage.Stage("Mask")), 1);
  EXPECT_EQ(stage.Stage("Mask")->GetComponent<engine::SpriteRenderer>()->layer, 4);
  stage.director->ChangeBgReturnMaskEvent();
  stage.driver.RunFor(0.35);
  EXPECT_NEAR(Alpha(stage.Stage("Mask")), 0, 1e-4);

  auto* probe = engine::GameObject::Create("probe")->AddComponent<Listener>();
  std::vector<GameSceneEvent> posts;
  // Each callback captures its event by value, because the loop variable is gone by the time the
  // event is posted.
  for (GameSceneEvent e : {GameSceneEvent::Note_Belong_Other, GameSceneEvent::Camera_Add_box, GameSceneEvent::Camera_Return_box})
    SceneBus::AddListener(e, probe, [&posts, e](engine::Component*) { posts.push_back(e); });
  // The posts are compared after all four calls, so what is fixed here is their joint order.
  stage.director->CamerConllor("Add Camera Zoom");
  stage.director->CamerConllor("CameraReturn");
  stage.director->CamerConllor("other");
  stage.director->ChangeCamer();
  EXPECT_EQ(posts, (std::vector<GameSceneEvent>{GameSceneEvent::Note_Belong_Other, GameSceneEvent::Camera_Add_box,
                                                GameSceneEvent::Camera_Return_box, GameSceneEvent::Note_Belong_Other}));
}

TEST(StageOperations, StagesWithoutAMaskSkipItsFades) {
  StageScene scene;
  std::string json = StageJson("x", true, true, true, false);
  // The 14 characters replaced are exactly "name": "Mask" with its quotes, colon and space. If
  // StageJson spelled it otherwise, find would return npos and replace would throw.
  json.replace(json.find("\"name\": \"Mask\""), 14, "\"name\": \"Mask9\"");
  scene.Build(StageScene::Song("1100", "scene2", "rival"), json);
  ASSERT_FALSE(scene.director->Mask);
  // These three operations fade the mask when there is one. Without it they must neither fail nor
  // give up their other work: the opponent still gets its new controller.
  scene.director->ChangeBgEvent();
  scene.director->ChangeBgReturnMaskEvent();
  scene.director->ChangeStartEvent("SmokerTrans");
  scene.driver.RunFor(0.5);
  EXPECT_EQ(ControllerOf(scene.Stage("ot")), "SmokerTrans_sprite");
}

TEST(HexToColor, ParsesSevenCharacterHexAndLogsAnythingElse) {
  std::vector<std::string> errors;
  // The sink writes into the local list by reference, so the previous sink has to be put back
  // before this test returns.
  const auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Error) errors.emplace_back(text);
  });
  // 0x80 is 128, and 128 / 255 is about 0.502; alpha is not in the text and comes out as 1.
  const engine::Color orange = BGManager::HexToColor("#FF8000");
  EXPECT_FLOAT_EQ(orange.r, 1);
  EXPECT_NEAR(orange.g, 0.502f, 1e-3);
  EXPECT_FLOAT_EQ(orange.b, 0);
  EXPECT_FLOAT_EQ(orange.a, 1);
  EXPECT_EQ(BGManager::HexToColor("#0a0B0c"), (engine::Color{10 / 255.0f, 11 / 255.0f, 12 / 255.0f, 1}));
  EXPECT_TRUE(errors.empty());
  // In turn: no '#', one digit short, one digit over, letters outside hex, a sign that a lenient
  // number parser would accept, and nothing at all. Each gives white and one logged error, six in
  // total.
  for (const char* bad : {"FF8000", "#FF800", "#FF80000", "#GG8000", "#-F8000", ""})
    EXPECT_EQ(BGManager::HexToColor(bad), engine::Color::White()) << bad;
  // Restored ahead of the ASSERT below, which leaves the function when it fails and would skip
  // this line.
  engine::Log::SetSink(previous);
  ASSERT_EQ(errors.size(), 6u);
  EXPECT_EQ(errors[0], "Invalid hex color format. Expected format: #RRGGBB");
}

TEST(CreateEllipsePath, HundredAndOnePointsFromAndBackToTheMajorAxis) {
  // 101 points make 100 equal steps, so index 25 is a quarter turn (x 0, z 0.2) and index 50 the
  // half turn (x -0.8). The last point repeats the first and closes the lap.
  const std::vector<engine::Vec3> path = BGManager::CreateEllipsePath(0.8f, 0.2f);
  ASSERT_EQ(path.size(), 101u);
  EXPECT_EQ(path.front(), (engine::Vec3{0.8f, 0, 0}));
  EXPECT_NEAR(path[25].x, 0, 1e-6);
  EXPECT_FLOAT_EQ(path[25].z, 0.2f);
  EXPECT_NEAR(path[50].x, -0.8f, 1e-6);
  EXPECT_EQ(path.back(), path.front());
  for (const engine::Vec3& p : path) {
    EXPECT_EQ(p.y, 0);
    // The ellipse equation, with 0.64 and 0.04 being the squares of the radii 0.8 and 0.2.
    EXPECT_NEAR(p.x * p.x / 0.64f + p.z * p.z / 0.04f, 1, 1e-4);
  }
}

}  // namespace
}  // namespace game::test
