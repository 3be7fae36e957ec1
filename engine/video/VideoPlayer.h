#pragma once
// Plays a video clip onto the quads linked to it: the current frame lives in one texture, updated in
// place, and every SpriteRenderer whose `pictureSource` is this player and whose material is
// "BG/VideoMaterial" draws it. It advances with scaled game time, so it stands still in a pause and
// under time scale 0. After the first frame nothing is allocated per frame.
#include <memory>
#include <string>

#include "engine/core/Callback.h"
#include "engine/render/PictureSource.h"

namespace engine {

class Texture;
class VideoClip;
class VideoDecoder;
struct Sprite;

class VideoPlayer : public PictureSource {
 public:
  /// The clip to play; set it before Play (a new clip starts from its first frame).
  void SetClip(std::shared_ptr<const VideoClip> clip);
  const std::shared_ptr<const VideoClip>& clip() const { return clip_; }
  /// The name the clip was found by (a bundle entry or a resource path), for messages.
  std::string clipName;
  bool isLooping = false;
  bool playOnAwake = false;
  /// Called once when a clip that does not loop reaches its end (the player stops on its last frame).
  Callback<void(VideoPlayer&)> onEnd;

  /// Starts (or resumes) at the current time, showing that frame at once; false, with a warning,
  /// when there is no clip or it cannot be decoded.
  bool Play();
  /// Stops and goes back to the start (the frame shown stays until the next Play).
  void Stop();
  bool isPlaying() const { return playing_; }
  /// Seconds into the clip.
  double time() const { return time_; }
  /// The clip's length in seconds (0 without a clip).
  double length() const;
  /// The picture of the current frame (null before the first Play).
  const std::shared_ptr<Sprite>& frame() const { return picture_; }
  /// What linked quads draw: the frame last shown of the current clip (it stays after a Stop and at
  /// the end); null before Play has shown one, and after SetClip until the new clip's first frame.
  const Sprite* picture() const override { return shown_ ? picture_.get() : nullptr; }

  VideoPlayer();
  VideoPlayer(const VideoPlayer& other);
  ~VideoPlayer() override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  bool Prepare();
  /// Shows every frame whose start is at or before time_; false when decoding failed.
  bool Catch();
  void Fail(const std::string& why);

  std::shared_ptr<const VideoClip> clip_;
  std::unique_ptr<VideoDecoder> decoder_;
  std::shared_ptr<Texture> texture_;
  std::shared_ptr<Sprite> picture_;
  double time_ = 0;
  double pendingTime_ = 0;  ///< start of the decoded frame not yet shown
  bool pending_ = false;
  bool playing_ = false;
  bool shown_ = false;  ///< a frame of the current clip is in the picture
};

}  // namespace engine
