/*
 * Fills one promotion widget from the promotion list and keeps its icon, GIF, name and banner in
 * step with the app at index. Awake finds the parts and saves the layout's own look, Start
 * connects the touches, and RereshData picks the app and asks PromoManager for its files. The
 * answer to that request leads to RefreshIcon, RefreshGif and RefreshBanner, which copy the app
 * again from the list before drawing. hasApp_ and curApp_ are the shared state: they decide
 * between the layout's look and an app's, and what a touch opens. Answers that arrive late reach
 * the widget through a weak pointer, so they do nothing once it is gone.
 */
#include "game/ui/AppIcon.h"

#include <filesystem>
#include <system_error>

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/RegularFile.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/content/FileTool.h"
#include "game/core/PanelRequests.h"
#include "game/services/PlatformTool.h"

namespace game {
namespace {

// Points into the manager's own list and is null without a manager, so callers look it up afresh
// and TakeApp copies the entry out of it.
const std::vector<AppData>* Apps() {
  PromoManager* promo = PromoManager::Instance();
  return promo ? &promo->appList : nullptr;
}

void SetAlpha(engine::Graphic* graphic, float alpha) {
  if (graphic) graphic->color.a = alpha;
}

}  // namespace

// Only stores the paths and flags. Awake turns the paths into objects, so the fields must be read
// before it runs.
engine::Component* AppIcon::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* icon = object.AddComponent<AppIcon>();
  if (!icon) return nullptr;
  fields.Read("nameText", icon->nameTextPath_);
  fields.Read("adImage", icon->adImagePath_);
  fields.Read("newIconImage", icon->newIconImagePath_);
  fields.Read("iconImage", icon->iconImagePath_);
  fields.Read("gifImage", icon->gifImagePath_);
  fields.Read("isDefault", icon->isDefault);
  fields.Read("isShowBanner", icon->isShowBanner);
  fields.Read("isInitData", icon->isInitData);
  fields.Read("isShowName", icon->isShowName);
  fields.Read("isShowGif", icon->isShowGif);
  fields.Read("isShowAD", icon->isShowAD);
  fields.Read("isShowNewIcon", icon->isShowNewIcon);
  fields.Read("isBanner", icon->isBanner);
  return icon;
}

// An empty path means the layout has no such part and passes silently; a path that leads nowhere
// is logged. Either way the weak pointer stays empty and later code tests it. The layout's icon
// and name are saved here, before any app replaces them, because ClearIcon and ShowName put them
// back.
void AppIcon::Awake() {
  auto find = [this](const std::string& path) -> engine::GameObject* {
    if (path.empty()) return nullptr;
    if (engine::Transform* found = transform()->Find(path)) return found->gameObject();
    engine::Log::Warning("AppIcon of " + gameObject()->name() + ": no object at \"" + path + "\"");
    return nullptr;
  };
  if (engine::GameObject* o = find(nameTextPath_)) nameText = o->GetComponent<engine::Text>();
  if (engine::GameObject* o = find(adImagePath_)) adImage = o->GetComponent<engine::Image>();
  if (engine::GameObject* o = find(newIconImagePath_)) newIconImage = o->GetComponent<engine::Image>();
  if (engine::GameObject* o = find(iconImagePath_)) iconImage = o->GetComponent<engine::Image>();
  if (engine::GameObject* o = find(gifImagePath_)) {
    gifImage = o->GetComponent<engine::GifPlayer>();
    if (!gifImage) gifImage = o->AddComponent<engine::GifPlayer>();
  }
  if (engine::Image* icon = iconImage.Get()) defaultIcon_ = icon->sprite;
  if (engine::Text* text = nameText.Get()) defaultName_ = text->text();
  // No app is new before one is shown.
  if (engine::Image* badge = newIconImage.Get()) badge->gameObject()->SetActive(false);
  if (engine::Transform* banner = Sibling("bannerImg"))
    if (auto* image = banner->gameObject()->GetComponent<engine::Image>()) defaultBanner_ = image->sprite;
}

