// The small stage components: the beat light, the drifting prop, the flying props and the lane masks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteCache.h"
#include "game/core/EventManager.h"
#include "game/core/RunState.h"
#include "game/play/AnimationRequests.h"
#include "game/play/BigBox.h"
#include "game/play/GameDataUI.h"
#include "game/stage/EffectManager.h"
#include "game/stage/dodge.h"
#include "game/stage/BgMaskArray.h"
#include "game/stage/BgMove.h"
#include "game/stage/StageBeatLight.h"
#include "game/stage/objmove.h"

namespace game::test {
namespace {

// Bars of 2 s: a beat every 0.5 s.
TEST(StageBeatLight, FlashesEveryFewBeatsAndDecays) {
  // With a beat every 0.5 s, a flash each 2 beats starting at beat 1 falls on beats 1, 3 and 5,
  // that is at 0.5, 1.5 and 2.5 s. FlashAt works from these fields and its arguments, so the light
  // needs no game object.
  StageBeatLight light;
  light.everyBeats = 2;
  light.phaseBeats = 1;
  struct Case {
    double seconds;
    float flash;
  };
  const Case cases[] = {
      {0.2, 0},        // before the first flash (beat 1)
      {0.5, 1},        // beat 1
      {1.0, 0.25f},    // half-way to beat 3: (1 - 0.5)^2
      {1.5, 1},        // beat 3
      {1.499, 0},      // just before it, almost gone
  };
  for (const Case& c : cases) EXPECT_NEAR(light.FlashAt(c.seconds, 2), c.flash, 0.01) << c.seconds;
  // With 2 s bars this same moment is a full flash, so the 0 can only come from the bar length of
  // 0, which would otherwise be a divisor.
  EXPECT_EQ(light.FlashAt(1.5, 0), 0) << "no tempo, no flash";
}

TEST(StageBeatLight, RestsLowWithoutMusicAndScalesFromItsOwnSize) {
  engine::HeadlessDriver driver;
  engine::GameObject* object = engine::GameObject::Create("light");
  // A starting size other than 1 shows that the light scales from the object's own size and does
  // not overwrite it.
  object->transform()->localScale = {2, 2, 1};
  auto* sprite = object->AddComponent<engine::SpriteRenderer>();
  auto* light = object->AddComponent<StageBeatLight>();
  ASSERT_TRUE(sprite && light);
  // The tempo is valid here, so the light rests because no music plays and not for want of a bar
  // length.
  RunState::BarSeconds = 2;
  driver.Step();
  EXPECT_FLOAT_EQ(sprite->color.a, light->alphaLow);
  EXPECT_FLOAT_EQ(object->transform()->localScale.x, 2);
}

TEST(ObjMove, TurnsAndDriftsWhileTheFieldMoves) {
  struct Case {
    int type;
    engine::Vec3 forw;
    float facing;
  };
  // Types 1 to 4 drift left, up, right and down, and 5 goes up and left. Leftward types face 180
  // and rightward 0, while the vertical ones keep their facing. Type 0 stops the prop, and an
  // unlisted type such as 7 changes nothing.
  const Case cases[] = {{1, {-1, 0, 0}, 180}, {2, {0, 1, 0}, 45},      {3, {1, 0, 0}, 0},
                        {4, {0, -1, 0}, 45},  {5, {-0.5f, 0.5f, 0}, 180}, {0, {0, 0, 0}, 45},
                        {7, {3, 3, 3}, 45}};
  for (const Case& c : cases) {
    engine::GameObject* object = engine::GameObject::Create("prop");
    auto* m = object->AddComponent<objmove>();
    ASSERT_TRUE(m);
    // The values 3 and 45 are results of no listed type, so a field that JugeForw leaves alone can
    // be recognised.
    m->forw = {3, 3, 3};
    object->transform()->localEulerAngles.y = 45;
    m->JugeForw(c.type);
    EXPECT_EQ(m->forw, c.forw) << c.type;
    EXPECT_FLOAT_EQ(object->transform()->localEulerAngles.y, c.facing) << c.type;
    engine::Object::DestroyImmediate(object);
  }
  engine::HeadlessDriver driver;
  engine::GameObject* object = engine::GameObject::Create("prop");
  auto* m = object->AddComponent<objmove>();
  m->JugeForw(3);
  // ISMOVE is a static switch shared across the game, so the test sets it explicitly for both
  // halves.
  BigBox::ISMOVE = false;
  driver.RunFor(1);
  EXPECT_FLOAT_EQ(object->transform()->localPosition.x, 0);
  BigBox::ISMOVE = true;
  driver.RunFor(1);
  // A direction of length 1 covers 0.5 in one second, so the drift speed is 0.5 units a second.
  EXPECT_NEAR(object->transform()->localPosition.x, 0.5f, 0.01f);
}

// Falling props: one flight after another from above the stage to below it, until put away.
TEST(BgMoveTest, FallingPropsFlyUntilPutAway) {
  engine::HeadlessDriver driver;
  engine::GameObject* object = engine::GameObject::Create("prop");
  auto* move = object->AddComponent<BgMove>();
  ASSERT_TRUE(move);
  // Set before the first frame, so the component starts out as a falling prop.
  move->Songid = BgMove::kFallingProps;
  driver.Step();
  EXPECT_EQ(object->transform()->localPosition, (engine::Vec3{0, 0, 0})) << "no flight before the scene starts it";
  EventManager<GameSceneEvent, float>::PostNotification(GameSceneEvent::SceneUIMaskStart, nullptr, 0);
  driver.Step();
  // Start and end differ from flight to flight, so only their ranges can be checked: start height
  // 4.5 to 6, at most 3.7 to either side, end height -16 to -10.
  const engine::Vec3 from = move->startPosition, to = move->endPosition;
  EXPECT_GE(from.y, 4.5f);
  EXPECT_LE(from.y, 6);
  EXPECT_LE(std::fabs(from.x), 3.7f);
  EXPECT_LE(to.y, -10);
  EXPECT_GE(to.y, -16);
  // Long enough to outlast the first flight, after which a new start position must have been
  // chosen.
  driver.RunFor(10.1);
  EXPECT_FALSE(move->startPosition == from) << "a second flight followed the first";
  // Putting the prop away parks it at y -20, below the lowest flight end of -16. The extra second
  // shows that no flight still running moves it from there.
  EventManager<GameSceneEvent, float>::PostNotification(GameSceneEvent::SceneUIMaskCloss, nullptr, 0);
  driver.RunFor(1);
  EXPECT_EQ(object->transform()->localPosition, (engine::Vec3{0, -20, 0}));
}

TEST(BgMaskArrayTest, ReadsOnePicturePerLane) {
  // The list order is the lane number: left 0, down 1, up 2, right 3. Lane 4 is past the end and
  // gives no picture.
  const auto prefab = engine::Prefab::Parse(
      R"({"name": "bgmask", "components": [{"type": "BgMaskArray", "bgmask": ["Game/Lanes/Note_Left/base",
          "Game/Lanes/Note_Down/base", "Game/Lanes/Note_Up/base", "Game/Lanes/Note_Right/base"]}]})",
      "bgmask");
  ASSERT_TRUE(prefab);
  engine::GameObject* object = prefab->Instantiate();
  ASSERT_TRUE(object);
  const auto* masks = object->GetComponent<BgMaskArray>();
  ASSERT_TRUE(masks);
  EXPECT_EQ(masks->PictureOf(2), engine::SpriteCache::GetSprite("Game/Lanes/Note_Up/base"));
  EXPECT_TRUE(masks->PictureOf(0));
  EXPECT_FALSE(masks->PictureOf(4));
  // Parsing succeeds because the JSON itself is well formed; the wrong field shape is noticed only
  // when the component is made.
  const auto malformed =
      engine::Prefab::Parse(R"({"name": "m", "components": [{"type": "BgMaskArray", "bgmask": "x"}]})", "m");
  ASSERT_TRUE(malformed);
  EXPECT_FALSE(malformed->Instantiate()) << "a name where the lane pictures belong is refused";
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// A controller that opens in "burst", a state of the given length that is not marked as looping.
// The "dodge" and "attack" states are there for the prompt tests below, which look for them by
// name. Null if the JSON does not parse.
std::shared_ptr<const engine::AnimatorController> OneShot(float seconds) {
  auto parsed = engine::AnimatorController::Parse(
      R"({"name": "fx", "layers": [{"name": "Base", "default": "burst", "states": [{"name": "burst", "length": )" +
          std::to_string(seconds) + R"(}, {"name": "dodge"}, {"name": "attack"}]}]})",
      "fx");
  return parsed ? parsed.value() : nullptr;
}

