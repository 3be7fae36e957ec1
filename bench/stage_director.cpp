// The stage director's running cost: the play screen with song 1002's stage built by AddBg, the
// camera director turning to the singing side every half second and shaking once a second, and the
// stage's beat lights flashing. Prints the heap allocations and the median time of a frame once warm
// (the allocations should be 0), and the time AddBg takes to build the stage.
//   bench_stage_director [FRAMES, default 600]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/support/HeapCounter.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "game/core/EventManager.h"
#include "game/core/RunState.h"
#include "game/stage/BGManager.h"

// Generated from the modules the benchmark links (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

namespace {

using SceneBus = game::EventManager<game::GameSceneEvent>;

// One frame with the camera cues a busy chart gives: a side change every 30 frames, a shake every 60.
void Frame(engine::HeadlessDriver& driver, int i) {
  if (i % 30 == 0)
    SceneBus::PostNotification(i % 60 == 0 ? game::GameSceneEvent::Note_Belong_Other : game::GameSceneEvent::Note_Belong_Self,
                               nullptr);
  if (i % 60 == 15) SceneBus::PostNotification(game::GameSceneEvent::Shake, nullptr);
  driver.Step();
}

}  // namespace

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
  engine::Engine::Initialize();
  engine::HeadlessDriver driver;
  const auto screen = engine::Prefab::Load("Prefabs/PlayScreen");
  engine::GameObject* playScreen = screen ? screen->Instantiate() : nullptr;
  engine::Transform* background = playScreen ? playScreen->transform()->Find("Background") : nullptr;
  auto* director = background ? background->gameObject()->GetComponent<game::BGManager>() : nullptr;
  if (!director) {
    std::fprintf(stderr, "no play screen with a stage director\n");
    return 1;
  }
  driver.Step();
  auto song = std::make_shared<game::SongData>();
  song->SongID = "1002";
  song->SongScene = "scene1";
  song->Player2 = "rival";
  song->SongBPM = 120;
  game::RunState::curSong = song;
  game::RunState::BarSeconds = 2;
  const auto t0 = std::chrono::steady_clock::now();
  director->AddBg(song);
  const double buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (!director->ParentObj) {
    std::fprintf(stderr, "the stage of song 1002 was not built\n");
    return 1;
  }
  game::EventManager<game::MainSceneEvent, std::shared_ptr<game::SongData>>::PostNotification(
      game::MainSceneEvent::ToGame, nullptr, song);
  game::EventManager<game::GameSceneEvent>::PostNotification(game::GameSceneEvent::SoundStart, nullptr);
  for (int i = 0; i < 240; ++i) Frame(driver, i);  // warm: tween and routine pools, first posts

  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(frames));
  const long before = bench::HeapAllocations();
  for (int i = 0; i < frames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    Frame(driver, i);
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  const long allocations = bench::HeapAllocations() - before;
  std::sort(times.begin(), times.end());
  std::printf("AddBg (song 1002, built-in stage): %.2f ms\n", buildMs);
  std::printf("frames: %d, heap allocations: %ld (%.3f per frame), median frame: %.1f us\n", frames, allocations,
              static_cast<double>(allocations) / frames, times[times.size() / 2]);
  return 0;
}
