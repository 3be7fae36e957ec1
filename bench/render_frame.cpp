// The frame's draw into a 1080 x 1920 off-screen target: time per frame and heap allocations per
// frame after warm-up, for a play-like scene (200 sprites, a changing score, screen quads) and the
// same scene with 600 sprites, against a frame that only clears the screen, measured in the same run.
// Each is a benchmark of a fixed 60 frames after 10 of warm-up; they run in the order registered,
// as the scene only grows.
//   bench_render_frame [benchmark flags]
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "bench/support/HeapCounter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"


namespace {

// Given to Iterations and printed at the end; MeasureFrames divides by its own count of the frames
// it ran, so the averages don't depend on this value.
constexpr int kFrames = 60;

// One benchmark's results, written by MeasureFrames and printed by main. They stay zero when a
// command-line filter skips the benchmark, and a repetition overwrites the one before.
struct Figures {
  double msPerFrame = 0;
  double allocationsPerFrame = 0;
  engine::FrameStats stats{};
};
Figures empty, play, dense;

// Aborts on null in every build type, unlike assert, and otherwise passes the pointer through so
// calls can be nested.
template <class T>
T* Must(T* pointer) {
  if (pointer == nullptr) std::abort();
  return pointer;
}

std::shared_ptr<engine::Sprite> MakeSprite(int w, int h) {
  auto texture = engine::Texture::Blank(w, h, "bench");
  SDL_FillRect(texture->surface(), nullptr, 0xFF3399FFu);
  return engine::Sprite::Whole(texture, "bench");
}

// The play-like scene: notes and hold bodies in eight columns, a score and a combo line.
struct Scene {
  std::shared_ptr<engine::Sprite> note = MakeSprite(128, 128);
  std::shared_ptr<engine::Sprite> body = MakeSprite(64, 32);
  // How many sprite objects exist so far; GrowTo continues from here.
  int sprites = 0;
  engine::TextRenderer* score = nullptr;
  std::shared_ptr<engine::Font> font;
  engine::TextLayout layout;

  // Adds only the missing objects: after 200, a call with 600 creates 400 more, and a smaller
  // count changes nothing.
  void GrowTo(int count) {
    for (int i = sprites; i < count; ++i) {
      auto* object = Must(engine::GameObject::Create("note"));
      // Each 200 sprites climb from y = -6 to 5.94 across eight columns, and each further 200
      // shift right by 0.3. Sprite 201 is in column 1 of the second group: x = -4 + 1 + 0.3 =
      // -2.7, y = -5.94.
      const float y = -6.0f + 0.06f * static_cast<float>(i % 200);
      object->transform()->localPosition = {-4.0f + static_cast<float>(i % 8) + 0.3f * static_cast<float>(i / 200), y, 0};
      auto* renderer = Must(object->AddComponent<engine::SpriteRenderer>());
      // Every third sprite is a stretched body with order 0; the others are notes with order 1 or
      // 2, so the scene mixes sprites, draw modes and sorting orders.
      renderer->sprite = (i % 3 == 0) ? body : note;
      renderer->sortingOrder = i % 3;
      if (i % 3 == 0) {
        renderer->drawMode = engine::SpriteDrawMode::Stretched;
        renderer->size = {0.64f, 1.5f};
      }
    }
    sprites = std::max(sprites, count);
  }

