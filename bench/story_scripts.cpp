// The song-specific stage scripts' cost: a stage of colour layers, characters, background and canvas
// bound by the director, one script fired every half second from a round of scripts that fade,
// tint, move, scale and chain. Prints the heap allocations and the median time of a script's firing
// and of the frames that play its steps (the frames' allocations should be 0 once warm).
//   bench_story_scripts [FRAMES, default 1200]
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "bench/support/HeapCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/RunState.h"
#include "game/stage/BGManager.h"

// Generated from the modules the benchmark links (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

namespace {

struct Fired {
  std::string_view name, first;
};

// Scripts that act only on what the bench stage has.
constexpr std::array<Fired, 14> kRound = {{
    {"scream danger", ""},     {"unscream danger", ""}, {"Armed End", ""},        {"Cam Zoom Interval", "4"},
    {"Cam Zoom Interval", "0"}, {"hudblack", ""},       {"hudwhile", ""},         {"shadowplaycc", "a"},
    {"shadowplaycc", "b"},     {"Liight", ""},          {"Evennn2", ""},          {"BalckRain", ""},
    {"Triggers Alone", "10"},  {"Triggers Alone", "7"},
}};

engine::GameObject* Sprite(const char* name, engine::Transform* parent) {
  engine::GameObject* o = engine::GameObject::Create(name, parent);
  o->AddComponent<engine::SpriteRenderer>()->color = {1, 1, 1, 0.5f};
  return o;
}

double Median(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  const int frames = argc > 1 ? std::max(30, std::atoi(argv[1])) : 1200;
  engine::Engine::Initialize();
  engine::HeadlessDriver driver;
  auto song = std::make_shared<game::SongData>();
  song->SongID = "1144";
  song->SongScene = "scene38";
  song->Player2 = "rival";
  game::RunState::curSong = song;

  engine::GameObject* background = engine::GameObject::Create("Background");
  auto* director = background->AddComponent<game::BGManager>();
  director->songData = song;
  engine::GameObject* stage = engine::GameObject::Create("scene38_rival", background->transform());
  for (const char* name : {"bg", "ot", "ot1", "hero", "mate", "Mask", "Mask2", "Mask3"}) Sprite(name, stage->transform());
  Sprite("Rain", Sprite("Mask1", stage->transform())->transform());
  engine::GameObject::Create("Canvas", stage->transform())->AddComponent<engine::CanvasGroup>();
  director->NewEventShow(stage);
  driver.Step();

  const auto fire = [&](int i) {
    const Fired& f = kRound[static_cast<std::size_t>(i / 30) % kRound.size()];
    director->StoryEvents(0, "", f.name, f.first, "");
  };
  for (int i = 0; i < 30 * static_cast<int>(kRound.size()); ++i) {  // warm: a whole round of the pools
    if (i % 30 == 0) fire(i);
    driver.Step();
  }

  std::vector<double> firings, steps;
  firings.reserve(static_cast<std::size_t>(frames / 30 + 1));
  steps.reserve(static_cast<std::size_t>(frames));
  long firingAllocations = 0, frameAllocations = 0;
  for (int i = 0; i < frames; ++i) {
    if (i % 30 == 0) {
      const long before = bench::HeapAllocations();
      const auto start = std::chrono::steady_clock::now();
      fire(i);
      firings.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      firingAllocations += bench::HeapAllocations() - before;
    }
    const long before = bench::HeapAllocations();
    const auto start = std::chrono::steady_clock::now();
    driver.Step();
    steps.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    frameAllocations += bench::HeapAllocations() - before;
  }
  const auto fired = static_cast<double>(firings.size());
  std::printf("script firings: %zu, heap allocations: %ld (%.1f per firing), median firing: %.1f us\n", firings.size(),
              firingAllocations, static_cast<double>(firingAllocations) / fired, Median(firings));
  std::printf("frames: %d, heap allocations: %ld (%.3f per frame), median frame: %.1f us\n", frames, frameAllocations,
              static_cast<double>(frameAllocations) / frames, Median(steps));
  return 0;
}
