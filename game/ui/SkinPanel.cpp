/*
 * Builds the skin shop's grid and stage and keeps both in step with the open tab. Awake binds the
 * parts by path and hooks up the tabs and events. Opening a tab runs onTypeBtn, which refills one
 * shared pool of cells for that kind, and then initView, which puts the worn skins on stage. A
 * changeSkin event reaches Preview, which reads the id against currentType, so currentType has to
 * be set before anything is previewed. Pictures are sized at the end of a frame, after their
 * controllers have been swapped.
 */
#include "game/ui/SkinPanel.h"

#include <algorithm>

#include "engine/assets/Prefab.h"
#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/content/SkinControllers.h"
#include "game/core/DelayToInvoke.h"
#include "game/core/EventManager.h"
#include "game/core/PanelRequests.h"
#include "game/flow/GameManager.h"
#include "game/ui/PanelParts.h"

namespace game {
namespace {

// Where the opponent stands in the preview, and its scale, by opponent skin.
struct RivalPlace {
  engine::Vec2 position;
  float scale;
};
// The index is the saved skinRivalId, clamped by initView: an id of 9 would take the last row,
// position (-7, 2) at scale 3.
constexpr RivalPlace kRivalPlaces[] = {{{-7, 10}, 0.38f}, {{5, 10}, 0.5f},    {{-7, 10}, 0.45f},
                                       {{-7, 10}, 0.35f}, {{30, -30}, 0.45f}, {{-7, 2}, 3.0f}};

// A kind outside 1 to 3 falls back to the player's list. The length of the list decides how many
// cells a tab shows.
const std::vector<std::string>& SkinsOf(int kind) {
  switch (kind) {
    case 1: return DataManager::skinList_Mate;
    case 2: return DataManager::ArrowNoteSkinList;
    case 3: return DataManager::ShotSkinList;
    default: return DataManager::skinList;
  }
}

// A null object or an absent child is skipped, so callers can pass on the result of a failed
// lookup.
void SetChildShown(engine::GameObject* object, const char* child, bool shown) {
  if (!object) return;
  if (engine::Transform* found = object->transform()->Find(child)) found->gameObject()->SetActive(shown);
}

void FitNative(engine::Image* image) {
  if (image) image->SetNativeSize();
}

void Scale(engine::GameObject* object, float scale) {
  if (object) object->transform()->localScale = {scale, scale, 1};
}

}  // namespace

engine::Component* SkinPanel::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* panel = object.AddComponent<SkinPanel>();
  if (!panel) return nullptr;
  ReadFields(*panel, fields);
  fields.Read("heroScale", panel->heroScale);
  fields.Read("guestHeroScale", panel->guestHeroScale);
  fields.Read("mateScale", panel->mateScale);
  fields.Read("columns", panel->columns);
  fields.Read("cellSize", panel->cellSize);
  fields.Read("spacing", panel->spacing);
  fields.Read("topMargin", panel->topMargin);
  // PlaceItem and onTypeBtn divide by columns, so a prefab value of 0 or less is raised to 1.
  panel->columns = std::max(1, panel->columns);
  return panel;
}

void SkinPanel::Awake() {
  UIBase::Awake();
  engine::Transform* root = transform();
  bgImg = FindPart<engine::Image>(root, kBgImgPath);
  bgImg_other = FindPart<engine::Image>(root, kBgImgOtherPath);
  bgPreviewObj = FindPart(root, kBgPreviewPath);
  characterPreviewObj = FindPart(root, kCharacterPreviewPath);
  if (engine::GameObject* characters = characterPreviewObj.Get()) {
    engine::Transform* stage = characters->transform();
    heroObj = FindPart(stage, "anim");
    mateObj = FindPart(stage, "mateAnim");
    rivalObj = FindPart(stage, "rivalAnim");
  }
  // A stage figure that was not found leaves its handles empty, and the users of those handles
  // test them before use.
  auto bind = [](engine::GameObject* object, engine::Weak<engine::Image>& image,
                 engine::Weak<engine::Animator>& animator) {
    if (!object) return;
    image = object->GetComponent<engine::Image>();
    animator = object->GetComponent<engine::Animator>();
  };
  bind(heroObj.Get(), previewImg_Hero, previewAC_Hero);
  bind(mateObj.Get(), previewImg_Mate, previewAC_Mate);
  bind(rivalObj.Get(), previewImg_Rival, previewAC_Rival);
  typeBtnObj = FindPart(root, kTabsPath);
  skinScrollTs = FindPart<engine::ScrollRect>(root, kScrollPath);
  itemLayout = FindPart<engine::RectTransform>(root, kItemLayoutPath);
  coinTxt = FindPart<engine::Text>(root, kCoinTextPath);

  OnClick(root, kCloseButtonPath, [this] { onCloseClick(); });
  OnClick(root, kCoinShopButtonPath, [this] { onCoinShopBtn(); });
  // Needs typeBtnObj, so it has to come after the tabs were looked up above.
  onTypeBtnClick();

  // The event carries only a skin id; Preview takes its kind from currentType.
  EventManager<GameEvent, int>::AddListener(GameEvent::changeSkin, this,
                                            [this](engine::Component*, const int& id) { Preview(id); });
  EventManager<DataEvent>::AddListener(DataEvent::DataRefresh, this, [this](engine::Component*) { ShowCoins(); });

  // Makes the player cells ahead of the first tab opening, which then finds them through ItemAt
  // instead of instantiating them.
  const int heroSkins = static_cast<int>(DataManager::skinList.size());
  for (int i = 0; i < heroSkins; ++i)
    if (SkinItem* item = ItemAt(i)) item->init(i, 0);
}

