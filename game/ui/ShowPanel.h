#pragma once
// The results display object: kept across scene loads, it opens the loading panel at start, turns
// a run's results into the result panel, and a defeat into the revive panel, after a defeat clip
// for the songs that have one or an interstitial for the others.
#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/video/VideoClip.h"
#include "game/core/SongData.h"

namespace game {

class GameDataUI;

class ShowPanel : public engine::Component {
 public:
  /// The defeat clips, loaded by these resource paths when the object is created.
  static constexpr std::array<std::string_view, 3> kClipPaths = {"Video/defeat_0", "Video/defeat_1",
                                                                 "Video/defeat_2"};
  std::array<std::shared_ptr<const engine::VideoClip>, 3> videoClips;
  /// The object of the defeat clips' player (a full-screen picture on the UI canvas), made on first use.
  engine::Weak<engine::GameObject> VideoPlayer;
  /// Opens the loading panel when it starts (off when a run is started from the command line).
  bool openLoadOnStart = true;

  /// A song's defeat clip and how long it plays before the revive panel.
  struct DefeatVideo {
    int clip = 0;
    float waitSeconds = 0;
  };
  /// The first row of the defeat table that matches `song`; none: an interstitial comes first.
  static std::optional<DefeatVideo> DefeatVideoOf(const SongData& song);

  /// Opens the result panel for a results record.
  void ShowGameOverUI(const GameDataUI& overdata);
  /// A defeat: the song's clip and then the revive panel, or ReviveSusADs.
  void ShowReviveUI();
  /// An interstitial, then the revive panel whatever its answer.
  void ReviveSusADs();

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::GameObject* VideoObject();
};

}  // namespace game
