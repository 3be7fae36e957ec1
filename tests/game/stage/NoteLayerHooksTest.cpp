// The stage's answers to note play: the lane mask shows the picture of the opponent's lane.
#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/RunState.h"
#include "game/core/StageHooks.h"
#include "game/stage/BgMaskArray.h"

namespace game::test {
namespace {

TEST(NoteLayerHooks, TheLaneMaskShowsThePictureOfTheLanePlayed) {
  ASSERT_TRUE(StageHooks::ShowLaneMask) << "the stage module installs it";
  StageHooks::ShowLaneMask(1);  // no mask on the stage: nothing to do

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
  for (const int lane : {2, 0, 3}) {
    StageHooks::ShowLaneMask(lane);
    EXPECT_EQ(renderer->sprite, pictures->PictureOf(lane)) << lane;
  }
  StageHooks::ShowLaneMask(4);
  EXPECT_EQ(renderer->sprite, pictures->PictureOf(3)) << "a lane without a picture keeps the one shown";
}

}  // namespace
}  // namespace game::test
