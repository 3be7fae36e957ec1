/*
 * Checks how an Animator turns JSON states into sprites, scales and colours over time. The fixture
 * object carries a SpriteRenderer and an Animator; tests start states with Play, advance the clock
 * by hand with Step, then read the state info and the rendered values, so expected numbers follow
 * from frame count, rate and step length. The last test leaves stepping to Engine::Step, to check
 * the order against Update and LateUpdate and which animators take part. Warnings gather in
 * lines_, which several tests compare exactly, so an added log line can fail them.
 */
#include <functional>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "tests/engine/anim/AnimFixture.h"

using namespace engine;

namespace {

// Base layer: a looping idle of three frames at 10 fps (0.3 s), poses that exit to it, a pose that
// holds, an early exit, and a track state. The alternative layer has the same names.
constexpr const char* kCharacter = R"({"layers": [
  {"name": "Base", "default": "Idle", "states": [
    {"name": "Idle", "fps": 10, "loop": true, "frames": ["idle0", "idle1", "idle2"]},
    {"name": "Left", "fps": 10, "frames": ["left0", "left1"], "exit": "Idle"},
    {"name": "Hold", "fps": 10, "frames": ["hold0", "hold1"]},
    {"name": "Early", "fps": 10, "frames": ["e0", "e1", "e2", "e3"], "exit": "default", "exitTime": 0.5},
    {"name": "Grow", "length": 1, "tracks": [
      {"property": "scale", "keys": [[0, [1, 1, 1]], [1, [3, 3, 1]]]},
      {"path": "shade", "property": "alpha", "keys": [[0, 1], [1, 0]]}]}]},
  {"name": "Alt", "weight": 0, "states": [
    {"name": "Idle", "fps": 10, "loop": true, "frames": ["alt0", "alt1", "alt2"]},
    {"name": "Left", "fps": 10, "frames": ["altLeft"], "exit": "Idle"},
    {"name": "Grow", "length": 1, "tracks": [
      {"property": "scale", "keys": [[0, [1, 1, 1]], [1, [5, 5, 1]]]},
      {"path": "shade", "property": "alpha", "keys": [[0, 1], [1, 0.5]]}]}]}]})";

class AnimatorTest : public animtest::AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    object_ = GameObject::Create("hero");
    renderer_ = object_->AddComponent<SpriteRenderer>();
    animator_ = object_->AddComponent<Animator>();
    animator_->SetController(Controller(kCharacter));
  }

  // Gives "none" while no frame has been set, so a failed comparison reads clearly instead of
  // dereferencing null.
  std::string Shown() const { return renderer_->sprite ? renderer_->sprite->name : "none"; }

  GameObject* object_ = nullptr;
  SpriteRenderer* renderer_ = nullptr;
  Animator* animator_ = nullptr;
};

// The rows form one timeline: a row starts from the state, time and speed the row before left
// behind, so moving or inserting one shifts the expectations after it. Idle lasts 3 / 10 = 0.3 s,
// Left and Hold 0.2 s, Early 0.4 s.
TEST_F(AnimatorTest, StatesPlayLoopExitHoldAndContinueOverFrames) {
  struct Row {
    const char* what;
    // Runs before the row's step, so the expectations cover its effect plus the time that follows.
    std::function<void(Animator&)> act;
    float seconds;
    const char* state;
    const char* sprite;
    // Time in the state divided by its length. It is not wrapped, so a second loop or a held pose
    // reads above 1.
    float normalized;
  };
  const auto nothing = [](Animator&) {};
  // In the third row 0.05 + 0.1 + 0.2 = 0.35 s of a 0.3 s loop shows idle0 again, while normalized
  // time reads 1.17. Left then runs 0.25 s, 0.05 s past its end, and Idle starts with that
  // remainder. Jumping to 0.5 means 0.15 s, and 0.1 s more gives 0.25 s, idle2. Early leaves at
  // 0.5 x 0.4 = 0.2 s, so a 0.25 s step also leaves 0.05 s for Idle. At speed 2 a 0.075 s step
  // counts as 0.15 s of Left.
  const Row rows[] = {
      {"a fresh animator is in the default state", nothing, 0.05f, "Idle", "idle0", 0.05f / 0.3f},
      {"frames follow the rate", nothing, 0.1f, "Idle", "idle1", 0.15f / 0.3f},
      {"a loop wraps, normalized time keeps growing", nothing, 0.2f, "Idle", "idle0", 0.35f / 0.3f},
      {"play starts another state", [](Animator& a) { a.Play("Left"); }, 0.05f, "Left", "left0", 0.25f},
      {"", nothing, 0.1f, "Left", "left1", 0.75f},
      {"the exit goes on by the time left over", nothing, 0.1f, "Idle", "idle0", 0.05f / 0.3f},
      {"playing the state playing continues it", [](Animator& a) { a.Play("Idle"); }, 0.1f, "Idle", "idle1",
       0.15f / 0.3f},
      {"a normalized time restarts it", [](Animator& a) { a.Play("Idle", 0, 0.0f); }, 0.05f, "Idle", "idle0",
       0.05f / 0.3f},
      {"or jumps", [](Animator& a) { a.Play(AnimatorStringToHash("Idle"), 0, 0.5f); }, 0.1f, "Idle", "idle2",
       0.25f / 0.3f},
      {"a state without exit holds its last frame", [](Animator& a) { a.Play("Hold"); }, 0.5f, "Hold", "hold1", 2.5f},
      {"an exit time below 1 leaves early", [](Animator& a) { a.Play("Early"); }, 0.25f, "Idle", "idle0",
       0.05f / 0.3f},
      {"speed 0 holds the frame", [](Animator& a) { a.speed = 0; a.Play("Left", 0, 0.0f); }, 1.0f, "Left", "left0", 0},
      {"speed scales the step", [](Animator& a) { a.speed = 2; }, 0.075f, "Left", "left1", 0.75f},
      {"a state the layer lacks is ignored", [](Animator& a) { a.Play("Dance"); }, 0.0f, "Left", "left1", 0.75f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.act(*animator_);
    animator_->Step(row.seconds);
    const AnimatorStateInfo info = animator_->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.name, row.state);
    EXPECT_TRUE(info.IsName(row.state));
    EXPECT_EQ(Shown(), row.sprite);
    // Times are sums of float steps, hence the tolerance.
    EXPECT_NEAR(info.normalizedTime, row.normalized, 1e-4);
  }
  // Comparing the whole list also shows that the other rows logged nothing.
  EXPECT_EQ(lines_, (std::vector<std::string>{"Animator on hero (test_sprite) has no state Dance on layer 0"}));
  animator_->Play("Dance");
  EXPECT_EQ(lines_.size(), 1u);  // warned once
}