// The name and "AD" flags are applied once, here. With isInitData off the widget keeps its
// layout's look until init or RereshData is called from outside.
void AppIcon::Start() {
  if (auto* button = gameObject()->GetComponent<engine::Button>()) button->onClick.AddListener([this] { LinkToAppStore(); });
  // A banner row takes touches on the whole row.
  if (engine::Transform* touch = isBanner ? Sibling("touchArea") : nullptr)
    if (auto* button = touch->gameObject()->GetComponent<engine::Button>()) button->onClick.AddListener([this] { LinkToAppStore(); });
  if (engine::Text* text = nameText.Get()) text->gameObject()->SetActive(isShowName);
  if (engine::Image* ad = adImage.Get()) ad->gameObject()->SetActive(isShowAD);
  if (isInitData) RereshData();
}

// The icon's fade loops for ever on an image of this widget, so it has to end with the widget.
void AppIcon::OnDestroy() { iconSequence_.Kill(); }

// Paths start at the parent, because the banner's title, description, picture and touch area stand
// beside this object and not under it.
engine::Transform* AppIcon::Sibling(const char* path) const {
  engine::Transform* parent = transform()->parent();
  return parent ? parent->Find(path) : nullptr;
}

// True also means that the manager exists, which is why RefreshIcon can use
// PromoManager::Instance() without a test of its own.
bool AppIcon::ValidIndex() const {
  const std::vector<AppData>* apps = Apps();
  return apps && index >= 0 && index < static_cast<int>(apps->size());
}

// Copies the entry, so the widget does not depend on the list staying as it is. Without an app
// curApp_ keeps its old content, so hasApp_ must be tested before it is read.
void AppIcon::TakeApp() {
  const std::vector<AppData>* apps = Apps();
  hasApp_ = apps && index >= 0 && index < static_cast<int>(apps->size());
  if (hasApp_) curApp_ = apps->at(static_cast<std::size_t>(index));
}

void AppIcon::ShowName() {
  if (engine::Text* text = nameText.Get()) text->SetText(hasApp_ ? curApp_.name : defaultName_);
}

// The fade is killed first, or it would go on changing the alpha set below. Which picture is left
// depends on hasApp_ as it stands at the call.
void AppIcon::ClearIcon() {
  iconSequence_.Kill();
  iconSprite_.reset();
  if (engine::GifPlayer* gif = gifImage.Get()) gif->Clear();
  // The layout's picture stays while there is no app; an app's icon is shown once it has loaded.
  if (engine::Image* icon = iconImage.Get()) {
    icon->sprite = hasApp_ ? nullptr : defaultIcon_;
    SetAlpha(icon, icon->sprite ? 1.0f : 0.0f);
  }
}

// ClearIcon still sees the previous app's hasApp_ here; RereshData clears again if that changes.
// For example, a row that showed an app and now gets an index past the list's end first loses its
// sprite, then gets the layout's icon back.
void AppIcon::init(int appIndex) {
  index = appIndex;
  if (engine::Transform* info = Sibling("infoMask/Info")) {
    engine::Tween::KillTweensOf(info->gameObject()->GetComponent<engine::RectTransform>());
    if (auto* rect = info->gameObject()->GetComponent<engine::RectTransform>()) {
      engine::Vec2 at = rect->anchoredPosition();
      at.x = 0;
      rect->SetAnchoredPosition(at);
    }
  }
  ClearIcon();
  // Picture loads still running belong to the previous app and would put its icon or banner into
  // this row, so they stop before new ones are asked for.
  StopAllRoutines();
  RereshData();
}

