/*
 * Fills one row of a scrolling song list and carries its song from a button press into the game
 * scene. updateItem turns a row number into a song or a promotion and ShowSong draws it, taking
 * sprites from a cache shared by the rows. Buying or watching an ad records the unlock in SaveData
 * and then joins the ordinary play path: OnClikPlay, an interstitial, OnPlay, the scene load and
 * finally InitGame. Locks, stars and difficulty are read back from SaveData, and a DataRefresh
 * event makes an enabled row draw itself again.
 */
#include "game/ui/SongItem.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteSheet.h"
#include "game/content/DataManager.h"
#include "game/content/NetworkTool.h"
#include "game/content/SaveData.h"
#include "game/content/SongRules.h"
#include "game/core/DelayToInvoke.h"
#include "game/core/EventManager.h"
#include "game/core/PanelRequests.h"
#include "game/flow/GameManager.h"
#include "game/flow/LoadScene.h"
#include "game/flow/PlayController.h"
#include "game/services/AdController.h"
#include "game/services/AudioManager.h"
#include "game/services/OurGameAnalysis.h"
#include "game/ui/AppIcon.h"

namespace game {
namespace {

constexpr engine::Color kOpaqueWhite{1, 1, 1, 1};
constexpr engine::Color kClearWhite{1, 1, 1, 0};
// Ordered by difficulty value, 0 to 2, which MenuArt uses as the index.
constexpr const char* kDiffLabels[] = {"home_ui_txt_easy", "home_ui_txt_normal", "home_ui_txt_hard"};
constexpr const char* kBackgrounds[] = {"home_ui_bg_3", "home_ui_bg_4", "home_ui_bg_5", "home_ui_bg_6"};

void PlayEffect(const char* name) {
  if (AudioManager* audio = AudioManager::Instance) audio->PlaySound(name);
}

void Save() { DataManager::SaveGameDataToJson(); }

void Show(engine::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}
// Null in gives null out, and Show ignores null, so a part absent from the template can be passed
// through both without a check.
engine::GameObject* Child(engine::GameObject* object, const char* path) {
  if (!object) return nullptr;
  engine::Transform* found = object->transform()->Find(path);
  return found ? found->gameObject() : nullptr;
}
// Unlike Child, this needs a root that is not null.
template <class T>
T* ComponentAt(engine::Transform* root, const char* path) {
  engine::Transform* found = root->Find(path);
  return found ? found->gameObject()->GetComponent<T>() : nullptr;
}

// The sprites rows look up, found once per atlas and song-list version, so that refilling a row
// as the list scrolls looks nothing up by name. Covers missing from the atlas of songs of the "new"
// series come from the cover bundle, opened once for all of them and closed again at once.
class MenuArt {
 public:
  static MenuArt& Get() {
    static MenuArt art;
    return art;
  }

  // Gives null for a value outside 0 to 2. Like the other getters it calls Follow first, so a
  // sprite from a replaced atlas is not handed out.
  std::shared_ptr<engine::Sprite> Label(int value) {
    Follow();
    return value >= 0 && value < 3 ? labels_[value] : nullptr;
  }
  // The argument must be 0 to 3; refreshUI ensures this by passing a remainder of 4 that it has
  // checked for being negative.
  std::shared_ptr<engine::Sprite> Background(int which) {
    Follow();
    return backgrounds_[which];
  }
  std::shared_ptr<engine::Sprite> Cover(const SongData& song) {
    Follow();
    // The key is the song's address, so an entry holds only while that object stays the same song.
    // A null sprite is stored too, which spares a repeated search for a cover that does not exist.
    if (const auto found = covers_.find(&song); found != covers_.end()) return found->second;
    std::shared_ptr<engine::Sprite> sprite = DataManager::SongAtlasSprite(DataManager::CoverName(song));
    if (!sprite && song.tag == "new") {
      OpenOnlineCovers();
      if (const auto online = online_.find(DataManager::CoverName(song)); online != online_.end()) sprite = online->second;
    }
    covers_.emplace(&song, sprite);
    return sprite;
  }
  /// A fill of the list looks for the cover bundle again when it was not there before.
  void RetryMissingBundle() {
    if (onlineOpened_ && !bundleFound_) {
      onlineOpened_ = false;
      // Covers looked up while the bundle was absent were cached as null; unless they are dropped,
      // the bundle would not be consulted for them again.
      covers_.clear();
    }
  }
  void Reset() { *this = MenuArt(); }