// No Step comes between Play and the read, so Play itself has to switch the state, with its time
// still at 0.
TEST_F(AnimatorTest, PlayIsReadAtOnceAndReportsTheState) {
  animator_->Play("Left");
  const AnimatorStateInfo info = animator_->GetCurrentAnimatorStateInfo(0);
  EXPECT_EQ(info.name, "Left");
  EXPECT_EQ(info.nameHash, AnimatorStringToHash("Left"));
  // Two frames at 10 fps: 2 / 10 = 0.2 s.
  EXPECT_FLOAT_EQ(info.length, 0.2f);
  EXPECT_FALSE(info.loop);
  EXPECT_EQ(info.normalizedTime, 0);
  EXPECT_TRUE(animator_->HasState(0, AnimatorStringToHash("Early")));
  // Early exists on the base layer alone, so layer 1 answers no. Layer 2 is past the end and
  // answers no as well.
  EXPECT_FALSE(animator_->HasState(1, AnimatorStringToHash("Early")));
  EXPECT_FALSE(animator_->HasState(2, AnimatorStringToHash("Idle")));
  EXPECT_EQ(animator_->layerCount(), 2);
  // An index beyond the layers yields an info with hash 0.
  EXPECT_EQ(animator_->GetCurrentAnimatorStateInfo(5).nameHash, 0);

  // Without a controller nothing plays and nothing is reported.
  animator_->SetController(nullptr);
  EXPECT_FALSE(animator_->hasController());
  // Left was a valid state a moment ago; with no controller the call is ignored and, unlike an
  // unknown state on a layer, logs no warning.
  animator_->Play("Left");
  animator_->Step(0.1f);
  EXPECT_EQ(animator_->layerCount(), 0);
  EXPECT_EQ(animator_->GetCurrentAnimatorStateInfo(0).name, "");
  EXPECT_TRUE(lines_.empty());
}

// Sprites cannot be mixed, so a weight works as a switch: at 0.25 the alternative layer already
// supplies the whole frame. The last row goes back to 0 to check that the base layer shows again
// after layer 1 had taken over.
TEST_F(AnimatorTest, TheHighestLayerWithWeightChoosesTheFrame) {
  struct Row {
    float weight;
    const char* sprite;
  };
  const Row rows[] = {{0, "left0"}, {1, "altLeft"}, {0.25f, "altLeft"}, {0, "left0"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.weight);
    animator_->SetLayerWeight(1, row.weight);
    // The explicit time 0 restarts Left on both layers. Without it a layer still in Left would go
    // on from where it was, and the rows would depend on each other.
    animator_->Play("Left", 0, 0.0f);
    animator_->Play("Left", 1, 0.0f);
    animator_->Step(0.05f);
    EXPECT_EQ(Shown(), row.sprite);
    EXPECT_FLOAT_EQ(animator_->GetLayerWeight(1), row.weight);
  }
  // Both exit to their idles; the weighted layer shows its own.
  animator_->SetLayerWeight(1, 1);
  // Base Left goes from 0.05 s to 0.25 s and passes into Idle at 0.05 s, which alone would show
  // idle0. The alternative Left has a single frame, 0.1 s, so it ends sooner and its idle is
  // already in the second frame.
  animator_->Step(0.2f);
  EXPECT_EQ(Shown(), "alt1");
  EXPECT_EQ(animator_->GetCurrentAnimatorStateInfo(1).name, "Idle");
  // The base layer is always at full weight.
  animator_->SetLayerWeight(0, 0.2f);
  EXPECT_EQ(animator_->GetLayerWeight(0), 1);
}

