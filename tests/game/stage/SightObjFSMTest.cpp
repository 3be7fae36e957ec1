// The sight machines on the sight controller of the resources: a short shot that returns to rest
// by itself, a long shot held until released, each sight on its own request, the picture of the
// chosen shot skin, and an animation that never replaces that picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/render/SpriteCache.h"
#include "engine/ui/Image.h"
#include "game/content/SaveData.h"
#include "game/play/AnimationRequests.h"
#include "game/stage/SightObjFSM.h"
#include "game/stage/SightObjFSM1.h"

namespace game {
namespace {

// Runs both sight machines on a real animator and image, using the controller loaded from this
// path. A test writes a request into the static that belongs to one sight, advances the headless
// driver, and reads back the playing state, the scale and the picture. The machines write to those
// statics too: a finished short shot and a fresh enable both put the request back to 0. The chosen
// skin lives in the shared save data and has to be set before a sight is created, because the
// picture is expected at once, without a step.
constexpr const char* kSightController = "Anim/Sight";

// Stops the run on null so that the helpers can chain calls. The ASSERT macros return without a
// value and so can't be used in functions that return one.
template <class T>
T* Must(T* pointer) {
  if (pointer == nullptr) std::abort();
  return pointer;
}

// The machine is added last because it puts its picture on the image as soon as it is added.
template <class Machine>
Machine* Sight(const char* name) {
  engine::GameObject* object = Must(engine::GameObject::Create(name));
  object->AddComponent<engine::Image>();
  Must(object->AddComponent<engine::Animator>())->SetController(engine::AnimatorController::Load(kSightController));
  return Must(object->AddComponent<Machine>());
}

template <class Machine>
std::string Playing(const Machine* sight) {
  return std::string(Must(sight->gameObject()->template GetComponent<engine::Animator>())->GetCurrentAnimatorStateInfo(0).name);
}

// Hands back the pointer itself, so comparing two results asks whether it is the same sprite
// object, not a similar one.
template <class Machine>
std::shared_ptr<engine::Sprite> Picture(const Machine* sight) {
  return Must(sight->Skinshot.Get())->sprite;
}

float Scale(const engine::Component* sight) { return Must(sight->transform())->localScale.x; }

TEST(Sights, AShortShotReturnsToRestByItselfAndALongShotIsHeldUntilReleased) {
  engine::HeadlessDriver driver;
  ASSERT_NE(engine::AnimatorController::Load(kSightController), nullptr);
  SightObjFSM* left = Sight<SightObjFSM>("SightLeft");
  SightObjFSM1* right = Sight<SightObjFSM1>("SightRight");
  driver.Step();
  EXPECT_EQ(Playing(left), "default");
  const std::shared_ptr<engine::Sprite> picture = Picture(left);
  ASSERT_NE(picture, nullptr);

  SightObj_Anmition::Sight_AnmiType = 1;
  driver.Step();
  EXPECT_EQ(Playing(left), "short");
  EXPECT_EQ(Playing(right), "default") << "the other sight has its own request";
  // 0.07 s lands inside the swell of the short shot. The further 0.25 s is enough for it to end
  // and for the machine to clear its own request.
  driver.RunFor(0.07);
  EXPECT_GT(Scale(left), 1.1f);
  EXPECT_EQ(Picture(left), picture) << "the shot animates the picture, never replaces it";
  driver.RunFor(0.25);
  EXPECT_EQ(SightObj_Anmition::Sight_AnmiType, 0);
  EXPECT_TRUE(left->currentState == left->SightStates.Find(SightStateType::Default));
  EXPECT_FLOAT_EQ(Scale(left), 1);

  SightObj_Anmition1::Sight_AnmiType1 = 2;
  // A full second is far longer than a short shot lasts, so a sight still enlarged is being held
  // by the request.
  driver.RunFor(1.0);
  EXPECT_EQ(Playing(right), "long");
  EXPECT_GT(Scale(right), 1.1f);
  SightObj_Anmition1::Sight_AnmiType1 = 0;
  driver.Step();
  driver.Step();
  EXPECT_EQ(Playing(right), "default");
  EXPECT_FLOAT_EQ(Scale(right), 1);
}

TEST(Sights, ShowThePictureOfTheChosenShotSkinNumberedFromOne) {
  engine::HeadlessDriver driver;
  EXPECT_EQ(SightObjFSM::SkinShotPath(0), "UIPanel/SkinPanel/skin/shot/game_ui_bg_sight_1");
  SaveData::Instance().skinShotId = 3;
  SightObjFSM* left = Sight<SightObjFSM>("SightLeft");
  SightObjFSM1* right = Sight<SightObjFSM1>("SightRight");
  ASSERT_NE(Picture(left), nullptr);
  // The number in the path is the id plus one, so id 3 shows picture 4.
  EXPECT_EQ(Picture(left), engine::SpriteCache::GetSprite("UIPanel/SkinPanel/skin/shot/game_ui_bg_sight_4"));
  EXPECT_EQ(Picture(right), Picture(left));
  // A shot skin without a picture leaves the sight as it was.
  SaveData::Instance().skinShotId = 40;
  // By the same rule id 40 asks for picture 41. The left sight is not switched here, so it still
  // holds picture 4 for comparison.
  right->SetEnabled(false);
  right->SetEnabled(true);
  EXPECT_EQ(Picture(right), Picture(left));
  // Enabling asks the sight to rest.
  SightObj_Anmition::Sight_AnmiType = 2;
  left->SetEnabled(false);
  left->SetEnabled(true);
  EXPECT_EQ(SightObj_Anmition::Sight_AnmiType, 0);
}

}  // namespace
}  // namespace game