void SkinPanel::OnEnable() { onTypeBtn(0); }

// The tab objects are named by kind, "0" to "3". The lambda copies type, because the loop variable
// changes after the binding.
void SkinPanel::onTypeBtnClick() {
  engine::GameObject* tabs = typeBtnObj.Get();
  if (!tabs) return;
  for (int type = 0; type < kTabCount; ++type)
    OnClick(tabs->transform(), std::to_string(type), [this, type] { onTypeBtn(type); });
}

// Returns the living cell at the index, or makes and registers a new one when the slot is absent
// or its cell has been destroyed. A failure is logged and gives null. The index must not be
// negative.
SkinItem* SkinPanel::ItemAt(int index) {
  if (index < static_cast<int>(items_.size()))
    if (SkinItem* item = items_[static_cast<std::size_t>(index)].Get()) return item;
  engine::RectTransform* layout = itemLayout.Get();
  const std::shared_ptr<engine::Prefab> cell = engine::Prefab::Load(kItemTemplate);
  engine::GameObject* object = layout && cell ? cell->Instantiate(layout->transform()) : nullptr;
  SkinItem* item = object ? object->GetComponent<SkinItem>() : nullptr;
  if (!item) {
    // An instance without a SkinItem would otherwise stay in the layout as a stray child.
    if (object) engine::Object::Destroy(object);
    engine::Log::Error(std::string("SkinPanel: no skin item from ") + kItemTemplate);
    return nullptr;
  }
  object->SetName(std::to_string(index));  // the cells are found by their place: ".../Content/6"
  // Slots skipped by the resize hold empty handles, which the loops over items_ pass over.
  if (index >= static_cast<int>(items_.size())) items_.resize(static_cast<std::size_t>(index) + 1);
  items_[static_cast<std::size_t>(index)] = item;
  PlaceItem(*item, index);
  return item;
}

// Columns are centred around x = 0 and rows go downwards from the top margin. With the default
// grid, index 4 is column 1, row 1: x = 0 and y = -(16 + 150 + 324) = -490; index 0 lands at
// (-270, -166).
void SkinPanel::PlaceItem(SkinItem& item, int index) const {
  auto* rect = item.gameObject()->GetComponent<engine::RectTransform>();
  if (!rect) return;
  const int column = index % columns, row = index / columns;
  const float x = (static_cast<float>(column) - static_cast<float>(columns - 1) / 2) * (cellSize.x + spacing.x);
  const float y = -(topMargin + cellSize.y / 2 + static_cast<float>(row) * (cellSize.y + spacing.y));
  rect->SetAnchoredPosition({x, y});
}

void SkinPanel::onTypeBtn(int type) {
  if (type < 0 || type >= kTabCount) return;
  // The tab being opened may have fewer skins than the last one, so leftover cells must be hidden
  // before the needed ones are shown again.
  for (const engine::Weak<SkinItem>& item : items_)
    if (SkinItem* cell = item.Get()) cell->gameObject()->SetActive(false);
  SetShown(bgPreviewObj.Get(), false);
  SetShown(characterPreviewObj.Get(), true);
  if (engine::GameObject* tabs = typeBtnObj.Get()) {
    // The old tab is switched off before the new one is switched on, so pressing the open tab
    // again still leaves it marked as selected.
    engine::GameObject* old = FindPart(tabs->transform(), std::to_string(currentType));
    SetChildShown(old, "on", false);
    SetChildShown(old, "off", true);
    engine::GameObject* now = FindPart(tabs->transform(), std::to_string(type));
    SetChildShown(now, "on", true);
    SetChildShown(now, "off", false);
  }
  currentType = type;
  // The arrow and sight tabs have no figure of their own and leave the stage figure as it was.
  if (type == 0 || type == 1) {
    SetShown(heroObj.Get(), type == 0);
    SetShown(mateObj.Get(), type == 1);
  }

  const int count = static_cast<int>(SkinsOf(type).size());
  for (int i = 0; i < count; ++i) {
    SkinItem* item = ItemAt(i);
    if (!item) break;
    item->gameObject()->SetActive(true);
    item->init(i, type);
  }
  if (engine::RectTransform* layout = itemLayout.Get()) {
    // Rounds up: 10 skins in 3 columns need (10 + 2) / 3 = 4 rows, and the default sizes then give
    // a height of 32 + 1200 + 72 = 1304.
    const int rows = (count + columns - 1) / columns;
    const float height =
        2 * topMargin + static_cast<float>(rows) * cellSize.y + static_cast<float>(std::max(0, rows - 1)) * spacing.y;
    layout->SetSizeDelta({layout->sizeDelta().x, height});
  }
  initView();
}