// Unlike sprites, track values mix: a layer pulls the result toward its own value by its weight.
// At weight 0.5 the scale is 2 + 0.5 x (3 - 2) = 2.5 and alpha is 0.5 + 0.5 x (0.75 - 0.5) =
// 0.625.
TEST_F(AnimatorTest, TracksBlendByLayerWeightOnTheObjectAndItsChildren) {
  GameObject* shade = GameObject::Create("shade");
  // The track path "shade" names a child of the animated object, so the parent is set before Grow
  // is stepped.
  shade->transform()->SetParent(object_->transform());
  auto* shadeRenderer = shade->AddComponent<SpriteRenderer>();
  // Gives the renderer a sprite before Grow plays, so the check after the loop can tell an
  // untouched sprite from an empty one.
  animator_->Step(0.05f);  // shows idle0

  struct Row {
    float weight;
    float scale;
    float alpha;
  };
  // Half way: base scale 2 and alpha 0.5, alternative scale 3 and alpha 0.75.
  const Row rows[] = {{0, 2, 0.5f}, {1, 3, 0.75f}, {0.5f, 2.5f, 0.625f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.weight);
    animator_->SetLayerWeight(1, row.weight);
    animator_->Play("Grow", 0, 0.0f);
    animator_->Play("Grow", 1, 0.0f);
    animator_->Step(0.5f);
    EXPECT_NEAR(object_->transform()->localScale.x, row.scale, 1e-5);
    // Both layers key z at 1 throughout, so blend weights that did not add up to 1 would show
    // here.
    EXPECT_NEAR(object_->transform()->localScale.z, 1, 1e-5);
    EXPECT_NEAR(shadeRenderer->color.a, row.alpha, 1e-5);
    // An alpha track writes alpha alone; red keeps its starting value.
    EXPECT_EQ(shadeRenderer->color.r, 1);
  }
  // A track-only state leaves the sprite as it was.
  EXPECT_EQ(Shown(), "idle0");

  // On a UI child, colour and alpha act on its graphic; keys hold after the last.
  GameObject* panel = GameObject::Create("panel");
  GameObject* label = GameObject::Create("label");
  label->transform()->SetParent(panel->transform());
  auto* image = label->AddComponent<Image>();
  auto* uiAnimator = panel->AddComponent<Animator>();
  uiAnimator->SetController(Controller(R"({"layers": [{"states": [{"name": "Flash", "length": 2,
      "tracks": [{"path": "label", "property": "color", "keys": [[0, [1, 1, 1]], [1, [1, 0, 0, 0.5]]]},
                 {"path": "label", "property": "position", "keys": [[0.5, [0, 2, 0]]]}]}]}]})"));
  uiAnimator->Step(0.5f);
  EXPECT_NEAR(image->color.g, 0.5f, 1e-5);
  // Half way between the keys alpha is the mean of 1 and 0.5: the first colour key has only three
  // numbers, and its missing alpha counts as 1.
  EXPECT_NEAR(image->color.a, 0.75f, 1e-5);
  EXPECT_EQ(label->transform()->localPosition, (Vec3{0, 2, 0}));
  // Now at 1.5 s, past the last colour key at 1 s but inside the 2 s state, so the value holds
  // because of the keys and not because the state ended.
  uiAnimator->Step(1.0f);
  EXPECT_EQ(image->color, (Color{1, 0, 0, 0.5f}));
  EXPECT_TRUE(lines_.empty());
}

TEST_F(AnimatorTest, FramesSetAUiImageWhenThereIsNoSpriteRenderer) {
  GameObject* icon = GameObject::Create("icon");
  auto* image = icon->AddComponent<Image>();
  auto* animator = icon->AddComponent<Animator>();
  animator->SetController(Controller(kCharacter));
  // 0.15 s at 10 fps falls in the second frame, idle1.
  animator->Step(0.15f);
  ASSERT_NE(image->sprite, nullptr);
  EXPECT_EQ(image->sprite->name, "idle1");
}

