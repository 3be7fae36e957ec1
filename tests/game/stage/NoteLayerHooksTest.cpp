// The stage's answers to note play: the lane mask shows the picture of the opponent's lane.
#include <gtest/gtest.h>

#include <utility>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/RunState.h"
#include "game/core/StageHooks.h"
#include "game/stage/BgMaskArray.h"
#include "game/stage/RivalFSM.h"
#include "game/stage/RivalFSM1.h"

namespace game::test {
namespace {

// Exercises the stage's hooks the way note play calls them, with hand-built objects in place of a
// loaded stage. Each test first checks that the hook is set and calls it with nothing prepared,
// then publishes an object through RunState and calls it again. The effect is read straight from
// the components, with no frame stepped in between, so a hook has to do its work during the call
// itself.
TEST(NoteLayerHooks, TheLaneMaskShowsThePictureOfTheLanePlayed) {
  ASSERT_TRUE(StageHooks::ShowLaneMask) << "the stage module installs it";
  StageHooks::ShowLaneMask(1);  // no mask on the stage: nothing to do

  // The position in "bgmask" is the lane number: 0 left, 1 down, 2 up, 3 right.
  const auto prefab = engine::Prefab::Parse(
      R"({"name": "bgmask", "components": [{"type": "SpriteRenderer"}, {"type": "BgMaskArray", "bgmask": [
          "Game/Lanes/Note_Left/base", "Game/Lanes/Note_Down/base", "Game/Lanes/Note_Up/base",
          "Game/Lanes/Note_Right/base"]}]})",
      "bgmask");
  ASSERT_TRUE(prefab);
  engine::GameObject* mask = prefab->Instantiate();
  ASSERT_TRUE(mask);
  RunState::bgaskObj = mask;
  const auto* pictures = mask->GetComponent<BgMaskArray>();
  const auto* renderer = mask->GetComponent<engine::SpriteRenderer>();
  // Lane 3 comes last on purpose, because the check after the loop relies on its picture still
  // being shown.
  for (const int lane : {2, 0, 3}) {
    StageHooks::ShowLaneMask(lane);
    EXPECT_EQ(renderer->sprite, pictures->PictureOf(lane)) << lane;
  }
  // Four pictures cover lanes 0 to 3, so 4 is the first number past the end.
  StageHooks::ShowLaneMask(4);
  EXPECT_EQ(renderer->sprite, pictures->PictureOf(3)) << "a lane without a picture keeps the one shown";
}

TEST(NoteLayerHooks, AnOpponentIsSetToItsIdleStateByName) {
  ASSERT_TRUE(StageHooks::IdleOpponent) << "the stage module installs it";
  StageHooks::IdleOpponent(false);  // no stage yet: nothing to do
  // The default state is Other_Left rather than idle, so finding Other_Idle later can only be the
  // hook's doing.
  const auto controller = engine::AnimatorController::Parse(
      R"({"layers": [{"name": "Base", "default": "Other_Left", "states": [
          {"name": "Other_Idle", "loop": true, "length": 0.5}, {"name": "Other_Left", "length": 0.5}]}]})",
      "twin_sprite");
  ASSERT_TRUE(controller) << controller.error().Message();
  engine::GameObject* stage = engine::GameObject::Create("scene40_rival");
  engine::Animator* animators[2] = {};
  for (int i = 0; i < 2; ++i) {
    engine::GameObject* opponent = engine::GameObject::Create(i == 0 ? "ot" : "ot1", stage->transform());
    animators[i] = opponent->AddComponent<engine::Animator>();
    animators[i]->SetController(controller.value());
  }
  RunState::CurModeScene = stage;
  // True picks "ot1" and false picks "ot". Calling with true first shows that the other opponent
  // is left untouched.
  StageHooks::IdleOpponent(true);
  EXPECT_TRUE(animators[1]->GetCurrentAnimatorStateInfo(0).IsName("Other_Idle"));
  EXPECT_TRUE(animators[0]->GetCurrentAnimatorStateInfo(0).IsName("Other_Left")) << "the first opponent sings on";
  StageHooks::IdleOpponent(false);
  EXPECT_TRUE(animators[0]->GetCurrentAnimatorStateInfo(0).IsName("Other_Idle"));
}

TEST(NoteLayerHooks, TheOpponentsMachinesRunAsNotePlayChooses) {
  ASSERT_TRUE(StageHooks::SetOpponentMachines) << "the stage module installs it";
  StageHooks::SetOpponentMachines(true, false);  // no stage yet: nothing to do
  engine::GameObject* stage = engine::GameObject::Create("scene40_rival");
  auto* first = engine::GameObject::Create("ot", stage->transform())->AddComponent<RivalFSM>();
  auto* second = engine::GameObject::Create("ot1", stage->transform())->AddComponent<RivalFSM1>();
  RunState::CurModeScene = stage;
  // The first two pairs are opposites, so swapped arguments or one flag driving both machines
  // would fail.
  for (const auto& [a, b] : {std::pair{false, true}, std::pair{true, false}, std::pair{true, true}}) {
    StageHooks::SetOpponentMachines(a, b);
    EXPECT_EQ(first->enabled(), a);
    EXPECT_EQ(second->enabled(), b);
  }
  engine::Object::Destroy(stage->transform()->Find("ot1")->gameObject());
  StageHooks::SetOpponentMachines(false, false);  // a stage with one opponent
  // The last pair left this machine enabled, so being off now shows that the call still reached
  // it.
  EXPECT_FALSE(first->enabled());
}

}  // namespace
}  // namespace game::test
