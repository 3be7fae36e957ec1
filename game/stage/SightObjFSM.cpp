/*
 * Runs the sight object's state machine and shows the saved skin's picture on the image beside it.
 * Awake finds that image, and each enable resets the request to 0 and loads the picture again, so
 * a changed skin shows at the next enable.
 */
#include "game/stage/SightObjFSM.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteCache.h"
#include "game/content/SaveData.h"
#include "game/play/AnimationRequests.h"

namespace game {

int& SightObjFSM::Request() { return SightObj_Anmition::Sight_AnmiType; }

std::string SightObjFSM::SkinShotPath(int skinShotId) {
  // Ids count from 0 but picture names from 1, so id 0 gives a path ending in sight_1.
  return "UIPanel/SkinPanel/skin/shot/game_ui_bg_sight_" + std::to_string(skinShotId + 1);
}

void SightObjFSM::ShowSkinShot(engine::Image* image) {
  if (image == nullptr) return;
  const std::string path = SkinShotPath(SaveData::Instance().skinShotId);
  if (std::shared_ptr<engine::Sprite> sprite = engine::SpriteCache::GetSprite(path)) {
    image->sprite = std::move(sprite);
  } else {
    engine::Log::Warning("No sight picture " + path + ": the sight keeps its picture");
  }
}

void SightObjFSM::Awake() { Skinshot = gameObject()->GetComponent<engine::Image>(); }

void SightObjFSM::OnEnable() {
  SightObj_Anmition::Sight_AnmiType = 0;
  ShowSkinShot(Skinshot.Get());
}

void SightObjFSM::Start() { StartSight(*this, SightStates); }

void SightObjFSM::Update() {
  if (currentState != nullptr) currentState->OnStay();
}

}  // namespace game