void SkinPanel::initView() {
  const SaveData& save = SaveData::Instance();
  if (engine::Animator* hero = previewAC_Hero.Get())
    hero->SetController(SkinControllers::ChangeSkin(0, save.skinId, false));
  if (engine::Animator* mate = previewAC_Mate.Get())
    mate->SetController(SkinControllers::ChangeSkin(1, save.skinMateId, false));
  SetShown(rivalObj.Get(), false);
  engine::Weak<SkinPanel> self = this;
  // SetNativeSize measures the sprite an image holds at that moment, so the fitting waits until
  // the end of the frame in which the controllers changed. The weak handle covers a panel
  // destroyed in between.
  StartRoutine(DelayToInvoke::DelayToInvokeDo_EndOfFrame([self] {
    SkinPanel* panel = self.Get();
    if (!panel) return;
    const SaveData& state = SaveData::Instance();
    if (panel->currentType == 0)
      Scale(panel->heroObj.Get(), state.skinId == 10 ? panel->guestHeroScale : panel->heroScale);
    FitNative(panel->previewImg_Hero.Get());
    FitNative(panel->previewImg_Mate.Get());
    FitNative(panel->previewImg_Rival.Get());
    if (engine::GameObject* rival = panel->rivalObj.Get()) {
      const int at = std::clamp(state.skinRivalId, 0, static_cast<int>(std::size(kRivalPlaces)) - 1);
      if (auto* rect = rival->GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition(kRivalPlaces[at].position);
      Scale(rival, kRivalPlaces[at].scale);
      // The opponent was hidden above and appears only once it has its place and scale.
      rival->SetActive(true);
    }
  }));
  if (engine::Image* backdrop = bgImg.Get())
    if (engine::Transform* parent = backdrop->transform()->parent()) SetChildShown(parent->gameObject(), "tip", false);
  GameManager::Instance().previewImagId = currentType == 1 ? save.skinMateId : save.skinId;
  EventManager<DataEvent>::PostNotification(DataEvent::DataRefresh, this);
  ShowCoins();
  if (engine::ScrollRect* scroll = skinScrollTs.Get()) {
    // Stopped first, so that remaining scroll momentum does not carry the list away from the top.
    scroll->StopMovement();
    scroll->SetVerticalNormalizedPosition(1);
  }
}

// Swaps the controller of the open tab's figure and fits it two nested end-of-frame steps later.
// For arrows and sights only previewImagId changes.
void SkinPanel::Preview(int id) {
  if (engine::Image* other = bgImg_other.Get()) other->gameObject()->SetActive(false);
  engine::Weak<SkinPanel> self = this;
  if (currentType == 1) {
    if (engine::Animator* mate = previewAC_Mate.Get()) mate->SetController(SkinControllers::ChangeSkin(1, id, false));
    StartRoutine(DelayToInvoke::DelayToInvokeDo_EndOfFrame([self] {
      if (SkinPanel* panel = self.Get())
        panel->StartRoutine(DelayToInvoke::DelayToInvokeDo_EndOfFrame([self] {
          if (SkinPanel* later = self.Get()) later->FitMate();
        }));
    }));
  } else if (currentType == 0) {
    if (engine::Animator* hero = previewAC_Hero.Get()) hero->SetController(SkinControllers::ChangeSkin(0, id, false));
    // The id travels with the routine because the previewed skin may differ from the worn one, and
    // the scale depends on it.
    StartRoutine(DelayToInvoke::DelayToInvokeDo_EndOfFrame([self, id] {
      if (SkinPanel* panel = self.Get())
        panel->StartRoutine(DelayToInvoke::DelayToInvokeDo_EndOfFrame([self, id] {
          if (SkinPanel* later = self.Get()) later->FitHero(id);
        }));
    }));
  }
  GameManager::Instance().previewImagId = id;
}

// Skin 10 is drawn much smaller than the others, hence its own scale: 10 against 0.5 by default.
void SkinPanel::FitHero(int skin) {
  Scale(heroObj.Get(), skin == 10 ? guestHeroScale : heroScale);
  FitNative(previewImg_Hero.Get());
}

void SkinPanel::FitMate() {
  FitNative(previewImg_Mate.Get());
  Scale(mateObj.Get(), mateScale);
}

void SkinPanel::ShowCoins() {
  if (engine::Text* coins = coinTxt.Get()) coins->SetText(std::to_string(SaveData::Instance().coin));
}

void SkinPanel::onCoinShopBtn() { PanelRequests::ShowPanel(UIType::COINSHOP, false); }

void SkinPanel::onCloseClick() { ClosePanel(UIType::SKIN); }

}  // namespace game
