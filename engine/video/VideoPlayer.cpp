/*
 * Plays a clip by matching decoded frames against a clock. Play prepares the decoder and texture
 * on demand, Update adds the frame's delta time to time_, and both call Catch, which decodes until
 * the next frame lies in the future. That frame waits inside the decoder, marked by pending_ and
 * pendingTime_, until its time comes. Whatever rewinds or replaces the decoder must therefore
 * clear pending_ as well.
 */
#include "engine/video/VideoPlayer.h"

#include <SDL.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

VideoPlayer::VideoPlayer() = default;

// A copy shares the clip and settings; it makes its own decoder and picture when it plays.
VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : PictureSource(other),
      clipName(other.clipName),
      isLooping(other.isLooping),
      playOnAwake(other.playOnAwake),
      clip_(other.clip_) {}

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetClip(std::shared_ptr<const VideoClip> clip) {
  playing_ = false;
  decoder_.reset();
  clip_ = std::move(clip);
  time_ = 0;
  pending_ = false;
  // The old texture is kept for reuse if the next clip has the same size, but clearing this hides
  // the old clip's frame.
  shown_ = false;
}

double VideoPlayer::length() const { return clip_ != nullptr ? clip_->length() : 0; }

void VideoPlayer::Awake() {
  if (playOnAwake && clip_ != nullptr) Play();
}

bool VideoPlayer::Prepare() {
  if (clip_ == nullptr) {
    Log::Warning("VideoPlayer on " + gameObject()->name() + ": no clip to play");
    return false;
  }
  if (decoder_ == nullptr) {
    auto opened = VideoDecoder::Open(clip_);
    if (!opened) {
      Log::Warning(opened.error().message);
      return false;
    }
    decoder_ = std::move(opened.value());
    pending_ = false;
  }
  if (texture_ == nullptr || texture_->width() != clip_->width() || texture_->height() != clip_->height()) {
    shown_ = false;
    texture_ = Texture::Blank(clip_->width(), clip_->height(), "Video " + clip_->name());
    picture_ = Sprite::Whole(texture_, "Video " + clip_->name());
    if (picture_ == nullptr) {
      // Without the reset, the next call would find a texture of the right size and skip making
      // the picture.
      texture_.reset();
      return false;
    }
  }
  return true;
}

bool VideoPlayer::Play() {
  if (!Prepare()) return false;
  // Set before Catch, which may clear it again on a failure or at the end of the clip.
  playing_ = true;
  if (!Catch()) return false;
  return true;
}

void VideoPlayer::Stop() {
  playing_ = false;
  time_ = 0;
  pending_ = false;
  if (decoder_ != nullptr) {
    if (auto back = decoder_->Rewind(); !back) Fail(back.error().message);
  }
}

void VideoPlayer::Fail(const std::string& why) {
  Log::Warning("VideoPlayer on " + gameObject()->name() + ": " + why);
  playing_ = false;
  // Dropping the decoder makes the next Play open a new one, which starts at the first packet.
  decoder_.reset();
  pending_ = false;
}

void VideoPlayer::Update() {
  if (!playing_) return;
  time_ += Time::deltaTime();
  Catch();
}

bool VideoPlayer::Catch() {
  // A little slack so a frame due at exactly this time is shown despite rounding of its stamp.
  constexpr double kSlack = 1e-4;
  SDL_Surface* surface = texture_->surface();
  for (;;) {
    if (!pending_) {
      auto next = decoder_->Next();
      if (!next) {
        Fail(next.error().message);
        return false;
      }
      if (!next.value().has_value()) {
        // The last frame has been shown: loop or end once its time is over.
        if (time_ + kSlack < clip_->length()) return true;
        if (isLooping) {
          if (auto back = decoder_->Rewind(); !back) {
            Fail(back.error().message);
            return false;
          }
          // Subtracting keeps the overshoot: with a 2 s clip, 2.03 becomes 0.03. The slack can let
          // the end come slightly early, so a negative result is raised to 0.
          time_ -= clip_->length();
          if (time_ < 0) time_ = 0;
          continue;
        }
        playing_ = false;
        time_ = clip_->length();
        // The state is final before the callback runs, and nothing is changed after it.
        if (onEnd) onEnd(*this);
        return true;
      }
      pendingTime_ = *next.value();
      pending_ = true;
    }
    // With frames at 0, 0.04 and 0.08 and time_ at 0.05, the first two are converted in turn and
    // the third stays pending.
    if (pendingTime_ > time_ + kSlack) return true;
    decoder_->Convert(static_cast<std::uint8_t*>(surface->pixels), surface->pitch);
    texture_->MarkChanged();
    pending_ = false;
    shown_ = true;
  }
}

}  // namespace engine
