/*
 * Decodes or borrows an animation and steps an Image's sprite through its frames by elapsed time.
 * Play sets the animation and shows frame 0, Update moves on from there, and both change the
 * picture through Show. A map of weak pointers lets players share frames by key without keeping
 * them alive.
 */
#include "engine/ui/GifPlayer.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

namespace engine {
namespace {

std::map<std::string, std::weak_ptr<const GifImage>>& Animations() {
  static std::map<std::string, std::weak_ptr<const GifImage>> animations;
  [[maybe_unused]] static const bool registered = ResetRegistry::Add([] { Animations().clear(); });
  return animations;
}

}  // namespace

std::shared_ptr<const GifImage> GifPlayer::Shared(const std::string& key) {
  const auto found = Animations().find(key);
  return found == Animations().end() ? nullptr : found->second.lock();
}

void GifPlayer::Awake() {
  image_ = gameObject()->GetComponent<Image>();
  // An image without a picture would draw a flat box.
  if (Image* image = image_.Get(); image && !image->sprite) image->SetEnabled(false);
}

bool GifPlayer::Play(const std::string& key, std::span<const std::uint8_t> bytes) {
  std::shared_ptr<const GifImage> animation = Shared(key);
  // A live key wins over `bytes`, which are then not read. A failed decode returns before any
  // member changes, so a previous animation plays on.
  if (!animation) {
    auto decoded = GifImage::Decode(bytes, key);
    if (!decoded) {
      Log::Warning(decoded.error().Message());
      return false;
    }
    animation = std::make_shared<const GifImage>(std::move(decoded.value()));
    // Sweeps dead entries at each new decode, so the map doesn't grow with every key ever played.
    std::erase_if(Animations(), [](const auto& entry) { return entry.second.expired(); });
    Animations()[key] = animation;
  }
  animation_ = std::move(animation);
  key_ = key;
  playing_ = true;
  Show(0);
  return true;
}

void GifPlayer::Stop() { playing_ = false; }

void GifPlayer::Clear() {
  playing_ = false;
  animation_.reset();
  key_.clear();
  frame_ = 0;
  if (Image* image = image_.Get()) {
    image->sprite.reset();
    image->SetEnabled(false);
  }
}

void GifPlayer::Show(int frame) {
  frame_ = frame;
  shownFor_ = 0;
  if (Image* image = image_.Get()) {
    image->sprite = animation_->frames()[static_cast<std::size_t>(frame)].sprite;
    if (!image->enabled()) image->SetEnabled(true);
  }
}

void GifPlayer::Update() {
  if (!playing_ || !animation_) return;
  const auto& frames = animation_->frames();
  // With 40 ms frames, 0.03 s on the clock and a step of 0.06 s, the 90 ms pass two frames and
  // leave 0.01 s on the third.
  shownFor_ += Time::unscaledDeltaTime();
  int frame = frame_;
  // A long frame step may pass several short frames at once.
  while (shownFor_ * 1000.0 >= frames[static_cast<std::size_t>(frame)].delayMs) {
    shownFor_ -= frames[static_cast<std::size_t>(frame)].delayMs / 1000.0;
    frame = (frame + 1) % static_cast<int>(frames.size());
  }
  if (frame != frame_) {
    // Show zeroes the clock, so the remainder is put back; otherwise the animation would run slow.
    const double carried = shownFor_;
    Show(frame);
    shownFor_ = carried;
  }
}

}  // namespace engine
