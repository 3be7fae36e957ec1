// The character and sight machines of a stage through whole frames: a player, a second player,
// two opponents (two layers) and the two sights, on a song whose idles keep to the bars, with note
// play's requests changing as in a busy chart (a lane note every 10 frames, held for 6, misses,
// the opponent's lanes and alternative poses, short and long shots). Counts heap allocations and
// times each round by hand: the first 60 frames are the cold round; the warm rounds after them
// should allocate nothing.
//   bench_stage_machines [benchmark flags] [frames per warm round, default 6000]
#include <benchmark/benchmark.h>

#include "bench/support/FrameRounds.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/ui/Image.h"
#include "game/core/EventManager.h"
#include "game/core/RunState.h"
#include "game/play/AnimationRequests.h"
#include "game/play/ButtonEffect.h"
#include "game/play/NoteObj.h"
#include "game/stage/PlayerFSM.h"
#include "game/stage/PlayerFSM1.h"
#include "game/stage/RivalFSM.h"
#include "game/stage/RivalFSM1.h"
#include "game/stage/SightObjFSM.h"
#include "game/stage/SightObjFSM1.h"

namespace {

using Bus = game::EventManager<game::GameSceneEvent>;

constexpr std::array<game::GameSceneEvent, 4> kLaneDown = {
    game::GameSceneEvent::Short_Note_Left_Btn, game::GameSceneEvent::Short_Note_Down_Btn,
    game::GameSceneEvent::Short_Note_Up_Btn, game::GameSceneEvent::Short_Note_Right_Btn};
constexpr std::array<game::GameSceneEvent, 4> kLaneUp = {
    game::GameSceneEvent::Short_Note_Left_Btn_Up, game::GameSceneEvent::Short_Note_Down_Btn_Up,
    game::GameSceneEvent::Short_Note_Up_Btn_Up, game::GameSceneEvent::Short_Note_Right_Btn_Up};

std::shared_ptr<const engine::AnimatorController> Controller(const std::string& json, const char* name) {
  auto parsed = engine::AnimatorController::Parse(json, name);
  if (!parsed) {
    std::fprintf(stderr, "%s\n", parsed.error().Message().c_str());
    std::exit(1);
  }
  return parsed.value();
}

std::string States(const char* idle, std::initializer_list<const char*> poses) {
  std::string states = R"({"name": ")" + std::string(idle) + R"(", "length": 0.8, "loop": true})";
  for (const char* pose : poses)
    states += R"(, {"name": ")" + std::string(pose) + R"(", "length": 0.4, "exit": ")" + idle + R"("})";
  return states;
}

template <class Machine>
engine::Animator* Character(const char* name, std::shared_ptr<const engine::AnimatorController> controller) {
  engine::GameObject* object = engine::GameObject::Create(name);
  object->AddComponent<engine::Image>();
  auto* animator = object->AddComponent<engine::Animator>();
  animator->SetController(std::move(controller));
  object->AddComponent<Machine>();
  return animator;
}

engine::HeadlessDriver* driver = nullptr;
long frame = 0;
std::array<engine::Animator*, 6> animators{};
std::array<long, 6> posed{};  // frames each animator spent out of its resting state

// One frame: note play's requests for this frame, then the engine's frame.
void Frame() {
  const int lane = static_cast<int>((frame / 10) % 4);
  if (frame % 10 == 0) {
    game::Hero_Anmition::Self_AnmiType = lane;
    game::Hero2_Anmition::Self2_AnmiType = 3 - lane;
    game::ButtonEffect::instance->isHero1 = (frame / 10) % 3 != 0;
    game::ButtonEffect::instance->isHero2 = !game::ButtonEffect::instance->isHero1;
    Bus::PostNotification(kLaneDown[static_cast<std::size_t>(lane)], nullptr);
    game::SightObj_Anmition::Sight_AnmiType = 1;
  }
  if (frame % 10 == 6) {
    Bus::PostNotification(kLaneUp[static_cast<std::size_t>(lane)], nullptr);
    game::SightObj_Anmition1::Sight_AnmiType1 = (frame / 10) % 2 ? 2 : 0;
  }
  if (frame % 45 == 0) game::NoteObj::IsMiss_Down = game::NoteObj::IsMiss_Right = true;
  if (frame % 15 == 0) {
    game::Rival_Anmition::Other_AnmiType = static_cast<int>((frame / 15) % 5);  // lanes, then idle
    game::Rival_Anmition1::Other_AnmiType1 = static_cast<int>((frame / 15 + 2) % 5);
    game::NoteObj::Is_Alt = (frame / 15) % 2 == 1;
  }
  driver->Step();
  for (std::size_t i = 0; i < animators.size(); ++i) {
    const engine::AnimatorStateInfo info = animators[i]->GetCurrentAnimatorStateInfo(0);
    if (!info.IsName("HERO_NOTE_Idle") && !info.IsName("Other_Idle") && !info.IsName("default")) ++posed[i];
  }
  ++frame;
}

bench::Round cold, warm;

}  // namespace

