/*
 * Holds pictures as RGBA32 surfaces and keeps copies of them on one SDL renderer at a time. PNG
 * bytes pass a header check, are decoded and then wrapped in a Texture; Load takes pixels from the
 * prefetcher instead when it has an entry for the path. Upload and UploadScaled make the renderer
 * copies on demand and compare version numbers to see whether the pixels changed since. A list of
 * live textures lets ForgetRenderer drop the copies tied to a renderer, which has to happen while
 * that renderer still exists.
 */
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

#include "engine/core/FrameTrace.h"
#include "engine/core/Log.h"
#include "engine/platform/ContentLimits.h"
#include "engine/platform/Resources.h"
#include "engine/render/TexturePrefetch.h"

namespace engine {
namespace {

/// True when every pixel of an RGBA32 surface has full alpha.
bool Opaque(const SDL_Surface& surface) {
  // Rows are stepped by pitch, in bytes, because SDL may pad a row beyond 4 * w.
  const auto* row = static_cast<const Uint8*>(surface.pixels);
  for (int y = 0; y < surface.h; ++y, row += surface.pitch)
    for (int x = 0; x < surface.w; ++x)
      if (row[4 * x + 3] != 255) return false;
  return true;
}

constexpr std::string_view kPngExtension[] = {".png"};

// Every live texture, so a renderer that goes away can take its copies with it.
// Never destroyed: textures held by other static caches are freed after this file's statics would be.
std::vector<Texture*>& LiveTextures() {
  static auto* live = new std::vector<Texture*>;
  return *live;
}

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG stores integers high byte first: 00 00 02 00 reads as 2 * 256 = 512 on any host.
std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

// From the header alone, so a small file that declares a huge picture is refused before anything
// is decoded.
std::string Texture::CheckPng(std::span<const std::uint8_t> bytes) {
  // Signature, then the first chunk, which must be IHDR: length, "IHDR", width, height.
  if (bytes.size() < 24 || !std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin()) ||
      std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
    return "not a PNG";
  // The values are held in 64 bits so that the product below cannot wrap: two sizes up to INT_MAX
  // multiply to less than 2^62.
  const std::uint64_t width = BigEndian32(bytes.data() + 16), height = BigEndian32(bytes.data() + 20);
  const std::uint64_t limit = ContentLimits::Current().imageMaxPixels;
  if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) return "the PNG has no valid size";
  if (width * height > limit)
    return "the PNG is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
           std::string(ContentLimits::kImageMaxPixelsKey) + " (" + std::to_string(limit) + ")";
  return {};
}

namespace {

// Returns a new surface and leaves the source to its owner; null when the source is null or the
// conversion fails.
SDL_Surface* ToRgba(SDL_Surface* source) {
  if (source == nullptr) return nullptr;
  SDL_Surface* copy = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
  if (copy != nullptr) SDL_SetSurfaceBlendMode(copy, SDL_BLENDMODE_BLEND);
  return copy;
}

}  // namespace

// Takes ownership of the surface, which the destructor frees. The factories check for null first,
// since width() and height() read it unconditionally.
Texture::Texture(SDL_Surface* surface, std::string name) : surface_(surface), name_(std::move(name)) {
  LiveTextures().push_back(this);
}

Texture::~Texture() {
  Release();
  auto& live = LiveTextures();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  SDL_FreeSurface(surface_);
}

std::shared_ptr<Texture> Texture::Load(std::string_view path) {
  if (TexturePrefetch::Has(path)) {
    // Take removes the entry even when its decode failed. That Load then returns null without
    // reading the resource, and a later Load of the same path goes through the resources again.
    SDL_Surface* decoded = TexturePrefetch::Take(path);
    return decoded ? std::shared_ptr<Texture>(new Texture(decoded, std::string(path))) : nullptr;
  }
  const auto bytes = Resources::LoadBytes(path, kPngExtension);
  if (!bytes) {
    Log::Warning("Failed to load texture: " + std::string(path) + " (no such resource)");
    return nullptr;
  }
  return FromMemory(*bytes, std::string(path));
}

// Touches neither the list of live textures nor any Texture object, which is what lets a prefetch
// thread run it while the main thread creates and frees textures.
SDL_Surface* Texture::DecodePng(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (const std::string refused = CheckPng(bytes); !refused.empty()) {
    Log::Error("Failed to decode texture: " + name + " (" + refused + ")");
    return nullptr;
  }
  // SDL takes the length as an int, so larger input gets no stream and ends in the failure branch.
  // The stream reads the caller's bytes in place, so they must stay valid until the decode
  // returns.
  SDL_RWops* stream = bytes.size() <= INT_MAX ? SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())) : nullptr;
  // The argument 1 makes SDL_image close the stream, on failure as well.
  SDL_Surface* loaded = stream != nullptr ? IMG_LoadTyped_RW(stream, 1, "PNG") : nullptr;
  if (loaded == nullptr) {
    Log::Warning("Failed to decode texture: " + name + " (" + IMG_GetError() + ")");
    return nullptr;
  }
  // A picture decoded as RGBA already is kept as it is, not copied.
  if (loaded->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_HasColorKey(loaded)) {
    SDL_SetSurfaceBlendMode(loaded, SDL_BLENDMODE_BLEND);
    return loaded;
  }
  // Other pixel formats and colour-keyed pictures are converted into a second surface, so the
  // decoded one is freed whether or not that worked.
  SDL_Surface* rgba = ToRgba(loaded);
  SDL_FreeSurface(loaded);
  return rgba;
}