TEST(EffectManagerTest, GoesOutOnceItsStateHasPlayed) {
  engine::HeadlessDriver driver;
  engine::GameObject* object = engine::GameObject::Create("fx");
  auto* animator = object->AddComponent<engine::Animator>();
  ASSERT_TRUE(animator);
  animator->SetController(OneShot(0.5f));
  object->AddComponent<EffectManager>();
  // The state lasts 0.5 s: at 0.4 s the effect is still on, and at 0.6 s it has switched itself
  // off.
  driver.RunFor(0.4);
  EXPECT_TRUE(object->activeSelf());
  driver.RunFor(0.2);
  EXPECT_FALSE(object->activeSelf());
}

class Listener : public engine::Component {};

// A prompt with its player and opponent, plus counters for the two events it can post. The
// callbacks hold this object's address, so it must not be copied or moved while events are still
// posted.
struct DodgePrompt {
  engine::HeadlessDriver driver;
  engine::GameObject* hero = engine::GameObject::Create("hero");
  engine::GameObject* ot = engine::GameObject::Create("ot");
  engine::GameObject* object = engine::GameObject::Create("space");
  dodge* prompt = nullptr;
  int revives = 0, warnings = 0;

  explicit DodgePrompt(const char* songId) {
    // Set before the prompt is added, since the song decides how a touch is treated.
    RunState::curSong->SongID = songId;
    for (engine::GameObject* o : {hero, ot, object}) o->AddComponent<engine::Animator>()->SetController(OneShot(1));
    prompt = object->AddComponent<dodge>();
    prompt->heroobj = hero;
    prompt->otobj = ot;
    auto* probe = engine::GameObject::Create("probe")->AddComponent<Listener>();
    EventManager<GameSceneEvent>::AddListener(GameSceneEvent::Revive, probe, [this](engine::Component*) { ++revives; });
    EventManager<GameSceneEvent>::AddListener(GameSceneEvent::GameWarning, probe,
                                              [this](engine::Component*) { ++warnings; });
    // A failure counts only while the field moves, and the health starts above 0 so that losing it
    // shows.
    BigBox::ISMOVE = true;
    GameDataUI::NowHp_Value = 4;
  }
};