 private:
  // Starts over when the atlas or the announced song list changed.
  void Follow() {
    const engine::SpriteSheet* atlas = DataManager::songAtlas.get();
    const std::string& version = SaveData::Instance().NewSongListMd5;
    // The atlas is compared by address and the song list by its version text; a change in either
    // empties the whole cache.
    if (resolved_ && atlas == atlas_ && version == version_) return;
    // Has to precede the assignments below, since it wipes them. The version reference stays valid
    // because it points into SaveData, not into this object.
    Reset();
    resolved_ = true;
    atlas_ = atlas;
    version_ = version;
    for (int i = 0; i < 3; ++i) labels_[i] = DataManager::SongAtlasSprite(kDiffLabels[i]);
    for (int i = 0; i < 4; ++i) backgrounds_[i] = DataManager::SongAtlasSprite(kBackgrounds[i]);
  }

  // Loads the covers of the "new" songs in one go, so the bundle need not stay open while the list
  // scrolls.
  void OpenOnlineCovers() {
    if (onlineOpened_) return;
    // Set before the attempt, so that a failed one is not repeated for every cover; only
    // RetryMissingBundle or a reset allows another.
    onlineOpened_ = true;
    online_.clear();
    const std::filesystem::path file = std::filesystem::path(DataManager::abBundlePath) / "onlinesongicon";
    std::error_code error;
    // With an empty folder the path would be a bare relative name, looked up in the working
    // directory, so that case counts as not found. The error_code overload keeps a file system
    // error from throwing.
    bundleFound_ = !DataManager::abBundlePath.empty() && std::filesystem::exists(file, error);
    if (!bundleFound_) return;
    // A bundle that cannot be opened is a warning of the loader's.
    const std::shared_ptr<engine::AssetBundle> bundle = engine::AssetBundle::LoadFromFile(file);
    if (!bundle) return;
    for (const std::shared_ptr<SongData>& song : DataManager::SongList) {
      if (!song || song->tag != "new") continue;
      const std::string name = DataManager::CoverName(*song);
      if (online_.contains(name) || DataManager::SongAtlasSprite(name)) continue;
      std::shared_ptr<engine::Sprite> sprite = bundle->Contains(name) ? bundle->LoadAsset<engine::Sprite>(name) : nullptr;
      if (!sprite) engine::Log::Warning("Sprite not found in AssetBundle: " + name);
      // A missing sprite is entered as null, so songs sharing a cover name cause one lookup and
      // one warning.
      online_.emplace(name, std::move(sprite));
    }
    // The sprites in online_ are used after this, so the unload must leave loaded assets alone,
    // which is what false asks for.
    bundle->Unload(false);
  }

