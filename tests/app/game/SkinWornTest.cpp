// Skins bought in the shop are worn in the next run: a returning player buys a player, a partner,
// an arrow and a sight skin from the menu's skin shop, then plays a song, which dresses the stage's
// player and partner in them and draws the notes and the sights with them.
#include "engine/anim/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "game/core/RunState.h"
#include "game/play/NoteEntrance.h"
#include "game/play/NoteObj.h"
#include "tests/app/game/FlowSteps.h"

namespace game::test {
namespace {

std::string ControllerOf(const std::string& stageChild) {
  engine::GameObject* stage = RunState::CurModeScene.Get();
  engine::Transform* found = stage ? stage->transform()->Find(stageChild) : nullptr;
  const auto* animator = found ? found->gameObject()->GetComponent<engine::Animator>() : nullptr;
  return animator && animator->runtimeAnimatorController() ? animator->runtimeAnimatorController()->name() : "none";
}

std::string SpriteAt(const std::string& path) {
  engine::GameObject* object = engine::GameObject::Find(path);
  const auto* image = object ? object->GetComponent<engine::Image>() : nullptr;
  return image && image->sprite ? image->sprite->name : "none";
}

TEST_F(Flow, SkinsBoughtInTheShopAreWornInTheNextRun) {
  PrefillReturningPlayer(500 + 300 + 600 + 600);
  // The player and partner skins were downloaded before.
  fs::create_directories(DataDir() / "abBundle2");
  for (const char* bundle : {"herowarrior", "mateshade_assets"})
    fs::copy_file(fs::path(VANTU_BUNDLE_CACHE_DIR) / bundle, DataDir() / "abBundle2" / bundle);
  // Each purchase: its tab, then the coin button of its cell.
  std::string script = "+0 wait MainPanel\n+1000 tap MainPanel/bg/skinBtn\n+0 wait SkinPanel\n";
  const struct {
    int tab, cell;  // heroWarrior 500, mateShade_assets 300, arrows 5 and sight 6 600 each
  } purchases[] = {{0, 6}, {1, 4}, {2, 4}, {3, 5}};
  for (const auto& p : purchases)
    script += "+300 tap SkinPanel/bg/typeBtn/" + std::to_string(p.tab) +
              "\n+300 tap SkinPanel/bg/skinScroll/Viewport/Content/" + std::to_string(p.cell) + "/btn/coinBtn\n";
  script += "+300 key Escape\n+1000 tap " + SongEntry("1002", "info/btn/free") + "\n";
  Start(Options(script));
  ASSERT_TRUE(StepUntil());
  EXPECT_EQ(SavedInt("coin"), 0);
  EXPECT_EQ(SavedInt("skinId"), 6);
  EXPECT_EQ(SavedInt("skinMateId"), 4);
  EXPECT_EQ(SavedInt("skinArrowNoteId"), 4);
  EXPECT_EQ(SavedInt("skinShotId"), 5);

  // The player's notes wear the arrow skin (the opponent's keep the default arrows).
  const auto playerNote = []() -> const NoteObj* {
    for (const NoteObj* note : NoteEntrance::NoteList)
      if (note && note->Note_Who && !note->GoldNote && !note->ShadowNote) return note;
    return nullptr;
  };
  ASSERT_TRUE(StepTill([&] { return RunState::IsPlay && playerNote(); }, 6000)) << "no note of the player's came";
  EXPECT_EQ(ControllerOf("hero"), "heroWarrior_sprite");
  EXPECT_EQ(ControllerOf("mate"), "mateShade_assets_sprite");
  EXPECT_EQ(SpriteAt("Canvas/Sights/SightLeft"), "game_ui_bg_sight_6");
  EXPECT_EQ(SpriteAt("Canvas/Sights/SightRight"), "game_ui_bg_sight_6");
  const NoteEntrance* notes = NoteEntrance::Instance;
  ASSERT_NE(notes, nullptr);
  const NoteObj* note = playerNote();
  ASSERT_TRUE(note && note->HeadImg);
  const auto lane = static_cast<std::size_t>(note->Note_Type);
  ASSERT_LT(lane, notes->sprites5.size());
  EXPECT_EQ(note->HeadImg->sprite, notes->sprites5[lane]) << "arrow skin 4 draws the fifth set";
  EXPECT_EQ(ErrorsWith(""), 0);
}

}  // namespace
}  // namespace game::test
