#include "engine/render/RenderTarget.h"

#include <SDL.h>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

RenderTarget::~RenderTarget() { DestroyRenderer(); }

void RenderTarget::DestroyRenderer() {
  if (Renderer::target() == this) Renderer::SetTarget(nullptr);
  if (renderer_ != nullptr) {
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
