// Stepping the animators of a stage: 8 characters on two layers (frames on both, the second layer
// weighted in on half of them) with a property track on a child, each asked every frame to play its
// idle (which continues it) or now and then a pose that exits back to idle, and read its state, as
// the character machines do. Counts heap allocations and times each round by hand: the first frame
// is the cold round; the warm rounds after it should allocate nothing.
//   bench_anim_step [benchmark flags] [frames per warm round, default 6000]
#include <benchmark/benchmark.h>

#include "bench/support/FrameRounds.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/ResetRegistry.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace {

constexpr int kAnimators = 8;
constexpr float kFrame = 1.0f / 60;
constexpr std::array<const char*, 4> kPoses = {"Left", "Down", "Up", "Right"};

std::string Frames(const std::string& prefix, int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += (i ? ", \"" : "\"") + prefix + std::to_string(i) + "\"";
  return "[" + list + "]";
}

std::string Layer(const std::string& name, const std::string& prefix, float weight) {
  std::string states = R"({"name": "Idle", "fps": 12, "loop": true, "frames": )" + Frames(prefix + "idle", 12) + "}";
  for (const char* pose : kPoses)
    states += R"(, {"name": ")" + std::string(pose) + R"(", "fps": 12, "exit": "Idle", "frames": )" +
              Frames(prefix + pose, 4) + R"(, "tracks": [{"path": "glow", "property": "alpha",
                 "keys": [[0, 1], [0.2, 0.4], [0.33, 1]]}, {"path": "glow", "property": "scale",
                 "keys": [[0, [1, 1, 1]], [0.33, [1.2, 1.2, 1]]]}]})";
  return R"({"name": ")" + name + R"(", "weight": )" + std::to_string(weight) + R"(, "states": [)" + states + "]}";
}

std::shared_ptr<const engine::AnimatorController> MakeController() {
  const std::string json = R"({"layers": [)" + Layer("Base", "", 1) + ", " + Layer("Alt", "alt_", 0) + "]}";
  auto parsed = engine::AnimatorController::Parse(json, "bench_sprite", [](std::string_view name) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = std::string(name);
    return sprite;
  });
  if (!parsed) {
    std::fprintf(stderr, "%s\n", parsed.error().Message().c_str());
    std::exit(1);
  }
  return parsed.value();
}

std::vector<engine::Animator*> animators;
long frame = 0;

// One frame of the machines' requests and the engine's animation step.
void Frame() {
  for (int i = 0; i < kAnimators; ++i) {
    engine::Animator* a = animators[static_cast<std::size_t>(i)];
    if ((frame + i * 7) % 40 == 0) {
      a->Play(kPoses[static_cast<std::size_t>((frame / 40 + i) % 4)], 0);
      a->Play(kPoses[static_cast<std::size_t>((frame / 40 + i) % 4)], 1);
    } else if (a->GetCurrentAnimatorStateInfo(0).IsName("Idle")) {
      a->Play("Idle", 0);  // a request for the state playing, which continues it
    }
    benchmark::DoNotOptimize(a->GetCurrentAnimatorStateInfo(0).normalizedTime);
  }
  engine::Animator::StepAll(kFrame);
  ++frame;
}

bench::Round cold, warm;

}  // namespace

// Generated from the modules the benchmark links (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  benchmark::Initialize(&argc, argv);
  const int frames = bench::WarmFrames(argc, argv, "bench_anim_step");
  if (frames <= 0) return 1;
  const auto controller = MakeController();
  for (int i = 0; i < kAnimators; ++i) {
    engine::GameObject* character = engine::GameObject::Create("character" + std::to_string(i));
    character->AddComponent<engine::SpriteRenderer>();
    engine::GameObject* glow = engine::GameObject::Create("glow");
    glow->transform()->SetParent(character->transform());
    glow->AddComponent<engine::SpriteRenderer>();
    auto* animator = character->AddComponent<engine::Animator>();
    animator->SetController(controller);
    animator->SetLayerWeight(1, i % 2 ? 1.0f : 0.0f);
    animators.push_back(animator);
  }

  bench::RegisterRound("anim_step/cold", cold, Frame, 1, "ns_per_animator_step", kAnimators);
  bench::RegisterRound("anim_step/warm", warm, Frame, frames, "ns_per_animator_step", kAnimators);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\n%d animators; cold: first frame, warm: %d frames\n", kAnimators, frames);
  std::printf("cold %6ld allocs %9.1f ns per animator step\n", cold.allocations,
              cold.seconds * 1e9 / kAnimators);
  std::printf("warm %6ld allocs %9.1f ns per animator step\n", warm.allocations,
              warm.seconds * 1e9 / (static_cast<double>(frames) * kAnimators));
  std::printf("warm allocations: %s\n", warm.allocations == 0 ? "0" : "NOT ZERO");
  animators.clear();
  engine::ResetRegistry::ResetAll();  // frees the characters
  return 0;
}