TEST(DodgeTest, AnUntouchedPromptTakesThePlayerDown) {
  DodgePrompt d("1100");
  // The time runs out between 1.4 s and 1.6 s: nothing has happened at the first check, and by the
  // second the player is down.
  d.driver.RunFor(1.4);
  EXPECT_EQ(d.revives, 0);
  d.driver.RunFor(0.2);
  EXPECT_EQ(d.revives, 1);
  EXPECT_EQ(GameDataUI::NowHp_Value, 0);
  EXPECT_FALSE(d.object->activeSelf());
}

TEST(DodgeTest, ATouchDodgesAndRestartsTheTimeExceptWhereTheSongHoldsIt) {
  {
    DodgePrompt d("1100");
    d.driver.RunFor(1);
    d.prompt->OnClickBtn();
    EXPECT_TRUE(d.hero->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("dodge"));
    EXPECT_TRUE(d.ot->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("attack"));
    EXPECT_EQ(Rival_Anmition::Other_AnmiType, 8);
    // Two seconds have now passed, beyond the usual limit, but only one since the touch, so the
    // prompt is still waiting.
    d.driver.RunFor(1);
    EXPECT_EQ(d.revives, 0) << "the touch restarted the time";
    EXPECT_TRUE(d.object->activeSelf());
  }
  {
    // For this song the touch speeds up the prompt's animation and leaves the time running. At 1.6
    // s in total the prompt goes, but having been touched it costs the player nothing.
    DodgePrompt d("1193");
    d.driver.RunFor(1);
    d.prompt->OnClickBtn();
    EXPECT_FLOAT_EQ(d.object->GetComponent<engine::Animator>()->speed, 2);
    d.driver.RunFor(0.6);
    EXPECT_EQ(d.revives, 0);
    EXPECT_FALSE(d.object->activeSelf()) << "the touched prompt goes at its time";
  }
}

TEST(DodgeTest, AWarningPromptBecomesTouchableAfterTwoSeconds) {
  DodgePrompt d("1100");
  BigBox::ISMOVE = false;  // the field stands: no failure, the time still runs
  // Marks the prompt as a warning, whose touch goes through warning() instead of OnClickBtn.
  d.prompt->iswarning = true;
  d.driver.RunFor(1.9);
  // At 1.9 s the touch is ignored without harm: the same call at 2.1 s posts the event once and
  // puts the prompt away.
  d.prompt->warning();
  EXPECT_EQ(d.warnings, 0);
  d.driver.RunFor(0.2);
  d.prompt->warning();
  EXPECT_EQ(d.warnings, 1);
  EXPECT_FALSE(d.object->activeSelf());
}

}  // namespace
}  // namespace game::test
