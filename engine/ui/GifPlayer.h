#pragma once
// Plays an animated GIF on the Image of its object, looping. Decoded animations are shared by key
// (a player given a key another player is showing reuses its frames) and let go when no player
// shows them. It runs on unscaled time, so it keeps moving under a paused game; advancing a frame
// only swaps the image's sprite.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/render/GifImage.h"

namespace engine {

class Image;

class GifPlayer : public Component {
 public:
  /// Shows the animation of `key`, decoding `bytes` unless a player already holds that key, from
  /// its first frame, playing at once. False (a warning) when the bytes are no GIF; the image is
  /// then left as it was.
  bool Play(const std::string& key, std::span<const std::uint8_t> bytes);
  /// Stops on the frame shown.
  void Stop();
  /// Stops and clears the image's sprite; the image is off while it has none.
  void Clear();

  bool isPlaying() const { return playing_; }
  const std::string& key() const { return key_; }
  int frameIndex() const { return frame_; }
  const std::shared_ptr<const GifImage>& animation() const { return animation_; }

  /// The animation shared under `key`, if a player holds it.
  static std::shared_ptr<const GifImage> Shared(const std::string& key);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Show(int frame);

  Weak<Image> image_;
  std::shared_ptr<const GifImage> animation_;
  std::string key_;
  int frame_ = 0;
  double shownFor_ = 0;  ///< seconds the current frame has been up
  bool playing_ = false;
};

}  // namespace engine
