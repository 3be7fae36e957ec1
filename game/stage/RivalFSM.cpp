#include "game/stage/RivalFSM.h"

#include <memory>

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Weak.h"
#include "game/content/SongRules.h"
#include "game/core/EventManager.h"
#include "game/core/RunState.h"
#include "game/play/AnimationRequests.h"
#include "game/play/NoteObj.h"

namespace game {

namespace {

using enum RivalStateType;

constexpr float kIntroDoneAt = 0.95f;  // normalized time of the intro pose after which it returns to idle

std::int32_t IdleHash() {
  static const std::int32_t hash = engine::AnimatorStringToHash(RivalFSM::kIdleState);
  return hash;
}

/// The base of the opponent's states: the request holder with the opponent rule, and the animator
/// layer the state plays its pose on (updated only while the state is current).
class Rival_AnmitionState : public Isstate, public Rival_Anmition {
 public:
  explicit Rival_AnmitionState(RivalFSM& machine) : manager(machine), parameter(machine.parameter) {}
  void OnExit() override {}
  void OnStay() override { PlayAnim(manager); }

  int Layer = 0;

 protected:
  /// The alternative layer weighed in or out by Is_Alt, then the requested pose.
  void PlayAnim(RivalFSM& machine) {
    engine::Animator* animator = parameter.animator.Get();
    if (animator == nullptr) return;
    Layer = NoteObj::Is_Alt ? 1 : 0;
    animator->SetLayerWeight(Layer, 1);
    if (Layer == 0 && animator->layerCount() > 1) animator->SetLayerWeight(1, 0);
    switch (Other_AnmiType) {
      case 0: machine.TransitionState(Note_Left); break;
      case 1: machine.TransitionState(Note_Down); break;
      case 2: machine.TransitionState(Note_Up); break;
      case 3: machine.TransitionState(Note_Right); break;
      case 4:
        if (!machine.onPoseHoldingStage()) machine.TransitionState(idle_Dance);
        break;
      case 5: machine.TransitionState(Ohter_Start); break;
      case 6: machine.TransitionState(Other_Show); break;
      default: break;
    }
  }
  void Play(std::string_view pose) {
    if (engine::Animator* animator = parameter.animator.Get()) animator->Play(pose, Layer);
  }

  RivalFSM& manager;
  Parameter& parameter;
};

/// Plays its pose on entry.
class RivalPose : public Rival_AnmitionState {
 public:
  RivalPose(RivalFSM& machine, std::string_view pose) : Rival_AnmitionState(machine), pose_(pose) {}
  void OnEnter() override { Play(pose_); }

 private:
  std::string_view pose_;
};

/// The idle pose, played when the controller has it (asked on every entry).
class Rival_Note_idle_Dance final : public Rival_AnmitionState {
 public:
  explicit Rival_Note_idle_Dance(RivalFSM& machine) : Rival_AnmitionState(machine), stateid(IdleHash()) {}
  void OnEnter() override {
    const engine::Animator* animator = parameter.animator.Get();
    hasAction = animator != nullptr && animator->HasState(0, stateid);
    if (hasAction) Play(RivalFSM::kIdleState);
  }

  std::int32_t stateid;
  bool hasAction = false;
};

struct Rival_Note_Up_State final : RivalPose {
  explicit Rival_Note_Up_State(RivalFSM& m) : RivalPose(m, "Other_Up") {}
};
struct Rival_Note_Down_State final : RivalPose {
  explicit Rival_Note_Down_State(RivalFSM& m) : RivalPose(m, "Other_Down") {}
};
struct Rival_Note_Left_State final : RivalPose {
  explicit Rival_Note_Left_State(RivalFSM& m) : RivalPose(m, "Other_Left") {}
};
struct Rival_Note_Right_State final : RivalPose {
  explicit Rival_Note_Right_State(RivalFSM& m) : RivalPose(m, "Other_Right") {}
};

/// The intro pose: once it is nearly through, it asks for idle itself.
class Rival_Note_Start final : public RivalPose {
 public:
  explicit Rival_Note_Start(RivalFSM& m) : RivalPose(m, "Other_Start") {}
  void OnStay() override {
    if (const engine::Animator* animator = parameter.animator.Get()) {
      Info = animator->GetCurrentAnimatorStateInfo(0);
      if (Info.normalizedTime > kIntroDoneAt) Other_AnmiType = 4;
    }
    PlayAnim(manager);
  }

