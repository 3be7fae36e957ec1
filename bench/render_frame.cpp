// The frame's draw into a 1080 x 1920 off-screen target: time per frame and heap allocations per
// frame after warm-up, for a play-like scene (200 sprites, a changing score, screen quads) and the
// same scene with 600 sprites, against a frame that only clears the screen, measured in the same run.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
long g_allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Figures {
  double msPerFrame = 0;
  double allocationsPerFrame = 0;
};

template <class F>
Figures Measure(int frames, F&& frame) {
  for (int i = 0; i < 10; ++i) frame(i);  // warm-up: containers grow, textures upload
  const long allocationsBefore = g_allocations;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) frame(i);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {seconds * 1000.0 / frames, static_cast<double>(g_allocations - allocationsBefore) / frames};
}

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

}  // namespace

int main() {
  constexpr int kFrames = 60;
  auto target = engine::OffscreenRenderer::Create(1080, 1920);
  if (target == nullptr) return 1;
  engine::Renderer::SetTarget(target.get());
  auto* cameraObject = Must(engine::GameObject::Create("BGCamera"));
  cameraObject->transform()->localPosition = {0, 0, -10};
  auto* camera = Must(cameraObject->AddComponent<engine::Camera>());
  camera->orthographicSize = 6.4f;

  const Figures empty = Measure(kFrames, [](int) { engine::Renderer::DrawFrame(); });

  auto note = MakeSprite(128, 128);
  auto body = MakeSprite(64, 32);
  auto addSprites = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      auto* object = Must(engine::GameObject::Create("note"));
      const float y = -6.0f + 0.06f * static_cast<float>(i % 200);
      object->transform()->localPosition = {-4.0f + static_cast<float>(i % 8) + 0.3f * static_cast<float>(i / 200), y, 0};
      auto* renderer = Must(object->AddComponent<engine::SpriteRenderer>());
      renderer->sprite = (i % 3 == 0) ? body : note;
      renderer->sortingOrder = i % 3;
      if (i % 3 == 0) {
        renderer->drawMode = engine::SpriteDrawMode::Stretched;
        renderer->size = {0.64f, 1.5f};
      }
    }
  };
  addSprites(0, 200);
  auto* scoreObject = Must(engine::GameObject::Create("score"));
  auto* score = Must(scoreObject->AddComponent<engine::TextRenderer>());
  auto font = engine::Font::Default(48, true);
  if (font == nullptr) return 1;
  engine::TextLayout layout;

  auto playFrame = [&](int i) {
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
  };
  const Figures play = Measure(kFrames, playFrame);
  const engine::FrameStats stats = engine::Renderer::lastFrame();
  addSprites(200, 600);
  const Figures dense = Measure(kFrames, playFrame);
  const engine::FrameStats denseStats = engine::Renderer::lastFrame();

  std::printf("render_frame: 1080x1920 software target, %d frames each\n", kFrames);
  std::printf("  clear only:       %.3f ms/frame, %.2f allocations/frame\n", empty.msPerFrame, empty.allocationsPerFrame);
  std::printf("  play-like scene:  %.3f ms/frame, %.2f allocations/frame (%d items, %d batches, %d vertices, %d blits)\n",
              play.msPerFrame, play.allocationsPerFrame, stats.items, stats.batches, stats.vertices, stats.blits);
  std::printf("  600 sprites:      %.3f ms/frame, %.2f allocations/frame (%d items, %d batches, %d vertices, %d blits)\n",
              dense.msPerFrame, dense.allocationsPerFrame, denseStats.items, denseStats.batches, denseStats.vertices,
              denseStats.blits);
  std::printf("  ratio play / clear: %.2f\n", play.msPerFrame / empty.msPerFrame);
  return 0;
}
