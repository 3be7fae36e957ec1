/*
 * Computes the game's 9:16 box inside an output and manages the life of a target's SDL renderer.
 */
#include "engine/render/RenderTarget.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

PixelBox Letterbox(int width, int height) {
  constexpr float kAspect = 9.0f / 16.0f;  // width over height of the game's screen
  if (width <= 0 || height <= 0) return {0, 0, 1, 1};
  int w = width;
  // Full width is tried first. For 1920 x 1080 that needs a height of 3413, so the height becomes
  // 1080, the width 608 and x 656.
  int h = static_cast<int>(std::lround(static_cast<float>(w) / kAspect));
  if (h > height) {
    h = height;
    w = static_cast<int>(std::lround(static_cast<float>(h) * kAspect));
  }
  return {(width - w) / 2, (height - h) / 2, std::max(w, 1), std::max(h, 1)};
}

RenderTarget::~RenderTarget() { DestroyRenderer(); }

void RenderTarget::DestroyRenderer() {
  if (Renderer::target() == this) Renderer::SetTarget(nullptr);
  if (renderer_ != nullptr) {
    // Texture copies made for this renderer are dropped while it still exists. Nulling the pointer
    // makes a second call harmless.
    Texture::ForgetRenderer(renderer_);
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
}

void RenderTarget::BeginFrame() {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
}

}  // namespace engine