std::shared_ptr<Texture> Texture::FromMemory(std::span<const std::uint8_t> bytes, std::string name) {
  const TraceSpan span("png", name);
  SDL_Surface* rgba = DecodePng(bytes, name);
  if (rgba == nullptr) return nullptr;
  return std::shared_ptr<Texture>(new Texture(rgba, std::move(name)));
}

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface, std::string name) {
  SDL_Surface* rgba = ToRgba(surface);
  if (rgba == nullptr) return nullptr;
  return std::shared_ptr<Texture>(new Texture(rgba, std::move(name)));
}

std::shared_ptr<Texture> Texture::Blank(int width, int height, std::string name) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return nullptr;
  SDL_FillRect(surface, nullptr, 0);
  SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
  return std::shared_ptr<Texture>(new Texture(surface, std::move(name)));
}

int Texture::width() const { return surface_->w; }
int Texture::height() const { return surface_->h; }

SDL_Texture* Texture::Upload(SDL_Renderer* renderer) {
  if (renderer == nullptr) return nullptr;
  // An SDL texture works only with the renderer that made it, so a change of renderer drops the
  // plain and the scaled copies together. Alternating between two renderers therefore uploads
  // again at each switch.
  if (owner_ != renderer) {
    Release();
    owner_ = renderer;
  }
  // version_ starts at 1 and uploadedVersion_ at 0, so a fresh or released texture never passes
  // for current. After MarkChanged the existing copy is refilled in place, which fits because
  // Resize releases it when the size changes.
  if (uploaded_ != nullptr && uploadedVersion_ == version_) return uploaded_;
  if (uploaded_ == nullptr) {
    uploaded_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, surface_->w,
                                  surface_->h);
    if (uploaded_ == nullptr) {
      Log::Warning("Failed to upload texture: " + name_ + " (" + SDL_GetError() + ")");
      return nullptr;
    }
    SDL_SetTextureBlendMode(uploaded_, SDL_BLENDMODE_BLEND);
  }
  SDL_UpdateTexture(uploaded_, nullptr, surface_->pixels, surface_->pitch);
  uploadedVersion_ = version_;
  ++uploads_;
  return uploaded_;
}

