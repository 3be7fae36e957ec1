#include "game/stage/SightObjFSM.h"

#include <memory>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteCache.h"
#include "game/content/SaveData.h"
#include "game/play/AnimationRequests.h"

namespace game {

namespace {

using enum SightStateType;

/// The base of the sight's states: the request holder with the sight rule.
class SightObj_AnmitionState : public Isstate, public SightObj_Anmition {
 public:
  SightObj_AnmitionState(SightObjFSM& machine, std::string_view pose)
      : manager(machine), parameter(machine.parameter), pose_(pose) {}
  void OnEnter() override {
    if (engine::Animator* animator = parameter.animator.Get()) animator->Play(pose_);
  }
  void OnExit() override {}
  void OnStay() override { PlayAnim(manager); }

 protected:
  static void PlayAnim(SightObjFSM& machine) {
    switch (Sight_AnmiType) {
      case 0: machine.TransitionState(Default); break;
      case 1: machine.TransitionState(Short); break;
      case 2: machine.TransitionState(Long); break;
      default: break;
    }
  }

  SightObjFSM& manager;
  Parameter& parameter;

 private:
  std::string_view pose_;
};

struct SightObj_default final : SightObj_AnmitionState {
  explicit SightObj_default(SightObjFSM& m) : SightObj_AnmitionState(m, "default") {}
};
struct SightObj_long final : SightObj_AnmitionState {
  explicit SightObj_long(SightObjFSM& m) : SightObj_AnmitionState(m, "long") {}
};
/// The short shot asks to rest once it is nearly through.
class SightObj_short final : public SightObj_AnmitionState {
 public:
  explicit SightObj_short(SightObjFSM& m) : SightObj_AnmitionState(m, "short") {}
  void OnStay() override {
    if (const engine::Animator* animator = parameter.animator.Get()) {
      Info = animator->GetCurrentAnimatorStateInfo(0);
      if (Info.normalizedTime > SightObjFSM::kShortDoneAt) Sight_AnmiType = 0;
    }
    PlayAnim(manager);
  }

  engine::AnimatorStateInfo Info;
};

}  // namespace

std::string SightObjFSM::SkinShotPath(int skinShotId) {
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

void SightObjFSM::TransitionState(SightStateType type) {
  Isstate* next = SightStates.Find(type);
  if (next == nullptr) return;
  if (currentState != nullptr) currentState->OnExit();
  currentState = next;
  currentState->OnEnter();
}

void SightObjFSM::Awake() { Skinshot = gameObject()->GetComponent<engine::Image>(); }

void SightObjFSM::OnEnable() {
  SightObj_Anmition::Sight_AnmiType = 0;
  ShowSkinShot(Skinshot.Get());
}

void SightObjFSM::Start() {
  parameter.animator = gameObject()->GetComponent<engine::Animator>();
  if (!parameter.animator) engine::Log::Warning(gameObject()->name() + ": the sight machine has no animator beside it");
  SightStates.Register(Default, std::make_unique<SightObj_default>(*this));
  SightStates.Register(Short, std::make_unique<SightObj_short>(*this));
  SightStates.Register(Long, std::make_unique<SightObj_long>(*this));
  TransitionState(Default);
}

void SightObjFSM::Update() {
  if (currentState != nullptr) currentState->OnStay();
}

}  // namespace game
