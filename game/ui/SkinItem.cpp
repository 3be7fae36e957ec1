/*
 * Runs one cell of a skin list: it shows whether a skin is worn, owned, priced or unlocked by an
 * ad, and acts on its buttons. A skin is addressed by kind and id, and static helpers turn that
 * pair into names, prices and places in the save record. Purchases and ad rewards pass through
 * Unlock, which saves, and then, for the skin still shown, AfterUnlock, which previews it or
 * fetches its bundle. Items talk through two events: changeSkin clears the selection frames, and
 * DataRefresh redraws the active items from the save. DownClick starts a download, and
 * OnDownloaded or OnDownloadFailed ends it.
 */
#include "game/ui/SkinItem.h"

#include <algorithm>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteCache.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Text.h"
#include "game/content/DataManager.h"
#include "game/content/DownloadMgr.h"
#include "game/content/NetworkTool.h"
#include "game/content/SaveData.h"
#include "game/content/SkinControllers.h"
#include "game/core/DelayToInvoke.h"
#include "game/core/EventManager.h"
#include "game/core/PanelRequests.h"
#include "game/flow/GameManager.h"
#include "game/services/AdController.h"
#include "game/services/AudioManager.h"
#include "game/services/OurGameAnalysis.h"
#include "game/ui/PanelParts.h"