// Generated from the modules the benchmark links (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  benchmark::Initialize(&argc, argv);
  const int frames = bench::WarmFrames(argc, argv, "bench_stage_machines");
  if (frames <= 0) return 1;
  engine::HeadlessDriver headless;
  driver = &headless;
  game::RunState::curSong->SongID = "1100";
  game::RunState::BarSeconds = 2.0f;
  engine::GameObject::Create("Lanes")->AddComponent<game::ButtonEffect>();

  const auto player = Controller(
      R"({"layers": [{"name": "Base", "states": [)" +
          States("HERO_NOTE_Idle", {"HERO_NOTE_Left", "HERO_NOTE_Down", "HERO_NOTE_Up", "HERO_NOTE_Right",
                                    "HERO_NOTE_Left_Miss", "HERO_NOTE_Down_Miss", "HERO_NOTE_Up_Miss",
                                    "HERO_NOTE_Right_Miss", "HERO_NOTE_Miss", "HERO_dies"}) +
          "]}]}",
      "hero_sprite");
  const std::string opponent =
      States("Other_Idle", {"Other_Left", "Other_Down", "Other_Up", "Other_Right", "Other_Start", "showoff"});
  const auto rival = Controller(R"({"layers": [{"name": "Base", "states": [)" + opponent +
                                    R"(]}, {"name": "Alt", "weight": 0, "states": [)" + opponent + "]}]}",
                                "rival_sprite");
  animators = {Character<game::PlayerFSM>("hero", player), Character<game::PlayerFSM1>("hero2", player),
               Character<game::RivalFSM>("ot", rival), Character<game::RivalFSM1>("ot1", rival),
               Character<game::SightObjFSM>("SightLeft", engine::AnimatorController::Load("Anim/Sight")),
               Character<game::SightObjFSM1>("SightRight", engine::AnimatorController::Load("Anim/Sight"))};

  bench::RegisterRound("stage_machines/cold", cold, Frame, 60, "ns_per_frame");
  bench::RegisterRound("stage_machines/warm", warm, Frame, frames, "ns_per_frame");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\n6 machines; cold: first 60 frames, warm: %d frames\n", frames);
  std::printf("cold %6ld allocs %9.1f ns per frame\n", cold.allocations, cold.seconds * 1e9 / cold.frames);
  std::printf("warm %6ld allocs %9.1f ns per frame\n", warm.allocations, warm.seconds * 1e9 / warm.frames);
  std::printf("warm allocations: %s\n", warm.allocations == 0 ? "0" : "NOT ZERO");
  std::printf("frames out of rest: hero %ld, hero2 %ld, ot %ld, ot1 %ld, sights %ld and %ld, of %ld\n", posed[0],
              posed[1], posed[2], posed[3], posed[4], posed[5], frame);
  return 0;
}
