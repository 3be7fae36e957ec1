#pragma once
// A picture kept as a CPU surface (RGBA, 8 bits a channel) and uploaded lazily to whichever SDL
// renderer draws it, so one texture serves the window, an off-screen target, or no renderer at all.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

class Texture {
 public:
  /// Loads a PNG by resource path ("Game/Notes/default/left_note"); never a path outside the
  /// resources. Nothing (and a warning) when it cannot be read. Shared: free by dropping the last pointer.
  /// A path decoded ahead (TexturePrefetch) takes that decode's pixels.
  static std::shared_ptr<Texture> Load(std::string_view path);
  /// Decodes PNG bytes held in memory, e.g. an entry of a bundle. Nothing (and an error line) for
  /// other bytes or a picture whose header declares more pixels than the image_max_pixels setting.
  static std::shared_ptr<Texture> FromMemory(std::span<const std::uint8_t> bytes, std::string name);
  /// Why FromMemory would refuse these bytes before decoding them (not a PNG, or more pixels than
  /// image_max_pixels); empty when it would decode them.
  static std::string CheckPng(std::span<const std::uint8_t> bytes);
  /// FromMemory's decode alone, safe on any thread: an RGBA32 surface the caller owns, or null (and a
  /// log line naming `name`).
  static SDL_Surface* DecodePng(std::span<const std::uint8_t> bytes, const std::string& name);
  /// Copies a surface of any format; the caller keeps (and frees) `surface`.
  static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::string name);
  /// A blank (transparent) texture of the given size in pixels.
  static std::shared_ptr<Texture> Blank(int width, int height, std::string name);

  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  const std::string& name() const { return name_; }
  int width() const;
  int height() const;
  /// The CPU pixels (RGBA32); after writing to them call MarkChanged so the next draw re-uploads.
  SDL_Surface* surface() const { return surface_; }
  /// Tells the texture its pixels changed.
  void MarkChanged() { ++version_; }
  /// Grows or shrinks the picture, keeping the pixels at the top-left; false when out of memory.
  bool Resize(int width, int height);
  /// The renderer-side copy for `renderer`, uploaded on first use and again after a change.
  /// Owned by the texture; valid until the texture changes, is destroyed, or the renderer goes.
  SDL_Texture* Upload(SDL_Renderer* renderer);
  /// How many times pixels were sent to a renderer (for tests of lazy upload).
  int uploadCount() const { return uploads_; }
  /// The pixels of `source` scaled (nearest texel) to `width` x `height` for `renderer`, so a
  /// software renderer can blend them without scaling. Made only once a size is asked for again
  /// in a later call (sizes that change every frame stay unscaled); null until then or on failure.
  /// A few sizes are kept, owned like Upload's copy.
  SDL_Texture* UploadScaled(SDL_Renderer* renderer, const SDL_Rect& source, int width, int height);

  /// Forgets every renderer-side copy that belongs to `renderer` (called before it is destroyed).
  static void ForgetRenderer(SDL_Renderer* renderer);

 private:
  Texture(SDL_Surface* surface, std::string name);
  void Release();

  struct ScaledCopy {
    int x = 0, y = 0, w = 0, h = 0;  ///< source pixels
    int width = 0, height = 0;       ///< scaled size; 0 for a free slot
    SDL_Texture* texture = nullptr;  ///< null until the size is asked for twice
    std::uint64_t version = 0;
    std::uint64_t lastUse = 0;
  };
  static constexpr int kScaledCopies = 4;

  SDL_Surface* surface_ = nullptr;
  std::string name_;
  SDL_Renderer* owner_ = nullptr;
  SDL_Texture* uploaded_ = nullptr;
  ScaledCopy scaled_[kScaledCopies];
  std::uint64_t scaledUses_ = 0;
  std::uint64_t version_ = 1;
  std::uint64_t uploadedVersion_ = 0;
  int uploads_ = 0;
};

}  // namespace engine
