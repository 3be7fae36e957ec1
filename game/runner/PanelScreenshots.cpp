/*
 * Takes each requested panel picture at most once, in two steps per frame. The first step picks
 * the open requests whose panel is fully shown and turns drawing to the surface; the second saves
 * that surface to their files. taken_ runs parallel to requests_, and armed_ carries the picked
 * indices from one step to the other.
 */
#include "game/runner/PanelScreenshots.h"

#include "engine/core/Log.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

bool FullyShown(UIType type) {
  UIManager* manager = UIManager::Instance();
  if (!manager) return false;
  const auto found = manager->PanelDict().find(type);
  const UIBase* panel = found == manager->PanelDict().end() ? nullptr : found->second.Get();
  return panel && panel->fullyShown();
}

}  // namespace

void PanelScreenshots::BeforeRender() {
  armed_.clear();
  for (std::size_t i = 0; i < requests_.size(); ++i)
    if (!taken_[i] && FullyShown(requests_[i].panel)) armed_.push_back(i);
  if (!armed_.empty() && surface_) engine::Renderer::SetTarget(surface_);
}

bool PanelScreenshots::AfterRender() {
  if (armed_.empty()) return true;
  bool written = true;
  for (std::size_t i : armed_) {
    const PanelScreenshotRequest& shot = requests_[i];
    // Set before the save, so a failed write is reported once and neither retried on later frames
    // nor reported again by CheckAllTaken.
    taken_[i] = true;
    if (surface_ && surface_->SavePng(shot.file)) {
      engine::Log::Info("screenshot of " + std::string(UIName(shot.panel)) + ": " + shot.file);
    } else {
      engine::Log::Error("cannot write the screenshot '" + shot.file + "'");
      written = false;
    }
  }
  armed_.clear();
  // Drawing is turned back only if the surface is still the target; another target set meanwhile
  // stays.
  if (surface_ && engine::Renderer::target() == surface_) engine::Renderer::SetTarget(nullptr);
  return written;
}

bool PanelScreenshots::CheckAllTaken(std::string_view command) {
  bool all = true;
  for (std::size_t i = 0; i < requests_.size(); ++i) {
    if (taken_[i]) continue;
    engine::Log::Error(std::string(command) + ": the panel " + std::string(UIName(requests_[i].panel)) +
                       " was never fully shown, so the screenshot '" + requests_[i].file + "' was not taken");
    // Marked as taken so that a second call does not repeat the error.
    taken_[i] = true;
    all = false;
  }
  return all;
}

}  // namespace game
