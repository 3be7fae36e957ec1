#include "engine/render/OffscreenRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Screen.h"

namespace engine {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::Create(int width, int height) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    Log::Error(std::string("Failed to create an off-screen surface: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (renderer == nullptr) {
    Log::Error(std::string("Failed to create the software renderer: ") + SDL_GetError());
    SDL_FreeSurface(surface);
    return nullptr;
  }
  std::unique_ptr<OffscreenRenderer> target(new OffscreenRenderer(surface));
  target->Adopt(renderer);
  Screen::SetSize(width, height);
  return target;
}

OffscreenRenderer::~OffscreenRenderer() {
  // The renderer draws into the surface, so it goes first.
  DestroyRenderer();
  SDL_FreeSurface(surface_);
}

PixelBox OffscreenRenderer::content() const { return {0, 0, surface_->w, surface_->h}; }

Color32 OffscreenRenderer::ReadPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {};
  const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
  const std::uint8_t* p = row + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

bool OffscreenRenderer::SavePng(const std::string& file) const {
  if (IMG_SavePNG(surface_, file.c_str()) != 0) {
    Log::Warning("Failed to save screenshot: " + file + " (" + IMG_GetError() + ")");
    return false;
  }
  return true;
}

}  // namespace engine
