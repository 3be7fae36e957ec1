/*
 * Builds the banner strip once, keeps it hidden until Show, and fits its height to the ad banner's
 * each time that height changes.
 */
#include "game/ui/BannerStrip.h"

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/services/AdScreen.h"
#include "game/ui/AdOverlayParts.h"

namespace game {
namespace {

using adoverlay::Place;

constexpr const char* kObjectName = "BannerStrip";
// Above the panels, below the full-screen ads.
constexpr int kSortingOrder = 400;

}  // namespace

BannerStrip* BannerStrip::Create() {
  if (BannerStrip* existing = made_.Get()) return existing;
  engine::GameObject* root = adoverlay::MakeRoot(kObjectName, kSortingOrder);
  auto* strip = root->AddComponent<BannerStrip>();
  engine::GameObject* banner = adoverlay::MakeChild(root, "banner", Place{{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 160}});
  adoverlay::AddPicture(banner, "UI/Ads/banner", {0.9f, 0.9f, 0.9f, 1});
  adoverlay::AddClick(banner, [] { AdScreen::ClickBanner(); });
  // Creating the strip does not show it; Show does that after Create returns.
  root->SetActive(false);
  made_ = strip;
  return strip;
}

void BannerStrip::Show() {
  if (BannerStrip* strip = Create()) strip->gameObject()->SetActive(true);
}

// Uses made_ and not Create, so hiding a strip that was never made builds nothing.
void BannerStrip::Hide() {
  if (BannerStrip* existing = made_.Get()) existing->gameObject()->SetActive(false);
}

// Works only when the height differs from the one last seen; the -1 it starts with makes the first
// frame count as a change.
void BannerStrip::Update() {
  const float height = AdScreen::BannerHeight();
  if (height == shownHeight_) return;
  shownHeight_ = height;
  engine::GameObject* banner = transform()->childCount() > 0 ? transform()->GetChild(0)->gameObject() : nullptr;
  auto* rect = banner ? banner->GetComponent<engine::RectTransform>() : nullptr;
  const auto* canvas = gameObject()->GetComponent<engine::Canvas>();
  if (!rect || !canvas || canvas->scaleFactor() <= 0) return;
  // The height comes in screen pixels and the rect takes canvas units: 150 pixels at a scale of
  // 1.5 become 100 units.
  rect->SetSizeDelta({0, height / canvas->scaleFactor()});
}

}  // namespace game