  bool resolved_ = false;
  // Kept for comparison only and not dereferenced, so it may outlive the atlas it points to.
  const engine::SpriteSheet* atlas_ = nullptr;
  std::string version_;
  std::shared_ptr<engine::Sprite> labels_[3];
  std::shared_ptr<engine::Sprite> backgrounds_[4];
  std::unordered_map<const SongData*, std::shared_ptr<engine::Sprite>> covers_;
  std::unordered_map<std::string, std::shared_ptr<engine::Sprite>> online_;
  // Opened but not found is the one state in which RetryMissingBundle clears the way for another
  // try.
  bool onlineOpened_ = false;
  bool bundleFound_ = false;
};

// Uses find rather than operator[], so that drawing a row adds no entry to the saved data. Null
// means the song has no record yet.
const SongInfo* InfoOf(const SongData& song) {
  const auto& infos = SaveData::Instance().songInfo;
  const auto found = infos.find(song.SongID);
  return found == infos.end() ? nullptr : &found->second;
}
const SongDiff* DiffOf(const SongData& song) {
  const auto& diffs = SaveData::Instance().songDiff;
  const auto found = diffs.find(song.SongID);
  return found == diffs.end() ? nullptr : &found->second;
}

// The song can start without a network: its stage and music are built in or already downloaded.
bool StartsOffline(const SongData& song) {
  // Built-in music alone is not enough, nor is a built-in stage alone; without both, the song's
  // files must have been downloaded.
  const SongTraits rules = SongRules::Of(song);
  return (rules.Has(SongTrait::BuiltInMusic) && rules.Has(SongTrait::BuiltInStage)) || DataManager::checkSongAssest(song);
}

}  // namespace

engine::Component* SongItem::FromPrefab(engine::GameObject& object, engine::PrefabFields& /*fields*/) {
  return object.AddComponent<SongItem>();
}

// Empties the sprite cache shared by the rows; the next lookup fills it again.
void SongItem::ResetClassState() { MenuArt::Get().Reset(); }

// Promotions sit at rows 3, 9, 15 and so on. Row 4 gives promo 1 and song 4 - 1 = 3; row 9 gives
// (9 - 3) / 6 + 1 = promotion 2; row 10 gives song 10 - 2 = 8. In a song row promoIndex counts the
// promotions above it. Song numbers are not checked against the list here, so updateItem has to do
// it.
SongRow SongItem::RowOf(int index, int songs, bool withPromotions) {
  if (!withPromotions) return {false, 0, index};
  if (index > 3) {
    const int promo = (index - 3) / 6 + 1;
    if ((index - 3) % 6 == 0) return {true, promo, 0};
    return {false, promo, index - promo};
  }
  // A short list gets its promotion directly after its last song: with two songs, row 2 already
  // shows promotion 1.
  if (index == 3 || index >= songs) return {true, 1, 0};
  return {false, 0, index};
}

void SongItem::Awake() {
  engine::Transform* root = transform();
  auto object = [root](const char* path) -> engine::GameObject* {
    engine::Transform* found = root->Find(path);
    return found ? found->gameObject() : nullptr;
  };
  infoObj = object(kInfoPath);
  promoObj = object(kPromoPath);
  flagObj = object(kFlagPath);
  starObj = object(kStarPath);
  btnObj = object(kBtnPath);
  diffSelector_ = object(kDiffPath);
  songBgImg = ComponentAt<engine::Image>(root, kBgPath);
  peopleImg = ComponentAt<engine::Image>(root, kCoverPath);
  songNameTxt = ComponentAt<engine::Text>(root, kNamePath);
  diffImg = ComponentAt<engine::Image>(root, kDiffLabelPath);
  if (engine::GameObject* promo = promoObj.Get()) appIcon = promo->GetComponentInChildren<AppIcon>(true);
  if (!infoObj || !btnObj) engine::Log::Warning("SongItem of " + gameObject()->name() + ": no \"info\" or \"info/btn\"");

  engine::GameObject* buttons = btnObj.Get();
  if (engine::GameObject* free = Child(buttons, "free")) playBtn = free->GetComponent<engine::Button>();
  if (engine::GameObject* video = Child(buttons, "video")) adButton = video->GetComponent<engine::Button>();
  if (engine::Button* play = playBtn.Get()) play->onClick.AddListener([this] { OnClikPlay(); });
  if (engine::Button* video = adButton.Get()) video->onClick.AddListener([this] { OnVideoBtn(); });
  if (auto* coin = ComponentAt<engine::Button>(root, "info/btn/coin")) coin->onClick.AddListener([this] { OnBuyBtn(); });
  if (auto* left = ComponentAt<engine::Button>(root, "info/diff/left")) left->onClick.AddListener([this] { onChangeDiffBtn(true); });
  if (auto* right = ComponentAt<engine::Button>(root, "info/diff/right")) right->onClick.AddListener([this] { onChangeDiffBtn(false); });
  // The buffer for the upper-case name is reused on each refill, so scrolling seldom allocates for
  // it.
  upperName_.reserve(64);
}

// The row listens only while enabled; OnDisable removes the listener again.
void SongItem::OnEnable() {
  EventManager<DataEvent>::AddListener(DataEvent::DataRefresh, this, [this](engine::Component*) { updateItem(index); });
  // The button may have been hidden during its wait after a press, so it starts enabled whether or
  // not that wait finished.
  if (engine::Button* video = adButton.Get()) video->interactable = true;
}

void SongItem::OnDisable() { EventManager<DataEvent>::RemoveListener(this); }

void SongItem::init(int row, const SongDataList& scrollList) {
  songDataList = scrollList;
  // Comes before the row is drawn, so that a cover bundle downloaded since the last fill is used
  // at once.
  MenuArt::Get().RetryMissingBundle();
  updateItem(row);
}

void SongItem::updateItem(int row) {
  index = row;
  const int songs = static_cast<int>(songDataList.size());
  // While the game over panel is active the list holds songs only, so row and song numbers are
  // equal.
  const SongRow shown = RowOf(row, songs, !PanelRequests::IsActive(UIType::GAMEOVER));
  if (shown.isPromo) {
    isPromo = true;
    promoIndex = shown.promoIndex;
    Show(promoObj.Get(), true);
    Show(infoObj.Get(), false);
    gameObject()->SetName("promo" + std::to_string(promoIndex));
    // Promotions count from 1, while the icon is given an index from 0.
    if (AppIcon* icon = appIcon.Get()) icon->init(promoIndex - 1);
    return;
  }
  isPromo = false;
  promoIndex = shown.promoIndex;
  // RowOf can name a song past the end of the list. Such a row is logged and its drawing stays as
  // it was.
  if (shown.song < 0 || shown.song >= songs || !songDataList[static_cast<std::size_t>(shown.song)]) {
    engine::Log::Warning("SongItem: row " + std::to_string(row) + " has no song");
    return;
  }
  songData = songDataList[static_cast<std::size_t>(shown.song)];
  ShowSong(*songData);
}

void SongItem::ShowSong(SongData& song) {
  Show(infoObj.Get(), true);
  Show(promoObj.Get(), false);
  gameObject()->SetName(song.SongID);
  if (engine::Text* name = songNameTxt.Get()) {
    upperName_.assign(song.SongName);
    // The parameter is unsigned char because toupper is undefined for negative values, which bytes
    // beyond ASCII can have as plain char.
    std::transform(upperName_.begin(), upperName_.end(), upperName_.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    name->SetText(upperName_);
  }
  ShowArt(song);
  if (engine::GameObject* flags = flagObj.Get()) {
    engine::GameObject* hot = Child(flags, "hot");
    engine::GameObject* fresh = Child(flags, "new");
    // Rows are reused, so the marks of the previous song are cleared before this one's are set.
    Show(hot, false);
    Show(fresh, false);
    if (song.isHot == 1) Show(hot, true);
    if (song.isNew == 1) Show(fresh, true);
  }
  refreshUI();
  if (engine::Image* art = peopleImg.Get()) {
    // Covers of the "new" series sit slightly lower, at 7.5 instead of 11.1, and are enlarged by a
    // quarter.
    const bool online = song.tag == "new";
    if (auto* rect = art->gameObject()->GetComponent<engine::RectTransform>())
      rect->SetAnchoredPosition({rect->anchoredPosition().x, online ? 7.5f : 11.1f});
    const float scale = online ? 1.25f : 1.0f;
    art->transform()->localScale = {scale, scale, 1};
  }
}

void SongItem::ShowArt(const SongData& song) {
  engine::Image* art = peopleImg.Get();
  if (!art) return;
  std::shared_ptr<engine::Sprite> sprite = MenuArt::Get().Cover(song);
  // A missing cover is made transparent, and the sprite is replaced even by null, so a reused row
  // does not keep the last song's picture. The test must come before the move, which empties the
  // pointer.
  art->color = sprite ? kOpaqueWhite : kClearWhite;
  art->sprite = std::move(sprite);
  art->SetNativeSize();
}

void SongItem::SetDiffLabel(int value) {
  engine::Image* label = diffImg.Get();
  if (!label) return;
  // An unknown value or a missing sprite keeps the label already shown.
  if (std::shared_ptr<engine::Sprite> sprite = MenuArt::Get().Label(value)) label->sprite = std::move(sprite);
  label->SetNativeSize();
}

// Brings difficulty, buttons, stars and background in line with the saved state. It writes nothing
// to the save, so it can run on every DataRefresh.
void SongItem::refreshUI() {
  SongData* song = songData.get();
  if (!song) return;
  if (const SongDiff* diff = DiffOf(*song)) {
    diffValue = diff->DiffValu;
    if (diffValue >= 0 && diffValue <= 2) SetDiffLabel(diffValue);
    else if (engine::Image* label = diffImg.Get()) label->SetNativeSize();
  } else {
    // A song without a saved choice counts as normal, value 1, and its difficulty suffix is
    // emptied.
    SetDiffLabel(1);
    diffValue = 1;
    song->Difficulty.clear();
  }

  const SongInfo* info = InfoOf(*song);
  // A price of 0 or less makes a song playable without any saved record.
  const bool playable = (info && info->isUnlock) || song->unlockNum <= 0;
  engine::GameObject* buttons = btnObj.Get();
  engine::GameObject* free = Child(buttons, "free");
  engine::GameObject* video = Child(buttons, "video");
  engine::GameObject* coin = Child(buttons, "coin");
  engine::GameObject* selector = diffSelector_.Get();
  if (playable) {
    Show(starObj.Get(), true);
    ShowStars();
    Show(free, true);
    Show(video, false);
    Show(coin, false);
    Show(selector, song->SongID != "1001");
  } else {
    // A locked song with no record is offered for coins.
    const bool onlyVideo = info && info->onlyVideo;
    Show(starObj.Get(), false);
    Show(free, false);
    // A song unlocked only by a rewarded ad offers its video button, centred; a song for coins
    // offers the coin button alone (the video button keeps its place beside it).
    Show(video, onlyVideo);
    Show(coin, !onlyVideo);
    if (!onlyVideo && coin) {
      if (auto* price = ComponentAt<engine::Text>(coin->transform(), "txt")) {
        // The digits are not terminated; the string_view built from the end pointer carries their
        // length.
        const auto end = std::to_chars(coinText_, coinText_ + sizeof coinText_ - 1, song->unlockNum).ptr;
        price->SetText(std::string_view(coinText_, static_cast<std::size_t>(end - coinText_)));
      }
    }
    if (video)
      if (auto* rect = video->GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition({onlyVideo ? 0.0f : -214.0f, 0});
    Show(selector, false);
  }

  int id = 0;
  const auto [end, error] = std::from_chars(song->SongID.data(), song->SongID.data() + song->SongID.size(), id);
  // The background follows the id: "1006" gives 1006 % 4 = 2, the third entry of kBackgrounds. An
  // id that does not start with a number, or leaves a negative remainder, keeps the previous
  // background.
  if (error == std::errc() && id % 4 >= 0)
    if (engine::Image* bg = songBgImg.Get())
      if (std::shared_ptr<engine::Sprite> sprite = MenuArt::Get().Background(id % 4)) bg->sprite = std::move(sprite);
}

// Lights as many stars as the record holds for the saved difficulty: with DiffValu 1 and
// star_normal 2, the first two are on. A song with no saved difficulty or no record shows none.
void SongItem::ShowStars() {
  engine::GameObject* stars = starObj.Get();
  if (!stars || !songData) return;
  const SongDiff* diff = DiffOf(*songData);
  const SongInfo* info = InfoOf(*songData);
  int count = 0;
  if (diff && info) {
    if (diff->DiffValu == 0) count = info->star_easy;
    else if (diff->DiffValu == 1) count = info->star_normal;
    else if (diff->DiffValu == 2) count = info->star_hard;
  }
  static constexpr const char* kOn[] = {"s1/on", "s2/on", "s3/on"};
  static constexpr const char* kOff[] = {"s1/off", "s2/off", "s3/off"};
  for (int k = 1; k <= 3; ++k) {
    const bool on = diff && count >= k;
    Show(Child(stars, kOn[k - 1]), on);
    Show(Child(stars, kOff[k - 1]), !on);
  }
}

void SongItem::onChangeDiffBtn(bool isLeft) {
  PlayEffect("menuClick");
  if (!songData) return;
  diffValue += isLeft ? -1 : 1;
  // The choice wraps round: left from 0 gives -1 and so 2, right from 2 gives 3 and so 0.
  if (diffValue < 0) diffValue = 2;
  if (diffValue > 2) diffValue = 0;
  SetDiffLabel(diffValue);
  songData->Difficulty = SaveData::Diff(diffValue);
  // Creates the entry if the song had none. It must be written before ShowStars, which reads the
  // saved value and not diffValue.
  SaveData::Instance().songDiff[songData->SongID].DiffValu = diffValue;
  songData->SongJsonName = songData->SongName + SaveData::Diff(diffValue);
  Save();
  ShowStars();
}

// Creates the song's record when it is missing, and writes the save file. songData must be set,
// which both callers check.
void SongItem::Unlocked() {
  SaveData::Instance().songInfo[songData->SongID].isUnlock = true;
  Save();
}

void SongItem::OnBuyBtn() {
  if (!songData) return;
  SaveData& save = SaveData::Instance();
  if (save.coin < songData->unlockNum) {
    PlayEffect("menuClick");
    PanelRequests::ShowTip("Lack of coins!", 1.5f, false);
    return;
  }
  PlayEffect("unlock_song");
  // Taken before Unlocked, whose save then stores the payment and the unlock together.
  save.coin -= songData->unlockNum;
  Unlocked();
  OnClikPlay();
  EventManager<DataEvent>::PostNotification(DataEvent::DataRefresh, this);
}

void SongItem::OnVideoBtn() {
  if (engine::Button* video = adButton.Get()) {
    video->interactable = false;
    // The row and its button may be destroyed before the wait ends, so the routine holds only a
    // weak handle.
    engine::Weak<engine::Button> button = video;
    StartRoutine(DelayToInvoke::DelayToInvokeDo(
        [button] {
          if (engine::Button* b = button.Get()) b->interactable = true;
        },
        kAdButtonSeconds));
  }
  engine::Weak<SongItem> self = this;
  AdController::Instance().ShowRewardAd(
      [self](bool success, AdType) {
        SongItem* item = self.Get();
        // An ad that was not completed unlocks nothing, and neither does a reward arriving after
        // the row is gone.
        if (!success || !item || !item->songData) return;
        item->Unlocked();
        PlayEffect("unlock_song");
        if (PanelRequests::IsActive(UIType::GAMEOVER))
          EventManager<GameEvent>::PostNotification(GameEvent::HideGameOverInter, item);
        item->OnClikPlay();
        EventManager<DataEvent>::PostNotification(DataEvent::DataRefresh, item);
      },
      "UnlockSongVideo", "");
}

void SongItem::OnClikPlay() {
  StartRoutine(DelayToInvoke::DelayToInvokeDo_EndOfFrame([] {
    if (AudioManager* audio = AudioManager::Instance) {
      audio->PlaySound("menuConfirm");
      audio->StopBGM();
    }
  }));
  if (!songData) return;
  // With no network, only a song whose files are already on the device goes on; otherwise the
  // offline panel opens and the press ends here.
  if (!NetworkTool::IsNetworkReachability() && !StartsOffline(*songData)) {
    PanelRequests::ShowPanel(UIType::OffNetPanel, false);
    return;
  }
  engine::Weak<SongItem> self = this;
  // The ad's result is ignored: the song starts 0.1 seconds after the callback whether an ad was
  // shown or not. The row is checked again at each step, since it may disappear while waiting.
  AdController::Instance().ShowInterstitialAd([self](bool, AdType) {
    if (SongItem* item = self.Get()) item->StartRoutine(DelayToInvoke::DelayToInvokeDo([self] {
      if (SongItem* later = self.Get()) later->OnPlay();
    }, 0.1f));
  });
}

void SongItem::OnPlay() {
  if (!songData) return;
  // Records the difficulty on display, so a song whose selector was never touched gets an entry
  // with value 1.
  SaveData::Instance().songDiff[songData->SongID].DiffValu = diffValue;
  OurGameAnalysis::Event("song_" + songData->SongName, "play");
  GameManager::Instance().curSong = songData;
  LoadScene* scenes = LoadScene::Instance();
  if (!scenes) {
    engine::Log::Error("SongItem: no scene flow to load " + songData->SongName + " with");
    return;
  }
  engine::Weak<SongItem> self = this;
  // The callback owns the song, so its assets can be loaded even if the row was destroyed with the
  // menu; only InitGame needs the row itself.
  std::shared_ptr<SongData> song = songData;
  scenes->LoadGameScene(song, [self, song] {
    // The previous bundles are released before those of this song are loaded.
    DataManager::ABUnload();
    DataManager::ABLoadAssets(*song);
    if (SongItem* item = self.Get()) item->InitGame();
  });
}

// Runs after the game scene has loaded, since it needs that scene's PlayController. When the
// controller refuses the song, nothing further happens here.
void SongItem::InitGame() {
  if (!songData) return;
  if (!PlayController::instance) {
    engine::Log::Error("SongItem: no game scene to start " + songData->SongName + " in");
    return;
  }
  if (!PlayController::instance->InitGame(songData)) return;
  engine::Log::Info("FSMAnimBPM " + std::to_string(PlayController::FSMAnimBPM));
}

}  // namespace game