namespace game {
namespace {

using SkinBus = EventManager<GameEvent, int>;

// Kinds run from 0 to 3: player, partner, arrow and sight skins. kAdPlacements and kCoinEvents are
// indexed by kind, so a new kind needs an entry in both and in the switches below.
constexpr int kKinds = 4;
// The words of each kind in the rewarded placements, the coin-unlock events and the bundle addresses.
constexpr const char* kAdPlacements[kKinds] = {"UnlockSkinheroSkin", "UnlockSkinmateSkin", "UnlockSkinArrowSkin",
                                               "UnlockSkinShotSkin"};
// Kept apart from the placements because the last two entries differ: they have no "Skin" at the
// end.
constexpr const char* kCoinEvents[kKinds] = {"UnlockSkinheroSkin", "UnlockSkinmateSkin", "UnlockSkinArrow",
                                             "UnlockSkinShot"};
constexpr const char* kBundleKinds[2] = {"hero", "mate"};

// Coin prices by kind and id; 0: a rewarded ad unlocks it.
constexpr int kHeroPrices[] = {0, 0, 0, 0, 0, 0, 500, 500, 500, 0, 0};
constexpr int kMatePrices[] = {0, 0, 0, 0, 300, 500, 0, 300, 300};
constexpr int kArrowPrices[] = {0, 0, 0, 0, 600, 600};

const std::vector<std::string>* NamesOf(int kind) {
  switch (kind) {
    case 0: return &DataManager::skinList;
    case 1: return &DataManager::skinList_Mate;
    case 2: return &DataManager::ArrowNoteSkinList;
    case 3: return &DataManager::ShotSkinList;
    default: return nullptr;
  }
}

// Points into the save record itself, so a write through it changes the save in memory;
// SaveGameDataToJson has to follow to keep it. Null for an unknown kind.
std::map<std::int32_t, bool>* UnlockSetOf(SaveData& save, int kind) {
  switch (kind) {
    case 0: return &save.skinUnlockDic;
    case 1: return &save.skinMateUnlockDic;
    case 2: return &save.skinArrowUnlockDic;
    case 3: return &save.skinShotUnlockDic;
    default: return nullptr;
  }
}

std::int32_t* CurrentIdOf(SaveData& save, int kind) {
  switch (kind) {
    case 0: return &save.skinId;
    case 1: return &save.skinMateId;
    case 2: return &save.skinArrowNoteId;
    case 3: return &save.skinShotId;
    default: return nullptr;
  }
}

// The label of a skin in the rewarded placements and the coin-unlock events: the icon name of a
// player skin, the skin name of a partner skin, the id of an arrow or sight skin.
std::string LabelOf(int kind, int id) {
  // A player id outside the icon list falls through to its number: with 11 icons, id 12 gives
  // "12".
  if (kind == 0 && id >= 0 && id < static_cast<int>(DataManager::skinIconList.size()))
    return DataManager::skinIconList[static_cast<std::size_t>(id)];
  if (kind == 1) return SkinItem::NameOf(kind, id);
  return std::to_string(id);
}

// The icon of a skin and its lock overlay.
std::string IconPath(int kind, int id) {
  const std::string base = "UIPanel/SkinPanel/image/";
  const std::vector<std::string>* icons = kind == 0   ? &DataManager::skinIconList
                                          : kind == 1 ? &DataManager::skinIconList_Mate
                                                      : nullptr;
  if (icons)
    return id < static_cast<int>(icons->size()) ? base + "skin_ui_character_" + (*icons)[static_cast<std::size_t>(id)]
                                                : "";
  // File numbers start at 1 and ids at 0: arrow id 3 uses "skin_ui_arrow_4".
  if (kind == 2) return base + "skin_ui_arrow_" + std::to_string(id + 1);
  if (kind == 3) return base + "skin_ui_sight_" + std::to_string(id + 1);
  return "";
}
std::string LockPath(int kind, int id) {
  if (kind == 3) return IconPath(kind, id);  // the sight itself, tinted grey
  const std::string icon = IconPath(kind, id);
  // An empty path stays empty; with the suffix added, SetPicture would no longer skip it.
  return icon.empty() ? icon : icon + "_mask";
}

// A missing picture is the loader's warning; the image keeps what it showed.
void SetPicture(engine::Image* image, const std::string& path) {
  if (!image || path.empty()) return;
  std::shared_ptr<engine::Sprite> sprite = engine::SpriteCache::GetSprite(path);
  if (!sprite) return;
  image->sprite = std::move(sprite);
  image->SetNativeSize();
}

void PlayEffect(const char* name) {
  if (AudioManager* audio = AudioManager::Instance) audio->PlaySound(name);
}

void PostDataRefresh(engine::Component* sender) {
  EventManager<DataEvent>::PostNotification(DataEvent::DataRefresh, sender);
}

engine::GameObject* Part(engine::GameObject* buttons, const char* name) {
  if (!buttons) return nullptr;
  engine::Transform* found = buttons->transform()->Find(name);
  return found ? found->gameObject() : nullptr;
}

}  // namespace

// The kind picks the table, and an id outside it costs 0, which refreshUI reads as unlocked by an
// ad. PriceOf(1, 5) is 500, PriceOf(1, 9) is 0, and kinds 2 and 3 share a table, so id 4 costs 600
// in both.
int SkinItem::PriceOf(int kind, int id) {
  auto from = [id](const auto& prices) {
    return id >= 0 && id < static_cast<int>(std::size(prices)) ? prices[static_cast<std::size_t>(id)] : 0;
  };
  switch (kind) {
    case 0: return from(kHeroPrices);
    case 1: return from(kMatePrices);
    case 2:
    case 3: return from(kArrowPrices);
    default: return 0;
  }
}

const std::string& SkinItem::NameOf(int kind, int id) {
  static const std::string kNone;
  const std::vector<std::string>* names = NamesOf(kind);
  if (!names || id < 0 || id >= static_cast<int>(names->size())) return kNone;
  return (*names)[static_cast<std::size_t>(id)];
}

bool SkinItem::Owned(int kind, int id) {
  if (id == 0) return true;
  const std::map<std::int32_t, bool>* unlocked = UnlockSetOf(SaveData::Instance(), kind);
  if (!unlocked) return false;
  // find adds nothing to the map, where operator[] would insert an entry for a skin that was
  // merely looked at.
  const auto found = unlocked->find(id);
  return found != unlocked->end() && found->second;
}

int SkinItem::CurrentOf(int kind) {
  const std::int32_t* current = CurrentIdOf(SaveData::Instance(), kind);
  return current ? *current : 0;
}

// Tells whether a skin's resources are there to be worn now. SkinControllers is asked only about
// kinds other than 2 and 3 with an id other than 0; the rest count as present.
bool SkinItem::LiveRes(int kind, int id) {
  if (id == 0 || kind == 2 || kind == 3) return true;
  return SkinControllers::HasSkin(kind, id);
}

// Addressed by kind and id instead of by item, so a reward can be given after its cell has moved
// on or gone. Callers pass the result of LiveRes as wear: a skin whose bundle is missing is
// unlocked but not put on.
void SkinItem::Unlock(int kind, int id, bool wear) {
  SaveData& save = SaveData::Instance();
  if (std::map<std::int32_t, bool>* unlocked = UnlockSetOf(save, kind)) (*unlocked)[id] = true;
  if (wear)
    if (std::int32_t* current = CurrentIdOf(save, kind)) *current = id;
  DataManager::SaveGameDataToJson();
}

void SkinItem::Awake() {
  engine::Transform* root = transform();
  itemImg = FindPart<engine::Image>(root, kIconPath);
  heroImg_unlock = FindPart<engine::Image>(root, kLockPath);
  selectImg = FindPart<engine::Image>(root, kSelectPath);
  btnTs = FindPart(root, kButtonsPath);
  IconAnim = FindPart(root, kSpinnerPath);
  IconMask = FindPart(root, kDownloadMaskPath);
  nodownobj = Part(btnTs.Get(), "nodown");
  if (engine::GameObject* watch = Part(btnTs.Get(), "watchBtn")) adBtn = watch->GetComponent<engine::Button>();

  if (auto* preview = gameObject()->GetComponent<engine::Button>())
    preview->onClick.AddListener([this] { onPreview(); });
  OnClick(root, std::string(kButtonsPath) + "/useBtn", [this] { onUseBtn(); });
  OnClick(root, std::string(kButtonsPath) + "/coinBtn", [this] { onCoinBtn(); });
  OnClick(root, std::string(kButtonsPath) + "/watchBtn", [this] { onWatchBtn(); });

  // Another skin previewed: this one's frame goes (the previewed one shows it again after posting).
  SkinBus::AddListener(GameEvent::changeSkin, this, [this](engine::Component*, const int&) {
    if (engine::Image* select = selectImg.Get()) select->gameObject()->SetActive(false);
  });
  // A hidden item skips the redraw and keeps its old look until init or a later refresh.
  EventManager<DataEvent>::AddListener(DataEvent::DataRefresh, this, [this](engine::Component*) {
    if (gameObject()->activeInHierarchy()) refreshUI();
  });
}

void SkinItem::OnEnable() {
  // A deactivated item dropped its delayed re-enable of the video button: it is due now or later.
  const engine::Button* video = adBtn.Get();
  if (video && !video->interactable)
    ReenableAdButton(static_cast<float>(std::max(0.0, adReadyAt_ - engine::Time::timeAsDouble())));
}

void SkinItem::OnDestroy() {
  // Clearing the list alone would drop this item's hold on the units without telling the manager.
  for (const std::shared_ptr<DownloadUnit>& unit : downloads_) DownloadMgr::Instance().DeleteDownload(unit);
  downloads_.clear();
}

void SkinItem::init(int sid, int tid) {
  id = sid;
  typeId = tid;
  refreshUI();
}

// Starts with the buttons hidden and then turns on what the state calls for, so one left from
// another skin does not stay. An unowned skin shows the coin or the ad button, an owned one shows
// useBtn unless it is worn. Player skin 6, not owned, costs 500 and so shows coinBtn; skin 3, not
// owned, costs 0 and shows watchBtn.
void SkinItem::refreshUI() {
  engine::GameObject* buttons = btnTs.Get();
  engine::GameObject* use = Part(buttons, "useBtn");
  engine::GameObject* coin = Part(buttons, "coinBtn");
  engine::GameObject* watch = Part(buttons, "watchBtn");
  engine::GameObject* check = Part(buttons, "check");
  SetShown(use, false);
  SetShown(coin, false);
  SetShown(watch, false);
  SetShown(nodownobj.Get(), false);
  engine::Image* lock = heroImg_unlock.Get();
  if (lock) lock->gameObject()->SetActive(false);

  const int current = CurrentOf(typeId);
  SetPicture(itemImg.Get(), IconPath(typeId, id));
  SetPicture(lock, LockPath(typeId, id));
  if (!Owned(typeId, id)) {
    if (lock) {
      const float grey = typeId == 3 ? kLockedSightGrey : 1.0f;
      lock->color = {grey, grey, grey, 1};
      lock->gameObject()->SetActive(true);
    }
    if (const int price = PriceOf(typeId, id); price > 0) {
      // onCoinBtn charges this stored price, so it has to match the one the button shows.
      unlockPrice = price;
      SetShown(coin, true);
    } else {
      SetShown(watch, true);
    }
  } else if (current != id) {
    SetShown(use, true);
  }

  if (coin)
    if (engine::Transform* t = coin->transform()->Find("t"))
      if (auto* text = t->gameObject()->GetComponent<engine::Text>()) text->SetText(std::to_string(unlockPrice));

  SetShown(check, current == id);
  // Puts the frame back on the worn skin. Code that wants to mark a preview must call ShowSelect
  // after a refresh, not before.
  if (engine::Image* select = selectImg.Get()) select->gameObject()->SetActive(current == id);

  // A finished download comes through here: DownAnmiEnd posts the refresh while LastSkinitem is
  // still set, and this block puts isdowning back to false, which OnDownloaded itself does not do.
  if (LastSkinitem && LastSkinitem->isDownLoad) {
    isdowning = false;
    iconisplay = false;
    if (engine::GameObject* spinner = IconAnim.Get()) {
      engine::Tween::KillTweensOf(spinner->transform());
      spinner->transform()->localEulerAngles = {};
      spinner->SetActive(false);
    }
    SetShown(IconMask.Get(), false);
    SetShown(nodownobj.Get(), false);
  }
  // Comes last, because the block above hides the same mark.
  if (!CheckLiveRes()) SetShown(nodownobj.Get(), true);
}

bool SkinItem::CheckLiveRes() const { return LiveRes(typeId, id); }

void SkinItem::ShowSelect() {
  if (engine::Image* select = selectImg.Get()) select->gameObject()->SetActive(true);
}

void SkinItem::onPreview() {
  if (!CheckLiveRes()) {
    SetShown(nodownobj.Get(), true);
    DownClick();
    return;
  }
  SetShown(nodownobj.Get(), false);
  int& previewed = GameManager::Instance().previewImagId;
  if (previewed == id) return;
  PlayEffect("menuClick");
  // The post reaches this item's own listener too and hides its frame, so ShowSelect comes after.
  SkinBus::PostNotification(GameEvent::changeSkin, this, id);
  ShowSelect();
}

void SkinItem::onUseBtn() {
  if (!CheckLiveRes()) {
    onPreview();
    return;
  }
  if (std::int32_t* current = CurrentIdOf(SaveData::Instance(), typeId); current && *current != id) {
    PlayEffect("menuClick");
    *current = id;
    // The save is changed and written before DataRefresh is posted, since the items redraw from
    // it.
    DataManager::SaveGameDataToJson();
    PostDataRefresh(this);
  }
  if (GameManager::Instance().previewImagId == id) return;
  PlayEffect("menuClick");
  SkinBus::PostNotification(GameEvent::changeSkin, this, id);
  ShowSelect();
}

void SkinItem::AfterUnlock(bool live) {
  // Posted first: the redraw moves the frame to the worn skin and hides the buttons of a locked
  // one, and the steps below then set the frame or the download mark on top of that.
  PostDataRefresh(this);
  if (live) {
    SkinBus::PostNotification(GameEvent::changeSkin, this, id);
    PlayEffect("unlock_song");
    ShowSelect();
    return;
  }
  PlayEffect("unlock_song");
  SetShown(nodownobj.Get(), true);
  DownClick();
  SetShown(IconMask.Get(), true);
}

void SkinItem::onCoinBtn() {
  SaveData& save = SaveData::Instance();
  if (save.coin < unlockPrice) {
    PanelRequests::ShowTip("Lack of coins!", 1.5f, false);
    PlayEffect("menuClick");
    return;
  }
  // Taken before Unlock, whose save then writes the new balance and the unlocked skin together.
  save.coin -= unlockPrice;
  const bool live = CheckLiveRes();
  Unlock(typeId, id, live);
  if (typeId >= 0 && typeId < kKinds) OurGameAnalysis::Event(kCoinEvents[typeId], LabelOf(typeId, id));
  AfterUnlock(live);
}

void SkinItem::ReenableAdButton(float seconds) {
  engine::Weak<engine::Button> button = adBtn;
  StartRoutine(DelayToInvoke::DelayToInvokeDo(
      [button] {
        if (engine::Button* b = button.Get()) b->interactable = true;
      },
      seconds));
}

void SkinItem::onWatchBtn() {
  if (engine::Button* video = adBtn.Get()) {
    video->interactable = false;
    // Kept as a point in time, so OnEnable can work out the rest after the routine was dropped.
    adReadyAt_ = engine::Time::timeAsDouble() + kAdButtonSeconds;
    ReenableAdButton(kAdButtonSeconds);
  }
  if (typeId < 0 || typeId >= kKinds) return;
  const int kind = typeId, skin = id;
  engine::Weak<SkinItem> self = this;
  AdController::Instance().ShowRewardAd(
      [self, kind, skin](bool success, AdType) {
        // Without success nothing is unlocked; the button comes back by its own delay either way.
        if (!success) return;
        const bool live = LiveRes(kind, skin);
        Unlock(kind, skin, live);
        SkinItem* item = self.Get();
        // The cell may show another skin by now (the player changed tabs while the ad played):
        // the reward is the requested skin's all the same.
        if (item && item->typeId == kind && item->id == skin)
          item->AfterUnlock(live);
        else
          PostDataRefresh(item);
      },
      kAdPlacements[kind], LabelOf(kind, skin));
}

void SkinItem::DownClick() {
  // A download under way is not started twice, and kinds 2 and 3 have no entry in kBundleKinds.
  if ((typeId != 0 && typeId != 1) || isdowning) return;
  DownAnmiStart();
  DownLoadSkin(kBundleKinds[typeId], DataManager::SkinBundleName(NameOf(typeId, id)));
  isdowning = true;
}

void SkinItem::AddCurItem() { LastSkinitem = CurSkinItem{typeId, id, true}; }

void SkinItem::DownLoadSkin(std::string_view typeName, std::string_view skinname) {
  AddCurItem();
  if (!NetworkTool::IsNetworkReachability()) return;  // the spinner turns on until the item refreshes
  const std::string name(skinname);
  downLoadBundle({name}, {DataManager::SkinBundleUrl(typeName, skinname)}, {DataManager::abBundlePath + "/" + name});
}

void SkinItem::downLoadBundle(const std::vector<std::string>& names, const std::vector<std::string>& urls,
                              const std::vector<std::string>& savePaths) {
  // The lists are read in parallel, so the shortest sets the count: 2 names with 1 address give 1
  // download.
  const std::size_t count = std::min({names.size(), urls.size(), savePaths.size()});
  engine::Weak<SkinItem> self = this;
  for (std::size_t i = 0; i < count; ++i) {
    auto unit = std::make_shared<DownloadUnit>();
    unit->name = names[i];
    unit->downUrl = urls[i];
    unit->savePath = savePaths[i];
    unit->completeFun += [self](DownloadUnit&) {
      if (SkinItem* item = self.Get()) item->OnDownloaded();
    };
    unit->errorFun += [self](DownloadUnit&, const std::string&) {  // the manager logs the failure
      if (SkinItem* item = self.Get()) item->OnDownloadFailed();
    };
    downloads_.push_back(unit);
    DownloadMgr::Instance().DownloadAsync(std::move(unit));
  }
}

void SkinItem::OnDownloaded() {
  downloads_.clear();
  IsDownLoadFinshi = true;
  // LastSkinitem names the skin that was asked for; the cell may show another by now. The name is
  // copied before LastSkinitem is reset below.
  const std::string skin = NameOf(LastSkinitem ? LastSkinitem->type : typeId, LastSkinitem ? LastSkinitem->id : id);
  DownAnmiEnd();
  if (!LastSkinitem || LastSkinitem->type == typeId) {
    SkinBus::PostNotification(GameEvent::changeSkin, this, id);
    ShowSelect();
  }
  LastSkinitem.reset();
  OurGameAnalysis::Event("Skin_" + skin, "AssestBundle", "downloadSuccess");
}

void SkinItem::OnDownloadFailed() {
  // Stop retrying: a press on the item starts over, from what was already received.
  for (const std::shared_ptr<DownloadUnit>& unit : downloads_) DownloadMgr::Instance().DeleteDownload(unit);
  downloads_.clear();
  // DownClick refuses to start while this is true, so a later press depends on it.
  isdowning = false;
  const std::string skin = NameOf(LastSkinitem ? LastSkinitem->type : typeId, LastSkinitem ? LastSkinitem->id : id);
  DownAnmiEnd();
  OurGameAnalysis::Event("Skin_" + skin, "AssestBundle", "downloadFailed");
}

void SkinItem::DownAnmiStart() {
  engine::GameObject* spinner = IconAnim.Get();
  if (!spinner) return;
  spinner->SetActive(true);
  engine::Transform* turn = spinner->transform();
  // Kills a turn still running before another starts, so two do not drive the same rotation. A
  // full linear turn of -360 ends where it began, so the endless restart shows no jump.
  engine::Tween::KillTweensOf(turn);
  turn->localEulerAngles = {};
  engine::TweenLocalRotation(turn, {0, 0, -360}, kSpinnerTurnSeconds)
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Restart);
  iconisplay = true;
}

void SkinItem::DownAnmiEnd() {
  if (engine::GameObject* spinner = IconAnim.Get()) {
    // The tween has no end of its own, so it has to be killed here.
    engine::Tween::KillTweensOf(spinner->transform());
    spinner->transform()->localEulerAngles = {};
    spinner->SetActive(false);
  }
  iconisplay = false;
  SetShown(IconMask.Get(), false);
  SetShown(nodownobj.Get(), false);
  PostDataRefresh(this);
}

void SkinItem::AginCheck() {
  // Repeated calls start no second download while isdowning is set, as DownClick then returns at
  // once.
  if (!CheckLiveRes()) DownClick();
}

}  // namespace game