// Looks for a slot with the same source rectangle and target size, and replaces the least recently
// used one if there is none. A new size only reserves its slot; the next request for it builds the
// copy, and later ones reuse it until the pixels change.
SDL_Texture* Texture::UploadScaled(SDL_Renderer* renderer, const SDL_Rect& source, int width, int height) {
  if (renderer == nullptr || width <= 0 || height <= 0) return nullptr;
  if (owner_ != renderer) {
    Release();
    owner_ = renderer;
  }
  ScaledCopy* slot = nullptr;
  // Free slots have lastUse 0 and used ones at least 1, so free slots go first. With four slots,
  // requests for new sizes A, B, C, D, E get uses 1 to 5, and E replaces A.
  ScaledCopy* oldest = &scaled_[0];
  for (ScaledCopy& copy : scaled_) {
    if (copy.width == width && copy.height == height && copy.x == source.x && copy.y == source.y &&
        copy.w == source.w && copy.h == source.h) {
      slot = &copy;
      break;
    }
    if (copy.lastUse < oldest->lastUse) oldest = &copy;
  }
  const std::uint64_t use = ++scaledUses_;
  if (slot == nullptr) {  // first sight of this size: remember it, draw unscaled this time
    if (oldest->texture != nullptr) SDL_DestroyTexture(oldest->texture);
    *oldest = {source.x, source.y, source.w, source.h, width, height, nullptr, 0, use};
    return nullptr;
  }
  slot->lastUse = use;
  if (slot->texture != nullptr && slot->version == version_) return slot->texture;
  if (slot->texture == nullptr) {
    slot->texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (slot->texture == nullptr) return nullptr;
    SDL_SetTextureBlendMode(slot->texture, SDL_BLENDMODE_BLEND);
  }
  SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (scaled == nullptr) return nullptr;
  SDL_Rect from = source;
  // Blending is off so that the scaled surface receives the source's colour and alpha unchanged
  // instead of a mix with its empty pixels. It is restored right after, since surface_ stays in
  // use.
  SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
  const bool ok = SDL_BlitScaled(surface_, &from, scaled, nullptr) == 0;
  SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_BLEND);
  if (ok) {
    SDL_UpdateTexture(slot->texture, nullptr, scaled->pixels, scaled->pitch);
    // Scaled copies are drawn untinted only: an opaque one (a backdrop) is copied, not blended.
    SDL_SetTextureBlendMode(slot->texture, Opaque(*scaled) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  }
  SDL_FreeSurface(scaled);
  if (!ok) return nullptr;
  // Recorded only after a successful scale, so a failed one is tried again at the next request.
  slot->version = version_;
  return slot->texture;
}

// Builds the new surface completely before freeing the old one, so a failed allocation leaves the
// picture as it was. On success, any pointer obtained earlier from surface() is dangling.
bool Texture::Resize(int width, int height) {
  SDL_Surface* resized = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (resized == nullptr) return false;
  SDL_FillRect(resized, nullptr, 0);
  // With blending off, the old pixels are copied with their alpha intact; SDL clips whatever lies
  // outside a smaller size.
  SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(surface_, nullptr, resized, nullptr);
  SDL_SetSurfaceBlendMode(resized, SDL_BLENDMODE_BLEND);
  SDL_FreeSurface(surface_);
  surface_ = resized;
  Release();  // the renderer-side copy has the old size
  MarkChanged();
  return true;
}

// Returns the texture to the state of having no renderer; the CPU pixels stay, so the next Upload
// can rebuild the copy.
void Texture::Release() {
  for (ScaledCopy& copy : scaled_) {
    if (copy.texture != nullptr) SDL_DestroyTexture(copy.texture);
    copy = {};
  }
  if (uploaded_ != nullptr) SDL_DestroyTexture(uploaded_);
  uploaded_ = nullptr;
  owner_ = nullptr;
  uploadedVersion_ = 0;
}

void Texture::ForgetRenderer(SDL_Renderer* renderer) {
  // Release leaves the list itself alone, so it can be called during the loop.
  for (Texture* texture : LiveTextures()) {
    if (texture->owner_ == renderer) texture->Release();
  }
}

}  // namespace engine
