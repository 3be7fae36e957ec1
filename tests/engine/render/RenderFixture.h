#pragma once
// A small off-screen screen, solid-colour pictures made in memory, and objects with a camera or a
// sprite, for tests that read back the pixels a frame drew.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

namespace rendertest {

/// The pointer, which a test cannot go on without.
template <class T>
T* Must(T* pointer) {
  if (pointer == nullptr) std::abort();
  return pointer;
}

/// A picture of one colour, `w` x `h` pixels.
inline std::shared_ptr<engine::Texture> SolidTexture(int w, int h, engine::Color32 c) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a));
  auto texture = engine::Texture::FromSurface(surface, "solid");
  SDL_FreeSurface(surface);
  return texture;
}

inline std::shared_ptr<engine::Sprite> SolidSprite(int w, int h, engine::Color32 c) {
  return engine::Sprite::Whole(SolidTexture(w, h, c), "solid");
}

constexpr engine::Color32 kRed{255, 0, 0, 255};
constexpr engine::Color32 kBlue{0, 0, 255, 255};
constexpr engine::Color32 kGreen{0, 255, 0, 255};
constexpr engine::Color32 kWhite{255, 255, 255, 255};
constexpr engine::Color32 kBlack{0, 0, 0, 255};

class RenderTest : public testing::Test {
 protected:
  /// A 200 x 200 screen; the camera shows 2 x 2 world units, 100 pixels each, centred on the origin.
  void SetUp() override {
    target_ = engine::OffscreenRenderer::Create(200, 200);
    ASSERT_NE(target_, nullptr);
    engine::Renderer::SetTarget(target_.get());
    camera_ = MakeCamera("Camera");
  }

  engine::Camera* MakeCamera(const std::string& name) {
    auto* object = Must(engine::GameObject::Create(name));
    object->transform()->localPosition = {0, 0, -10};
    auto* camera = Must(object->AddComponent<engine::Camera>());
    camera->orthographicSize = 1;
    camera->backgroundColor = engine::Color::Black();
    return camera;
  }

  engine::SpriteRenderer* MakeSprite(const std::string& name, std::shared_ptr<engine::Sprite> sprite,
                                     engine::Vec3 position = {}) {
    auto* object = Must(engine::GameObject::Create(name));
    object->transform()->localPosition = position;
    auto* renderer = Must(object->AddComponent<engine::SpriteRenderer>());
    renderer->sprite = std::move(sprite);
    return renderer;
  }

  engine::Color32 Pixel(int x, int y) const { return target_->ReadPixel(x, y); }

  /// Pixels of row `y` that are not the background (black).
  int CoveredInRow(int y) const {
    int n = 0;
    for (int x = 0; x < 200; ++x) n += Pixel(x, y) == kBlack ? 0 : 1;
    return n;
  }

  std::unique_ptr<engine::OffscreenRenderer> target_;
  engine::Camera* camera_ = nullptr;
};

}  // namespace rendertest

namespace engine {
inline void PrintTo(Color32 c, std::ostream* out) {
  *out << "rgba(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << "," << int{c.a} << ")";
}
}  // namespace engine
