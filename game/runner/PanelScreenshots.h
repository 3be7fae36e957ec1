#pragma once
// The `--screenshot-on PANEL:FILE` pictures of a run: each the first frame that begins with its
// panel fully shown (active, its show animation done), drawn into an off-screen surface that is
// the draw target for those frames only.
#include <string>
#include <vector>

#include "game/runner/PlayOptions.h"

namespace engine {
class OffscreenRenderer;
}

namespace game {

class PanelScreenshots {
 public:
  /// `surface` may be null when there are no requests; it outlives this object.
  PanelScreenshots(std::vector<PanelScreenshotRequest> requests, engine::OffscreenRenderer* surface)
      : requests_(std::move(requests)), taken_(requests_.size(), false), surface_(surface) {}

  /// Input phase: makes the surface the draw target when a panel asked for is fully shown.
  void BeforeRender();
  /// End of frame: saves the armed pictures; false when one could not be written (error line).
  bool AfterRender();
  /// Error lines for the requests never taken; false when there was one.
  bool CheckAllTaken(std::string_view command);

 private:
  std::vector<PanelScreenshotRequest> requests_;
  std::vector<bool> taken_;
  std::vector<std::size_t> armed_;
  engine::OffscreenRenderer* surface_;
};

}  // namespace game
