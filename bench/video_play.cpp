// Time and heap allocations (operator new) of playing a stage video: a VideoPlayer on the rival
// stage's first story clip (720 x 405), one decoded frame a frame at 30 frames a second, looping.
// Play makes the decoder, the texture and the scaler and shows the first frame; the cold round is
// the first frame after it, the warm round the frames after that. FFmpeg's own buffers (av_malloc) are not operator new: count them with
// `valgrind bench_video_play 300` against `valgrind bench_video_play 600` (the total heap usage line).
//   bench_video_play [benchmark flags] [frames, default 6000]
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/support/FrameRounds.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/ResetRegistry.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"
#include "tools/video/StoryClips.h"

namespace {

engine::HeadlessDriver* driver = nullptr;

void Frame() { driver->Step(1); }

bench::Round cold, warm;

}  // namespace

// Generated from the modules the benchmark links (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  benchmark::Initialize(&argc, argv);
  const int frames = bench::WarmFrames(argc, argv, "bench_video_play");
  if (frames <= 0) return 1;
  const auto story = tools::video::StoryClips().front();
  auto bytes = tools::video::EncodeWebm(tools::video::StoryClipSettings(), story.frames, story.draw);
  if (!bytes) return 1;
  auto clip = engine::VideoClip::FromMemory(std::move(bytes.value()), story.name);
  if (!clip) return 1;
  engine::HeadlessDriver headless;
  headless.SetFrameStep(1.0 / 30);
  driver = &headless;
  auto* player = engine::GameObject::Create("VideoMask")->AddComponent<engine::VideoPlayer>();
  player->SetClip(clip.value());
  player->isLooping = true;
  if (!player->Play()) return 1;  // decodes the first frame: part of the set-up, not of a round

  bench::RegisterRound("video_play/cold", cold, Frame, 1, "ns_per_frame");
  bench::RegisterRound("video_play/warm", warm, Frame, frames, "ns_per_frame");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\n720 x 405 clip of %d frames, looping; cold: first frame, warm: %d frames\n", story.frames, frames);
  std::printf("cold %6ld allocs %9.1f us per frame\n", cold.allocations, cold.seconds * 1e6);
  std::printf("warm %6ld allocs %9.1f us per frame\n", warm.allocations, warm.seconds * 1e6 / frames);
  std::printf("warm allocations: %s\n", warm.allocations == 0 ? "0" : "NOT ZERO");
  engine::ResetRegistry::ResetAll();
  return 0;
}
