/*
 * Runs the opponent from one shared request number that note play, the LoginNote event and the
 * intro state write. Enabling resets the request to idle and rebuilds the registries, Start makes
 * the states, and Update lets the current one act on the request. The intro state finishes itself
 * by writing the idle request, while the show state ignores requests once entered.
 */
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
#include "game/stage/RivalState.h"

namespace game {

namespace {

using enum RivalStateType;

constexpr float kIntroDoneAt = 0.95f;  // normalized time of the intro pose after which it returns to idle

std::int32_t IdleHash() {
  static const std::int32_t hash = engine::AnimatorStringToHash(RivalFSM::kIdleState);
  return hash;
}

/// The opponent reads Rival_Anmition::Other_AnmiType and plays on the layer Is_Alt chooses.
struct FirstRival {
  using Machine = RivalFSM;
  using Key = RivalStateType;
  // Returned by reference to the shared request, so the states see each new value without being
  // told.
  static int& Request() { return Rival_Anmition::Other_AnmiType; }
  static constexpr bool kAltLayer = true;
};

/// The intro pose: once it is nearly through, it asks for idle itself.
class Rival_Note_Start final : public RivalPose<FirstRival> {
 public:
  explicit Rival_Note_Start(RivalFSM& m) : RivalPose(m, "Other_Start") {}
  void OnStay() override {
    if (const engine::Animator* animator = parameter.animator.Get()) {
      Info = animator->GetCurrentAnimatorStateInfo(0);
      // At 0.96 the request becomes 4, while at exactly 0.95 the intro still plays.
      if (Info.normalizedTime > kIntroDoneAt) Rival_Anmition::Other_AnmiType = 4;
    }
    // Runs after the write above, so a finished intro goes to idle in the same frame, except on
    // the pose-holding stage, where request 4 is ignored. A lane request can also end the intro
    // early.
    PlayAnim(manager);
  }

  engine::AnimatorStateInfo Info;
};

/// The show pose, kept for the rest of the song.
using Rival_Note_Show = RivalHeldPose<FirstRival>;

}  // namespace

// The states hold a reference to the machine they were made for, so they are not copied: shared
// ones would drive the original. The copy has no current state until its own Start.
RivalFSM::RivalFSM(const RivalFSM& other)
    : engine::Component(other),
      BarAlignedIdle(),
      OtherEnemys(other.OtherEnemys),
      Matecontro(other.Matecontro),
      BgGround(other.BgGround),
      OtherEnemysController(other.OtherEnemysController),
      OtherMateController(other.OtherMateController),
      OtherEnemysBgGround(other.OtherEnemysBgGround) {}

void RivalFSM::Awake() {
  EventManager<GameSceneEvent>::AddListener(GameSceneEvent::LoginNote, engine::Weak<engine::Component>(this),
                                            [](engine::Component*) {
                                              // The stage is compared when the event arrives, not
                                              // when the listener is added.
                                              if (StageAssets::NowPrefab() == kIntroStage)
                                                Rival_Anmition::Other_AnmiType = 5;
                                            });
}

void RivalFSM::OnEnable() {
  // The request outlives any one machine, so a value left from earlier play would otherwise choose
  // the first pose.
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
  RegisterRivalLanes<FirstRival>(*this, RivalStates, kIdleState);
  RivalStates.Register(Ohter_Start, std::make_unique<Rival_Note_Start>(*this));
  RivalStates.Register(Other_Show, std::make_unique<Rival_Note_Show>(*this, "showoff"));
  // Entering idle plays its pose at once, so the animator and the states must both be in place
  // before this call.
  TransitionState(idle_Dance);
  if (const engine::Animator* animator = parameter.animator.Get()) CaptureClip(*animator);
}

void RivalFSM::Update() {
  engine::Animator* animator = parameter.animator.Get();
  // Requests written while there is no controller are not queued: when one returns, only the
  // latest value counts.
  if (animator == nullptr || !animator->hasController() || currentState == nullptr) return;
  currentState->OnStay();
  const SongTraits traits = SongRules::OfId(RunState::curSong->SongID);
  // The second trait overrides the first: a song with both leaves the opponent's idle loop alone.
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
