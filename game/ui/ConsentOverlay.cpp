/*
 * Builds the consent form from code once, keeps it inactive, and afterwards only switches it on
 * and off. Open makes it if needed and shows it; Close hides it but never creates it. The weak
 * made_ is the one link between these calls, so a destroyed overlay is simply built again.
 */
#include "game/ui/ConsentOverlay.h"

#include "engine/core/GameObject.h"
#include "game/services/AdScreen.h"
#include "game/ui/AdOverlayParts.h"

namespace game {
namespace {

using adoverlay::Place;

constexpr const char* kObjectName = "ConsentOverlay";
constexpr int kSortingOrder = 650;

// The button's click passes its own consent value to AdScreen, so the two buttons differ only in
// look, place and answer.
engine::GameObject* Button(engine::GameObject* parent, const char* name, const char* text, float x, bool consent) {
  engine::GameObject* button = adoverlay::MakeChild(parent, name, Place{{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {x, 80}, {380, 120}});
  adoverlay::AddPicture(button, consent ? "UI/Common/btn_green" : "UI/Common/btn_blue",
                        consent ? engine::Color{0.2f, 0.7f, 0.3f, 1} : engine::Color{0.3f, 0.4f, 0.7f, 1});
  adoverlay::AddClick(button, [consent] { AdScreen::AnswerConsentForm(consent); });
  engine::GameObject* label = adoverlay::MakeChild(button, "text", adoverlay::kFullScreen);
  adoverlay::AddLabel(label, text, 40, engine::Color::White());
  return button;
}

}  // namespace

ConsentOverlay* ConsentOverlay::Create() {
  if (ConsentOverlay* existing = made_.Get()) return existing;
  engine::GameObject* root = adoverlay::MakeRoot(kObjectName, kSortingOrder);
  auto* overlay = root->AddComponent<ConsentOverlay>();
  engine::GameObject* dim = adoverlay::MakeChild(root, "dim", adoverlay::kFullScreen);
  adoverlay::AddPicture(dim, "UI/Common/dim", {0, 0, 0, 0.6f});
  engine::GameObject* card = adoverlay::MakeChild(root, "bg", Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 1100}});
  adoverlay::AddPicture(card, "UI/Ads/consent_bg", {0.95f, 0.95f, 0.97f, 1});
  // Below the form's header band (y 12..160 from the top), above the buttons.
  engine::GameObject* text = adoverlay::MakeChild(card, "text", Place{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 20}, {-120, -440}});
  adoverlay::AddLabel(text,
                      "This app asks for your consent to use your personal data to show you ads that suit you. "
                      "You can still see ads without it.",
                      40, {0.1f, 0.1f, 0.15f, 1});
  // Offsets of 210 and -210 with a width of 380 put the buttons at 20..400 and -400..-20 from the
  // card's middle: a gap of 40, and 50 left to each edge of the 900 wide card.
  Button(card, "consentBtn", "Consent", 210, true);
  Button(card, "refuseBtn", "Do not consent", -210, false);
  // Hidden until Open, so Create can be called ahead of time without showing the form.
  root->SetActive(false);
  made_ = overlay;
  return overlay;
}

bool ConsentOverlay::Open() {
  ConsentOverlay* overlay = Create();
  if (!overlay) return false;
  overlay->gameObject()->SetActive(true);
  return true;
}

void ConsentOverlay::Close() {
  // Reads made_ directly, because Create would build a form just to hide it.
  if (ConsentOverlay* existing = made_.Get()) existing->gameObject()->SetActive(false);
}

}  // namespace game