  engine::AnimatorStateInfo Info;
};

/// The show pose, kept for the rest of the song.
class Rival_Note_Show final : public RivalPose {
 public:
  explicit Rival_Note_Show(RivalFSM& m) : RivalPose(m, "showoff") {}
  void OnStay() override {}
};

}  // namespace

RivalFSM::RivalFSM(const RivalFSM& other)
    : engine::Component(other),
      BarAlignedIdle(),
      OtherEnemys(other.OtherEnemys),
      Matecontro(other.Matecontro),
      BgGround(other.BgGround),
      OtherEnemysController(other.OtherEnemysController),
      OtherMateController(other.OtherMateController),
      OtherEnemysBgGround(other.OtherEnemysBgGround) {}

void RivalFSM::TransitionState(RivalStateType type) {
  Isstate* next = RivalStates.Find(type);
  if (next == nullptr) return;
  if (currentState != nullptr) currentState->OnExit();
  currentState = next;
  currentState->OnEnter();
}

void RivalFSM::Awake() {
  EventManager<GameSceneEvent>::AddListener(GameSceneEvent::LoginNote, engine::Weak<engine::Component>(this),
                                            [](engine::Component*) {
                                              if (StageAssets::NowPrefab() == kIntroStage)
                                                Rival_Anmition::Other_AnmiType = 5;
                                            });
}

void RivalFSM::OnEnable() {
  Rival_Anmition::Other_AnmiType = 4;
  if (!OtherEnemys.empty())
    StageAssets::Register(OtherEnemys, StageAssets::StageSuffixOfCurrentSong(), OtherEnemysController);
  if (!Matecontro.empty()) StageAssets::Register(Matecontro, StageAssets::kShortSuffix, OtherMateController, true);
  if (!BgGround.empty()) StageAssets::Register(BgGround, OtherEnemysBgGround);
  onPoseHoldingStage_ = StageAssets::NowPrefab() == kPoseHoldingStage;
}

void RivalFSM::Start() {
  parameter.animator = gameObject()->GetComponent<engine::Animator>();
  if (!parameter.animator) engine::Log::Warning(gameObject()->name() + ": the opponent machine has no animator beside it");
  RivalStates.Register(idle_Dance, std::make_unique<Rival_Note_idle_Dance>(*this));
  RivalStates.Register(Note_Up, std::make_unique<Rival_Note_Up_State>(*this));
  RivalStates.Register(Note_Down, std::make_unique<Rival_Note_Down_State>(*this));
  RivalStates.Register(Note_Left, std::make_unique<Rival_Note_Left_State>(*this));
  RivalStates.Register(Note_Right, std::make_unique<Rival_Note_Right_State>(*this));
  RivalStates.Register(Ohter_Start, std::make_unique<Rival_Note_Start>(*this));
  RivalStates.Register(Other_Show, std::make_unique<Rival_Note_Show>(*this));
  TransitionState(idle_Dance);
  if (const engine::Animator* animator = parameter.animator.Get()) CaptureClip(*animator);
}

void RivalFSM::Update() {
  engine::Animator* animator = parameter.animator.Get();
  if (animator == nullptr || !animator->hasController() || currentState == nullptr) return;
  currentState->OnStay();
  const SongTraits traits = SongRules::OfId(RunState::curSong->SongID);
  if (traits.Has(SongTrait::IdleLoopsOnBars) && !traits.Has(SongTrait::OpponentIdleUnaligned))
    AlignIdleToRun(*animator, IdleHash());
}

engine::Component* RivalFSM::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* machine = object.AddComponent<RivalFSM>();
  if (machine == nullptr) return nullptr;
  StageAssets::ReadControllers(fields, "OtherEnemys", machine->OtherEnemys);
  StageAssets::ReadControllers(fields, "Matecontro", machine->Matecontro);
  fields.ReadSprites("BgGround", machine->BgGround);
  return machine;
}

}  // namespace game
