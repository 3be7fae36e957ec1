/*
 * Pairs an RGBA surface in memory with an SDL software renderer that draws into it, so finished
 * frames can be read back by pixel or saved. Both factories go through Make, which builds the
 * surface, then the renderer, and sets the game's screen size from the content box. SavePng
 * encodes into a byte vector through a hand-made SDL stream and writes the file only after
 * encoding succeeded.
 */
#include "engine/render/OffscreenRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Screen.h"

namespace engine {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::Create(int width, int height) {
  return Make(width, height, false);
}

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::CreateLetterboxed(int width, int height) {
  return Make(width, height, true);
}

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::Make(int width, int height, bool letterbox) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    Log::Error(std::string("Failed to create an off-screen surface: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (renderer == nullptr) {
    Log::Error(std::string("Failed to create the software renderer: ") + SDL_GetError());
    // No target owns the surface yet, so it is freed by hand on this path.
    SDL_FreeSurface(surface);
    return nullptr;
  }
  const PixelBox content = letterbox ? Letterbox(width, height) : PixelBox{0, 0, width, height};
  // From here the target owns the surface, and after Adopt the renderer too.
  std::unique_ptr<OffscreenRenderer> target(new OffscreenRenderer(surface, content));
  target->Adopt(renderer);
  Screen::SetSize(content.w, content.h);
  return target;
}

OffscreenRenderer::~OffscreenRenderer() {
  // The renderer draws into the surface, so it goes first.
  DestroyRenderer();
  SDL_FreeSurface(surface_);
}

PixelBox OffscreenRenderer::content() const { return content_; }

Color32 OffscreenRenderer::ReadPixel(int x, int y) const {
  // This check keeps the pointer arithmetic below inside the surface.
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {};
  // Rows are `pitch` bytes apart, which may be more than width * 4.
  const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
  const std::uint8_t* p = row + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

bool OffscreenRenderer::SavePng(const std::string& file) const {
  // Encoded in memory first and then written with every step checked, so a full disk or a path
  // that cannot be written fails here rather than leaving a cut-off file behind a success.
  std::vector<std::uint8_t> png;
  SDL_RWops* memory = SDL_AllocRW();
  if (memory == nullptr) {
    Log::Warning("Failed to save screenshot: " + file + " (" + SDL_GetError() + ")");
    return false;
  }
  memory->type = SDL_RWOPS_UNKNOWN;
  // The stream's callbacks reach the vector through this pointer, so `png` must outlive the
  // stream.
  memory->hidden.unknown.data1 = &png;
  memory->size = [](SDL_RWops* rw) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::vector<std::uint8_t>*>(rw->hidden.unknown.data1)->size());
  };
  // A request for the current position or the end gets the size, as the two are the same in an
  // append-only buffer.
  memory->seek = [](SDL_RWops* rw, Sint64 offset, int whence) -> Sint64 {
    // Written strictly in order: only asking where the end is can be answered.
    if (offset != 0 || whence == RW_SEEK_SET) return SDL_SetError("the PNG buffer only appends");
    return rw->size(rw);
  };
  memory->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  // SDL counts in objects of `size` bytes, so it appends size * count bytes but returns count.
  memory->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(rw->hidden.unknown.data1);
    const auto* first = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), first, first + size * count);
    return count;
  };
  memory->close = [](SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
  };
  // The last argument makes the call close the stream, which runs the close callback and frees it.
  if (IMG_SavePNG_RW(surface_, memory, 1) != 0) {
    Log::Warning("Failed to save screenshot: " + file + " (" + IMG_GetError() + ")");
    return false;
  }
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) {
    Log::Warning("Failed to save screenshot: " + file + " (" + std::strerror(errno) + ")");
    return false;
  }
  const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size() && std::fflush(out) == 0;
  // Saved now because fclose may overwrite errno.
  const int writeError = errno;
  // fclose comes first in the condition so the file is closed even after a failed write; it can
  // also report an error of its own.
  if (std::fclose(out) != 0 || !written) {
    Log::Warning("Failed to save screenshot: " + file + " (" + std::strerror(written ? errno : writeError) + ")");
    return false;
  }
  return true;
}

}  // namespace engine
