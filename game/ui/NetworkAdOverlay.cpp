/*
 * Builds the ad overlay in code and keeps it in step with AdScreen, which owns the countdown and
 * decides when closing is allowed. Open creates the object if needed and activates it; from then
 * on Update advances AdScreen and redraws from its state. Taps are passed straight to AdScreen,
 * and Close merely hides the object for reuse.
 */
#include "game/ui/NetworkAdOverlay.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/services/AdScreen.h"
#include "game/ui/AdOverlayParts.h"

namespace game {
namespace {

using adoverlay::Place;

constexpr const char* kObjectName = "NetworkAdOverlay";
// Above the panel layer (100) and the own ads' overlay, below the frame-rate overlay.
constexpr int kSortingOrder = 600;

// Kinds without a caption of their own break out of the switch to the general one.
const char* TitleOf(AdScreen::Kind kind) {
  switch (kind) {
    case AdScreen::Kind::Rewarded:
    case AdScreen::Kind::VideoRewarded:
      return "Watch to the end for your reward";
    case AdScreen::Kind::AppOpen:
      return "Welcome back";
    case AdScreen::Kind::Interstitial:
    case AdScreen::Kind::VideoInterstitial:
      break;
  }
  return "Advertisement";
}

}  // namespace

// Returns the existing overlay if there is one; otherwise the new one is left inactive, so
// building it shows nothing until Open.
NetworkAdOverlay* NetworkAdOverlay::Create() {
  if (NetworkAdOverlay* existing = made_.Get()) return existing;
  engine::GameObject* root = adoverlay::MakeRoot(kObjectName, kSortingOrder);
  auto* overlay = root->AddComponent<NetworkAdOverlay>();

  // The card fills the screen and is made first, so the parts added after it lie on top.
  engine::GameObject* card = adoverlay::MakeChild(root, "bg", adoverlay::kFullScreen);
  adoverlay::AddPicture(card, "UI/Ads/network_ad_bg", {0.12f, 0.14f, 0.22f, 1});
  adoverlay::AddClick(card, [] { AdScreen::ClickAd(); });

  engine::GameObject* badge = adoverlay::MakeChild(root, "badge", Place{{0, 1}, {0, 1}, {0, 1}, {40, -60}, {80, 48}});
  adoverlay::AddPicture(badge, "UI/Ads/badge_ad", {0.95f, 0.75f, 0.1f, 1});

  // The card's picture leaves its top left free for the caption (y 300..420 from the top).
  engine::GameObject* heading = adoverlay::MakeChild(root, "title", Place{{0, 1}, {0, 1}, {0, 1}, {60, -300}, {900, 120}});
  overlay->title = adoverlay::AddLabel(heading, "Advertisement", 56, engine::Color::White());
  if (engine::Text* caption = overlay->title.Get()) caption->alignment = engine::TextAlign::Left;

  engine::GameObject* ring = adoverlay::MakeChild(root, "countdown", Place{{1, 1}, {1, 1}, {1, 1}, {-40, -40}, {120, 120}});
  adoverlay::AddPicture(ring, "UI/Ads/countdown", {0, 0, 0, 0.5f});
  engine::GameObject* seconds = adoverlay::MakeChild(ring, "time", adoverlay::kFullScreen);
  overlay->time = adoverlay::AddLabel(seconds, "", 48, engine::Color::White());
  overlay->countdown = ring;

  engine::GameObject* close = adoverlay::MakeChild(root, "closeBtn", Place{{1, 1}, {1, 1}, {1, 1}, {-50, -180}, {100, 100}});
  adoverlay::AddPicture(close, "UI/Ads/close", {0.9f, 0.9f, 0.9f, 1});
  adoverlay::AddClick(close, [] { AdScreen::CloseAd(); });
  overlay->closeBtn = close;

  root->SetActive(false);
  made_ = overlay;
  return overlay;
}

bool NetworkAdOverlay::Open() {
  NetworkAdOverlay* overlay = Create();
  if (!overlay) return false;
  overlay->gameObject()->SetActive(true);
  if (engine::Text* label = overlay->title.Get()) label->SetText(TitleOf(AdScreen::ShownKind()));
  overlay->Refresh();
  return true;
}

void NetworkAdOverlay::Close() {
  if (NetworkAdOverlay* existing = made_.Get()) existing->gameObject()->SetActive(false);
}

void NetworkAdOverlay::Update() {
  // Unscaled time keeps the countdown running while game time is stopped. Advancing before the
  // refresh lets the ring and close button show this frame's state.
  AdScreen::Advance(engine::Time::unscaledDeltaTime());
  Refresh();
}

void NetworkAdOverlay::Refresh() {
  const float remaining = AdScreen::Remaining();
  if (engine::GameObject* ring = countdown.Get()) ring->SetActive(remaining > 0);
  // Rounded up, so 4.2 seconds left reads 5 and the last second reads 1. The text is rewritten
  // only when this number changes; the initial -1 makes the first refresh write it.
  const int whole = static_cast<int>(std::ceil(remaining));
  if (engine::Text* label = time.Get(); label && whole != shownSeconds_) {
    shownSeconds_ = whole;
    label->SetText(std::to_string(whole));
  }
  if (engine::GameObject* button = closeBtn.Get()) button->SetActive(AdScreen::CanClose());
}

}  // namespace game