// The original is stepped before it is copied, so that it has already found its child. A copy that
// kept this target would fade the original's shade instead of its own.
TEST_F(AnimatorTest, ACopyDrivesTheChildrenOfItsOwnTree) {
  GameObject* shade = GameObject::Create("shade");
  shade->transform()->SetParent(object_->transform());
  auto* shadeRenderer = shade->AddComponent<SpriteRenderer>();
  animator_->Play("Grow", 0, 0.0f);
  animator_->Step(0.5f);  // finds the original's child
  EXPECT_NEAR(shadeRenderer->color.a, 0.5f, 1e-5);

  GameObject* copy = Instantiate(object_);
  auto* copyAnimator = copy->GetComponent<Animator>();
  ASSERT_NE(copyAnimator, nullptr);
  EXPECT_EQ(copyAnimator->GetCurrentAnimatorStateInfo(0).name, "Grow");
  // The copy takes over state and time: Grow at 0.5 s plus 0.25 s makes alpha 1 - 0.75 = 0.25.
  copyAnimator->Step(0.25f);
  Transform* copyShade = copy->transform()->Find("shade");
  ASSERT_NE(copyShade, nullptr);
  const auto* copyRenderer = copyShade->gameObject()->GetComponent<SpriteRenderer>();
  ASSERT_NE(copyRenderer, nullptr);
  EXPECT_NEAR(copyRenderer->color.a, 0.25f, 1e-5);
  // The original was not stepped again, so a change here would mean the copy wrote to the wrong
  // tree.
  EXPECT_NEAR(shadeRenderer->color.a, 0.5f, 1e-5);
}

// Plays a pose in Update and reads the sprite in LateUpdate: the animators step in between.
class Poser : public Component {
 public:
  // Must be set before the first engine step, as Update uses it without a check.
  Animator* animator = nullptr;
  std::string seenInLateUpdate;

 protected:
  // Runs on every update without a normalized time, so Left continues once it is playing. With a
  // time of 0 the pose would restart each frame.
  void Update() override { animator->Play("Left"); }
  void LateUpdate() override {
    const auto* renderer = gameObject()->GetComponent<SpriteRenderer>();
    seenInLateUpdate = renderer && renderer->sprite ? renderer->sprite->name : "none";
  }
};

TEST_F(AnimatorTest, TheEngineStepsEnabledAnimatorsOnScaledTimeBeforeLateUpdate) {
  GameObject* still = GameObject::Create("still");
  still->AddComponent<SpriteRenderer>();
  auto* off = still->AddComponent<Animator>();
  // A shared controller shares the states but not the clock: this animator stays at 0 while the
  // hero's advances.
  off->SetController(animator_->runtimeAnimatorController());
  off->SetEnabled(false);
  // The copy is enabled and its object then deactivated, which separates the two reasons for being
  // left out: a disabled component in off, an inactive object in hidden.
  GameObject* hidden = Instantiate(still);
  hidden->GetComponent<Animator>()->SetEnabled(true);
  hidden->SetActive(false);
  auto* poser = object_->AddComponent<Poser>();
  ASSERT_NE(poser, nullptr);
  poser->animator = animator_;

  Engine::Step();  // frames of 1/60 s
  // The hero had no sprite before this step, so left0 shows that the animator ran after Play in
  // Update and before LateUpdate of the same frame.
  EXPECT_EQ(poser->seenInLateUpdate, "left0");
  for (int i = 0; i < 5; ++i) Engine::Step();
  // Six frames so far: 6 / 60 = 0.1 s of Left's 0.2 s, so 0.5.
  EXPECT_NEAR(animator_->GetCurrentAnimatorStateInfo(0).normalizedTime, 6 / 60.0f / 0.2f, 1e-4);
  EXPECT_EQ(off->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
  EXPECT_EQ(hidden->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);

  Time::SetTimeScale(0);  // the pause panel
  for (int i = 0; i < 5; ++i) Engine::Step();
  EXPECT_NEAR(animator_->GetCurrentAnimatorStateInfo(0).normalizedTime, 6 / 60.0f / 0.2f, 1e-4);

  // Enabling joins the step; destroying leaves it.
  Time::SetTimeScale(1);
  off->SetEnabled(true);
  Engine::Step();
  // One frame counts, 1 / 60 s of the 0.3 s idle: the time spent disabled is not made up.
  EXPECT_NEAR(off->GetCurrentAnimatorStateInfo(0).normalizedTime, 1 / 60.0f / 0.3f, 1e-4);
  Object::Destroy(object_);
  Engine::Step();
  Engine::Step();
  // Two more frames make three, so removing the hero's animator neither skips nor doubles a step
  // for the one that remains.
  EXPECT_NEAR(off->GetCurrentAnimatorStateInfo(0).normalizedTime, 3 / 60.0f / 0.3f, 1e-4);
}

}  // namespace