void AppIcon::RereshData() {
  PromoManager* promo = PromoManager::Instance();
  if (!promo) return;
  // A default widget overwrites index here, even one that init has just set.
  if (isDefault) index = promo->GetAppIndex();
  const bool hadApp = hasApp_;
  TakeApp();
  // Clears only when the widget gains or loses its app. A refresh that goes from one app to
  // another leaves the old icon up until the new one has loaded.
  if (hasApp_ != hadApp) ClearIcon();
  ShowName();
  engine::Weak<AppIcon> self(this);
  // The callback carries no app: each refresh reads index again when it runs. The three flags are
  // handled separately, so one answer may bring any mix of icon, GIF and banner.
  promo->DownloadAppData(index, [self](bool icon, bool gif, bool banner) {
    AppIcon* widget = self.Get();
    if (!widget) return;
    if (icon) widget->RefreshIcon();
    if (gif && widget->isShowGif) widget->RefreshGif();
    if (banner) widget->RefreshBanner();
  });
}

// A refresh that comes while the widget is inactive is dropped, not kept for later. TakeApp has to
// come before the badge and the load, since both read curApp_.
void AppIcon::RefreshIcon() {
  if (!ValidIndex() || !Showing()) return;
  TakeApp();
  ShowName();
  if (engine::Image* badge = newIconImage.Get())
    badge->gameObject()->SetActive(isShowNewIcon && PromoManager::Instance()->IsNewApp(curApp_.packageName));
  engine::Weak<AppIcon> self(this);
  StartRoutine(FileTool::IEGetSprite2dFromUrl(curApp_.iconPath, [self](std::shared_ptr<engine::Sprite> sprite) {
    AppIcon* widget = self.Get();
    if (!widget) return;
    widget->iconSprite_ = std::move(sprite);
    if (engine::Image* icon = widget->iconImage.Get()) {
      icon->sprite = widget->iconSprite_;
      SetAlpha(icon, 1);
    }
    // The whole widget turns opaque once a picture has come, so a layout that starts transparent
    // appears only then.
    if (auto* group = widget->gameObject()->GetComponent<engine::CanvasGroup>()) group->alpha = 1;
    // A GIF that came first plays under the icon from now on.
    if (engine::GifPlayer* gif = widget->gifImage.Get(); gif && gif->isPlaying()) widget->IconAction();
  }));
}

// The fade may be stopped halfway, so the icon is set back to full alpha; if the GIF then turns
// out to be missing or unreadable, the icon stays fully visible.
void AppIcon::RefreshGif() {
  if (!ValidIndex() || !isShowGif || !Showing()) return;
  TakeApp();
  ShowName();
  iconSequence_.Kill();
  if (engine::Image* icon = iconImage.Get(); icon && icon->sprite) SetAlpha(icon, 1);
  engine::GifPlayer* gif = gifImage.Get();
  if (gif) gif->Stop();
  // With the error code a bad path counts as "no file" instead of throwing, and ends in the same
  // branch as a failed read.
  std::error_code error;
  const auto bytes = std::filesystem::is_regular_file(curApp_.gifPath, error)
                         ? engine::RegularFile::ReadBytes(curApp_.gifPath)
                         : engine::Result<std::vector<std::uint8_t>>(engine::Error{"missing"});
  if (!bytes || !gif) {
    engine::Log::Info("gif is null");
    if (gif) gif->Clear();
    return;
  }
  if (!gif->Play(curApp_.packageName, bytes.value())) {
    gif->Clear();
    return;
  }
  if (auto* group = gameObject()->GetComponent<engine::CanvasGroup>()) group->alpha = 1;
  IconAction();
}

void AppIcon::IconAction() {
  engine::Image* icon = iconImage.Get();
  if (!icon || !icon->sprite) return;  // the GIF alone shows until an icon is there to fade
  iconSequence_.Kill();
  iconSequence_ = engine::Sequence::Create();
  // One round lasts 4 s: the icon fades out from 1.5 to 2 s, the GIF shows alone until 3 s, and
  // the icon is back at 4 s.
  iconSequence_.Insert(1.5f, engine::TweenAlpha(icon, 0, 0.5f)).Insert(3.0f, engine::TweenAlpha(icon, 1, 1.0f)).SetLoops(-1);
}