  // Both strings depend on i, so the text differs from frame to frame. The text and the quad have
  // to be submitted before DrawFrame to be part of this frame.
  void Frame(int i) {
    score->SetText(std::to_string(i * 137));
    font->Layout("Combo " + std::to_string(i), engine::TextAlign::Center, engine::TextAnchor::Top, layout);
    engine::Renderer::SubmitScreenText(*font, layout, {540, 100}, 1.0f, {1, 1, 1, 1}, 0);
    engine::ScreenQuad quad;
    quad.corners[0] = {0, 0};
    quad.corners[1] = {1080, 0};
    quad.corners[2] = {1080, 80};
    quad.corners[3] = {0, 80};
    quad.color = {0, 0, 0, 0.5f};
    engine::Renderer::SubmitScreenQuad(quad);
    engine::Renderer::DrawFrame();
  }
};
// Points at main's local Scene. It must be set before the benchmarks run, since PlayScene
// dereferences it unchecked.
Scene* scene = nullptr;

// Draws 10 warm-up frames (containers grow, textures upload), then the timed ones.
template <class F>
void MeasureFrames(benchmark::State& state, Figures& out, F&& frame) {
  for (int i = 0; i < 10; ++i) frame(i);
  // Numbering restarts at 0 after the warm-up and ends as the number of timed frames, the divisor
  // below. The score reaches 59 * 137 = 8083, four digits like the warm-up's last, 9 * 137 = 1233.
  int i = 0;
  const long allocationsBefore = bench::HeapAllocations();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) frame(i++);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  out.msPerFrame = seconds * 1000.0 / i;
  out.allocationsPerFrame = static_cast<double>(bench::HeapAllocations() - allocationsBefore) / i;
  // These counts describe the last frame alone; they are not averages.
  out.stats = engine::Renderer::lastFrame();
  state.counters["ms_per_frame"] = out.msPerFrame;
  state.counters["allocs_per_frame"] = out.allocationsPerFrame;
  state.counters["blits"] = out.stats.blits;
  state.counters["batches"] = out.stats.batches;
  // Needs the clear-only result from earlier in the same run; without it the counter is left out,
  // which also avoids dividing by zero. The address test keeps the baseline from being compared
  // with itself. At 2 ms for clearing, a 6 ms frame gives 3.
  if (empty.msPerFrame > 0 && &out != &empty) state.counters["x_clear"] = out.msPerFrame / empty.msPerFrame;
}

// Must run before the first GrowTo, because DrawFrame would otherwise include the scene's sprites.
void ClearOnly(benchmark::State& state) {
  MeasureFrames(state, empty, [](int) { engine::Renderer::DrawFrame(); });
}

void PlayScene(benchmark::State& state, int sprites, Figures& out) {
  // Objects are created before MeasureFrames starts, so their cost stays out of the time and the
  // allocation count.
  scene->GrowTo(sprites);
  MeasureFrames(state, out, [](int i) { scene->Frame(i); });
}
void PlayScene200(benchmark::State& state) { PlayScene(state, 200, play); }
void PlayScene600(benchmark::State& state) { PlayScene(state, 600, dense); }

void PrintScene(const char* label, const Figures& f) {
  std::printf("  %-17s %.3f ms/frame, %.2f allocations/frame (%d items, %d batches, %d vertices, %d blits)\n", label,
              f.msPerFrame, f.allocationsPerFrame, f.stats.items, f.stats.batches, f.stats.vertices, f.stats.blits);
}

}  // namespace

// Generated from the modules the benchmark links (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

int main(int argc, char** argv) {
  vantu_register_linked_modules();
  benchmark::Initialize(&argc, argv);
  auto target = engine::OffscreenRenderer::Create(1080, 1920);
  if (target == nullptr) return 1;
  engine::Renderer::SetTarget(target.get());
  auto* cameraObject = Must(engine::GameObject::Create("BGCamera"));
  cameraObject->transform()->localPosition = {0, 0, -10};
  auto* camera = Must(cameraObject->AddComponent<engine::Camera>());
  camera->orthographicSize = 6.4f;

  Scene play_scene;
  play_scene.score = Must(Must(engine::GameObject::Create("score"))->AddComponent<engine::TextRenderer>());
  play_scene.font = engine::Font::Default(48, true);
  if (play_scene.font == nullptr) return 1;
  scene = &play_scene;

  // A fixed iteration count stops the library from choosing its own, and real time makes it report
  // wall time, as MeasureFrames does.
  auto fixed = [](benchmark::internal::Benchmark* b) {
    b->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
  };
  fixed(benchmark::RegisterBenchmark("clear_only/baseline", ClearOnly));
  fixed(benchmark::RegisterBenchmark("play_scene/200_sprites", PlayScene200));
  fixed(benchmark::RegisterBenchmark("play_scene/600_sprites", PlayScene600));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nrender_frame: 1080x1920 software target, %d frames each\n", kFrames);
  std::printf("  clear only:       %.3f ms/frame, %.2f allocations/frame\n", empty.msPerFrame, empty.allocationsPerFrame);
  PrintScene("play-like scene:", play);
  PrintScene("600 sprites:", dense);
  // Skipped when the baseline was filtered out and its time is still zero.
  if (empty.msPerFrame > 0) std::printf("  ratio play / clear: %.2f\n", play.msPerFrame / empty.msPerFrame);
  return 0;
}