// The texts depend on isBanner and the picture on isShowBanner, so a layout can have either
// without the other. The description is set before ScrollDescription, which measures it.
void AppIcon::RefreshBanner() {
  if (!ValidIndex() || !Showing()) return;
  TakeApp();
  ShowName();
  if (isBanner) {
    if (engine::Transform* title = Sibling("title"))
      if (auto* text = title->gameObject()->GetComponent<engine::Text>()) text->SetText(curApp_.name);
    if (engine::Transform* info = Sibling("infoMask/Info"))
      if (auto* text = info->gameObject()->GetComponent<engine::Text>()) text->SetText(curApp_.description);
    ScrollDescription();
  }
  if (!isShowBanner) return;
  engine::Transform* banner = Sibling("bannerImg");
  if (!banner) return;
  engine::Weak<AppIcon> self(this);
  StartRoutine(FileTool::IEGetSprite2dFromUrl(curApp_.bannerPath, [self](std::shared_ptr<engine::Sprite> sprite) {
    AppIcon* widget = self.Get();
    if (!widget) return;
    // The place is looked up again because the layout may have changed while the picture loaded.
    engine::Transform* place = widget->Sibling("bannerImg");
    auto* image = place ? place->gameObject()->GetComponent<engine::Image>() : nullptr;
    if (!image) return;
    widget->bannerSprite_ = std::move(sprite);
    image->sprite = widget->bannerSprite_;
    SetAlpha(image, 1);
    if (auto* group = widget->gameObject()->GetComponent<engine::CanvasGroup>()) group->alpha = 1;
  }));
}

// Ends any tween still on the text before laying it out, since each banner refresh comes through
// here again.
void AppIcon::ScrollDescription() {
  engine::Transform* mask = Sibling("infoMask");
  engine::Transform* info = Sibling("infoMask/Info");
  if (!mask || !info) return;
  auto* maskRect = mask->gameObject()->GetComponent<engine::RectTransform>();
  auto* infoRect = info->gameObject()->GetComponent<engine::RectTransform>();
  auto* text = info->gameObject()->GetComponent<engine::Text>();
  if (!maskRect || !infoRect || !text) return;
  engine::Tween::KillTweensOf(infoRect);
  const float maskWidth = maskRect->rect().width;
  const float textWidth = text->preferredSize().x;
  // A text that fits stands centred; a wider one starts at the mask's left edge and scrolls.
  infoRect->SetAnchors({0, 0}, {0, 1});
  // With the pivot on the left edge, x = 0 puts the text's start at the mask's start, and the size
  // set below is its real width.
  infoRect->SetPivot({0, 0.5f});
  if (textWidth <= maskWidth) {
    text->alignment = engine::TextAlign::Center;
    infoRect->SetSizeDelta({maskWidth, 0});
    infoRect->SetAnchoredPosition({0, 0});
    return;
  }
  text->alignment = engine::TextAlign::Left;
  infoRect->SetSizeDelta({textWidth, 0});
  infoRect->SetAnchoredPosition({0, 0});
  // The text runs 50 units past its end. With a mask of 300 and a text of 420 it rests for 2 s,
  // then moves to x = -170 in 8 s and starts over. The time is fixed, so longer texts move faster.
  engine::Sequence::Create().Insert(2.0f, engine::TweenAnchoredPositionX(infoRect, -(textWidth - maskWidth + 50), 8.0f)).SetLoops(-1);
}

void AppIcon::LinkToAppStore() {
  if (!hasApp_) {
    // A panel that is already open is not asked for again, so repeated touches do no more.
    if (!PanelRequests::IsActive(UIType::MOREGAME)) PanelRequests::ShowPanel(UIType::MOREGAME, true);
    return;
  }
  // A package name of three characters or fewer opens nothing and leaves the "new" badge as it is.
  if (curApp_.packageName.size() <= 3) return;
  PromoManager* promo = PromoManager::Instance();
  if (promo && promo->IsNewApp(curApp_.packageName)) {
    promo->SetIsNewFasle(curApp_.packageName);
    if (engine::Image* badge = newIconImage.Get()) badge->gameObject()->SetActive(false);
  }
  PlatformTool::Application_link(curApp_.packageName, kStoreApp);
}

}  // namespace game
