// The main menu over its real prefab: the rows of the song list and their recycling, a song entry's
// states and actions (difficulty, stars, buying, the rewarded unlock, starting offline), and the
// category tabs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/flow/GameManager.h"
#include "game/services/AdController.h"
#include "game/services/AudioManager.h"
#include "game/ui/AppIcon.h"
#include "game/ui/MainPanel.h"
#include "game/ui/SongItem.h"
#include "game/ui/SongScroll.h"
#include "game/ui/TipPanel.h"
#include "engine/ui/GifPlayer.h"
#include "game/services/PlatformTool.h"
#include "game/services/PromoManager.h"
#include "tests/game/services/PromoServer.h"
#include "tests/game/ui/PanelFixture.h"
#include "tests/game/ui/PromoPictures.h"

namespace game {
namespace {

// Row by row, "s<k>" for song k and "p<k>" for promotion slot k.
std::string Rows(int songs) {
  std::string rows;
  // The loop covers songs plus promotion slots because the slots take rows of their own. Four
  // songs with one slot make five rows, and nine songs with two slots make eleven.
  for (int i = 0; i < songs + SongScroll::PromoSlots(songs); ++i) {
    const SongRow row = SongItem::RowOf(i, songs, true);
    // Wrapping the letter in std::string makes the pluses join text; without it two character
    // pointers would be added, which does not compile. The separator is empty for the first row,
    // so the result has no leading space.
    rows += (rows.empty() ? "" : " ") + std::string(row.isPromo ? "p" : "s") +
            std::to_string(row.isPromo ? row.promoIndex : row.song);
  }
  return rows;
}

TEST(SongRows, SongsMixWithPromotionSlots) {
  // The first slot comes after three songs, at row 3, which pushes song 3 down to row 4.
  EXPECT_EQ(Rows(4), "s0 s1 s2 p1 s3");
  // After the first slot at row 3 the next one stands six rows on, at row 9, with five songs
  // between them.
  EXPECT_EQ(Rows(9), "s0 s1 s2 p1 s3 s4 s5 s6 s7 p2 s8");
  // Two songs do not reach row 3, so the slot moves up to the end of the list instead of leaving a
  // gap.
  EXPECT_EQ(Rows(2), "s0 s1 p1");
  EXPECT_EQ(Rows(0), "p1");
  // The result panel's list has no promotion slots.
  EXPECT_EQ(SongItem::RowOf(3, 5, false), (SongRow{false, 0, 3}));
}

// Checks the row mapping as a whole: over all rows of a list, the songs must come out exactly once
// and the slot numbers must run 1, 2, 3 without a gap. A mapping that is off by one after a slot
// would skip a song or show one twice.
TEST(SongRows, EverySongShowsOnceWhateverTheLength) {
  for (int songs = 0; songs <= 120; ++songs) {
    SCOPED_TRACE(songs);
    std::vector<int> seen(static_cast<std::size_t>(songs));
    // Slot numbers start at 1, so 0 stands for no slot seen yet.
    int lastPromo = 0;
    for (int i = 0; i < songs + SongScroll::PromoSlots(songs); ++i) {
      const SongRow row = SongItem::RowOf(i, songs, true);
      if (row.isPromo) {
        EXPECT_EQ(row.promoIndex, lastPromo + 1);
        lastPromo = row.promoIndex;
      } else {
        // These two are ASSERT rather than EXPECT because the song number indexes the vector just
        // below; a value out of range has to end the test before that.
        ASSERT_GE(row.song, 0);
        ASSERT_LT(row.song, songs);
        ++seen[static_cast<std::size_t>(row.song)];
      }
    }
    for (int count : seen) EXPECT_EQ(count, 1);
  }
}

std::shared_ptr<SongData> MakeSong(int id, std::string name, std::string tag = "chapter1-7", std::string unlockType = "",
                                   int price = 0) {
  // Builds a song and also writes its entry in the shared save data, so calling this is enough to
  // make the song locked or unlocked. Tests that clear or change songInfo have to do so in the
  // right order around this call.
  auto song = std::make_shared<SongData>();
  song->SongID = std::to_string(id);
  song->SongName = std::move(name);
  // Copied from the song's own field because the parameter has just been moved from. The same
  // holds for unlockType below.
  song->SongJsonName = song->SongName;
  song->SongScene = "scene7";
  song->Player1 = "hero";
  song->Player2 = "rival";
  song->tag = std::move(tag);
  song->unlockType = std::move(unlockType);
  song->unlockNum = price;
  // The index operator creates the entry when there is none and otherwise reuses it, so stars
  // already recorded under this ID stay as they are.
  SongInfo& info = SaveData::Instance().songInfo[song->SongID];
  // A song without an unlock type starts out unlocked; one of type "coin" or "video" starts
  // locked, and "video" also marks it as unlocked by an ad alone.
  info.isUnlock = song->unlockType.empty();
  info.onlyVideo = song->unlockType == "video";
  return song;
}

// Fixture for tests on the real menu prefab. It fills the static song lists, shows the menu
// through the panel manager, and reads the result back through small lookups. The lookups accept a
// missing panel, entry or child and return a value that the expectations do not match, so a broken
// prefab shows up as a failed check rather than a crash.
class MainMenu : public test::PanelTest {
 protected:
  MainMenu() {
    DataManager::LoadSongAtlas();
    // Effects are checked through AudioManager::Instance, so the component has to exist before a
    // test taps a button.
    engine::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    // Rewarded today: the daily reward stays away unless a test asks for it.
    SaveData::Instance().rewardTime = DateTime::Now().ToText();
    // Plain panels stand in for the ones the menu opens while their own prefabs are not in the tree.
    for (const char* name : {"OffNetPanel", "RewardPanel", "MoreGamePanel"}) {
      const std::filesystem::path file =
          dir_.path() / "resources/UIPanel" / name / "prefab" / (std::string(name) + ".json");
      // A prefab that is already there is kept; the plain panel is written just for the names that
      // lack one.
      if (std::filesystem::exists(file)) continue;
      // An output file stream does not create missing directories, so the folders have to come
      // first.
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << R"({"name": ")" << name << R"(", "components": [{"type": "RectTransform"}, {"type": "UIBase"}]})";
    }
  }

  /// A catalogue of `count` songs; every third one of series "smoker".
  void Catalogue(int count) {
    // Both containers are emptied because Add fills both; clearing just one would leave the tabs
    // and the full list showing different songs.
    DataManager::SongList.clear();
    DataManager::SeriesSongDict.clear();
    // The remainder is 0 for i = 0, 3, 6, 9 and so on, and those songs go to "smoker". A catalogue
    // of 12 therefore has four of them, with IDs 2000, 2003, 2006 and 2009.
    for (int i = 0; i < count; ++i) Add(MakeSong(2000 + i, "song" + std::to_string(i), i % 3 ? "chapter1-7" : "smoker"));
  }
  void Add(std::shared_ptr<SongData> song) {
    // The series takes a copy of the pointer first, since the move in the next statement empties
    // it. Both containers then share one SongData, so a change made through either is seen in
    // both.
    DataManager::SeriesSongDict[song->tag].push_back(song);
    DataManager::SongList.push_back(std::move(song));
  }

  /// Shows the menu and runs its first frame; with `settle`, also until the entries have slid in.
  MainPanel* ShowMenu(bool settle = true) {
    // A panel of another type gives null here. The check after it does not stop the test, so the
    // caller may receive null and has to pass it to helpers that accept it or assert on it.
    auto* menu = dynamic_cast<MainPanel*>(manager->ShowPanel(UIType::MAIN, false));
    EXPECT_NE(menu, nullptr);
    Step();
    if (settle) StepSeconds(1.5);
    return menu;
  }
  SongScroll* List(MainPanel* menu) { return menu ? menu->songScroll.Get() : nullptr; }
  /// The list's rows and entries in use, -1 without a list.
  struct Counts {
    // The default of -1 cannot be mistaken for a real count, not even that of an empty list.
    int rows = -1, entries = -1;
  };
  Counts Rows(MainPanel* menu) {
    const SongScroll* list = List(menu);
    return list ? Counts{list->totalCount, list->maxItemActive} : Counts{};
  }
  void Refill(MainPanel* menu) {
    // Fills the list again from the top with the full catalogue, for tests that need a second fill
    // or that change the catalogue while the menu may already be up.
    if (SongScroll* list = List(menu)) list->initScroll(DataManager::SongList, 0);
  }
  engine::Transform* Content(MainPanel* menu) {
    SongScroll* list = List(menu);
    return list && list->content ? list->content->transform() : nullptr;
  }
  /// The entry showing song `id`, found by its name as scripts find it.
  SongItem* Cell(const std::string& id) {
    // The entry's object is named after the song ID it shows at the moment. Entries are recycled,
    // so a pointer from here stands for that song just as long as its row stays in use.
    engine::GameObject* cell = engine::GameObject::Find("UICanvas/MainPanel/SongScroll/Viewport/Content/" + id);
    return cell ? cell->GetComponent<SongItem>() : nullptr;
  }
  static bool Active(SongItem* cell, const char* path) {
    engine::Transform* found = cell ? cell->transform()->Find(path) : nullptr;
    // Asks for the state in the hierarchy, so a child that is switched on below a hidden parent
    // counts as hidden. ActiveSelf below looks at the object's own flag instead.
    return found && found->gameObject()->activeInHierarchy();
  }
  static engine::Vec2 Anchored(SongItem* cell, const char* path) {
    engine::Transform* found = cell ? cell->transform()->Find(path) : nullptr;
    auto* rect = found ? found->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    // The far-off value makes a missing child fail a position check, where a zero could pass for a
    // centred element.
    return rect ? rect->anchoredPosition() : engine::Vec2{-1e9f, -1e9f};
  }
  static std::string Label(SongItem* cell) {
    const engine::Image* label = cell ? cell->diffImg.Get() : nullptr;
    // The label is a picture, so it is recognised by comparing its sprite with the three atlas
    // sprites. An empty result means no label, no sprite or a different one.
    for (const char* name : {"home_ui_txt_easy", "home_ui_txt_normal", "home_ui_txt_hard"})
      if (label && label->sprite && label->sprite == DataManager::SongAtlasSprite(name)) return name;
    return "";
  }
  static int StarsOn(SongItem* cell) {
    int on = 0;
    // Each bool adds 0 or 1, so the sum is the number of lit stars that are really visible.
    for (const char* star : {"info/star/s1/on", "info/star/s2/on", "info/star/s3/on"}) on += Active(cell, star);
    return on;
  }
  static std::string TextAt(SongItem* cell, const char* path) {
    engine::Transform* found = cell ? cell->transform()->Find(path) : nullptr;
    const auto* text = found ? found->gameObject()->GetComponent<engine::Text>() : nullptr;
    return text ? text->text() : "";
  }
  static bool Interactable(SongItem* cell) {
    const engine::Button* button = cell ? cell->adButton.Get() : nullptr;
    return button && button->interactable;
  }
  static bool ActiveSelf(const engine::Transform* root, const char* path = "") {
    const engine::Transform* found = root ? root->Find(path) : nullptr;
    return found && found->gameObject()->activeSelf();
  }
  static SongItem* EntryAt(engine::Transform* content, int i) {
    // Looks the entry up by its place among the children rather than by name, which also reaches
    // promotion rows. The index is checked against the upper end alone, so callers pass 0 or more.
    engine::Transform* child = content && i < content->childCount() ? content->GetChild(i) : nullptr;
    return child ? child->gameObject()->GetComponent<SongItem>() : nullptr;
  }
  static float XOf(engine::Transform* content, int i) {
    engine::Transform* child = content && i < content->childCount() ? content->GetChild(i) : nullptr;
    // The fallback lies far to the left, so a missing child fails both kinds of check used here:
    // near 0 for settled, and above 100 for still sliding in.
    return child ? child->localPosition.x : -1e9f;
  }
  static float YOf(SongItem* entry) {
    auto* rect = entry ? entry->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    return rect ? rect->anchoredPosition().y : -1e9f;
  }
  // Falls back to -1 for a key that was not saved, which keeps it apart from a saved 0.
  static int SavedInt(const std::string& key) { return engine::Preferences::Current()->GetInt(key, -1); }
  std::string TipShown() {
    // The lookup tests for the key first because at() throws on a missing one, and the tip panel
    // has no entry until it has been created.
    auto* tip = dynamic_cast<TipPanel*>(manager->PanelDict().contains(UIType::TIP)
                                            ? manager->PanelDict().at(UIType::TIP).Get()
                                            : nullptr);
    // The text counts only while the panel is showing, so a message left over in a hidden tip is
    // not reported.
    return tip && Shown(UIType::TIP) && tip->tipText ? tip->tipText->text() : "";
  }
  static std::string CurrentSong() {
    const std::shared_ptr<SongData>& song = GameManager::Instance().curSong;
    return song ? song->SongID : "";
  }
  static bool Played(const char* effect) {
    // Tells whether the dictionary holds the effect, not how many times or when it was played.
    return AudioManager::Instance && AudioManager::Instance->audioDict.contains(effect);
  }
};

// Scrolls a list of 60 songs down and back up and checks at each stop that a small, fixed number
// of entries covers the view and that each one sits at the place of the row it shows.
TEST_F(MainMenu, ScrollingKeepsFewEntriesShowingTheRowsInView) {
  Catalogue(60);
  MainPanel* menu = ShowMenu();
  SongScroll* list = List(menu);
  engine::Transform* content = Content(menu);
  ASSERT_TRUE(list && content);
  const int rows = 60 + SongScroll::PromoSlots(60);
  ASSERT_EQ(list->totalCount, rows);
  const float h = list->rowHeight(), s = list->rowSpacing(), m = list->viewSpacing.y;
  const float view = list->viewRect->rect().height;
  // The entries that fit the view, rounded up, plus five spare. With a view of 1000 and a row
  // pitch of 300, that is 4 + 5 = 9 entries, however long the list is.
  const int most = static_cast<int>(std::ceil(view / (h + s))) + 5;
  EXPECT_EQ(list->maxItemActive, most);

  auto* rect = content->gameObject()->GetComponent<engine::RectTransform>();
  // The largest scroll offset, at which the lower edge of the content meets the lower edge of the
  // view.
  const float bottom = rect->rect().height - view;
  auto check = [&](float y) {
    SCOPED_TRACE("content at " + std::to_string(y));
    EXPECT_LE(list->itemsMade(), most);
    // Entries show consecutive rows from topIndex, each at its row's place.
    for (int i = 0; i < list->maxItemActive; ++i) {
      SongItem* entry = EntryAt(content, i);
      const int row = list->topIndex + i;
      // ASSERT inside a lambda returns from the lambda alone, so after a failure here the
      // scrolling loops still go on to the next offset.
      ASSERT_TRUE(entry && entry->index == row) << i;
      EXPECT_EQ(entry->isPromo, SongItem::RowOf(row, 60, true).isPromo);
      // Places are measured downwards as negative y to the entry's centre: the top margin, then
      // one pitch for each earlier row, then half a height. Row 0 is at -(m + h / 2).
      EXPECT_FLOAT_EQ(YOf(entry), -(m + (h + s) * static_cast<float>(row) + h / 2));
    }
    // Every row crossing the view has an entry.
    const int firstInView = static_cast<int>(std::floor((y - m - h) / (h + s))) + 1;
    // Row r covers m + r(h + s) to that plus h, and a row that merely touches an edge does not
    // count. With h = 100, s = 10, m = 0, a view of 300 and y = 210, row 1 ends exactly at 210, so
    // the first row in view is 2; 510 / 110 rounds up to 5, so the last is 4.
    const int lastInView = static_cast<int>(std::ceil((y + view - m) / (h + s))) - 1;
    // At the very top the formula can give -1 because of the margin, and near the end it can pass
    // the last row, so both bounds are held to rows that exist.
    EXPECT_LE(list->topIndex, std::max(firstInView, 0));
    EXPECT_GE(list->topIndex + list->maxItemActive - 1, std::min(lastInView, rows - 1));
  };
  for (float y = 0; y <= bottom; y += 190) {
    rect->SetAnchoredPosition({0, y});
    Step();
    check(y);
  }
  // Coming back up checks recycling in the other direction, and the different stride stops at
  // other offsets than the way down.
  for (float y = bottom; y >= 0; y -= 230) {
    rect->SetAnchoredPosition({0, y});
    Step();
    check(y);
  }
}

TEST_F(MainMenu, FillingSlidesTheEntriesInAndShortListsEndInTheirPromotionSlot) {
  Catalogue(2);
  // The menu is shown without settling, because the slide would be over before the first check
  // could see it.
  MainPanel* menu = ShowMenu(false);
  engine::Transform* content = Content(menu);
  ASSERT_NE(content, nullptr);
  // Two songs and the one slot that closes a short list.
  ASSERT_EQ(Rows(menu).entries, 3);
  EXPECT_GT(XOf(content, 2), 100);  // still sliding in, the last one latest
  StepSeconds(1);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(XOf(content, i), 0, 0.01);
  SongItem* promo = EntryAt(content, 2);
  ASSERT_TRUE(promo && promo->appIcon);
  EXPECT_TRUE(promo->isPromo);
  EXPECT_TRUE(Active(promo, "promo"));
  EXPECT_FALSE(Active(promo, "info"));
  // The icon counts from 0 while the slot's name counts from 1, so the entry named promo1 has icon
  // index 0.
  EXPECT_EQ(promo->appIcon->index, 0);
  // Without a promotion list the slot is the more-games cell.
  ASSERT_TRUE(Tap("MainPanel/SongScroll/Viewport/Content/promo1"));
  EXPECT_TRUE(Shown(UIType::MOREGAME));
}

// Serves a list with one app, lets the manager load it, and follows that app into the promotion
// row: its texts, pictures, scrolling description and the store link behind a tap.
TEST_F(MainMenu, PromotionRowsShowTheAppsOfTheList) {
  test::PromoServer server;
  // The address has to be set before Init below, which starts the download from it.
  Set("promotion_server=" + server.BaseUrl());
  const std::string info = "Hop from cloud to cloud to the beat, and never look down while the sky keeps turning";
  server.Put("/V2/GameAndroid.xml",
             "<apps><gift><title>Sky Hop</title><info>" + info +
                 "</info><packagename>rozav.ivud.skyhop</packagename><icon_imagePath>p/skyhop_icon.png</icon_imagePath>"
                 "<icon_gifPath>p/skyhop.gif</icon_gifPath><icon_bannerPath>p/skyhop_banner.png</icon_bannerPath></gift></apps>");
  server.Put("/p/skyhop_icon.png", test::PngOf(24, 1, 0.5, 0));
  server.Put("/p/skyhop.gif", test::GifOf(12, 2));
  server.Put("/p/skyhop_banner.png", test::PngOf(40, 0, 0.5, 1));
  auto* promo = engine::GameObject::Create("SDKManager")->AddComponent<PromoManager>();
  promo->Init();
  ASSERT_TRUE(driver.RunUntil([promo] { return !promo->Downloading(); }, 600));

  Catalogue(2);
  MainPanel* menu = ShowMenu(false);
  // Waits again now that the menu is up, so that downloads begun by showing it are finished before
  // the pictures are checked.
  ASSERT_TRUE(driver.RunUntil([promo] { return !promo->Downloading(); }, 600));
  StepSeconds(1.5);
  SongItem* row = EntryAt(Content(menu), 2);
  ASSERT_TRUE(row && row->isPromo && row->appIcon);
  engine::Transform* cell = row->transform()->Find("promo");
  ASSERT_NE(cell, nullptr);
  // The component at `path` in the row; the test stops when there is none.
  auto part = [cell]<class T>(const char* path, T* = nullptr) -> T& {
    engine::Transform* found = cell->Find(path);
    // T is deduced from the unused pointer argument, which is why the calls pass a typed null: a
    // template argument cannot be written directly on a call to a lambda variable.
    T* component = found ? found->gameObject()->GetComponent<T>() : nullptr;
    // The lambda returns a reference, so there is nothing to return for a missing component.
    // Aborting ends the whole test program, not just this test.
    if (!component) std::abort();
    return *component;
  };
  auto text = [&part](const char* path) { return part(path, static_cast<engine::Text*>(nullptr)).text(); };
  EXPECT_EQ(text("title"), "Sky Hop");
  EXPECT_EQ(text("infoMask/Info"), info);
  engine::Image* banner = &part("bannerImg", static_cast<engine::Image*>(nullptr));
  ASSERT_TRUE(banner->sprite);
  // The served pictures differ in width, 40 for the banner and 24 for the icon, so the width
  // proves which one landed in which image.
  EXPECT_EQ(banner->sprite->texture->width(), 40);
  EXPECT_EQ(banner->color.a, 1.0f);
  engine::Image* icon = &part("appIcon/icon", static_cast<engine::Image*>(nullptr));
  ASSERT_TRUE(icon->sprite);
  EXPECT_EQ(icon->sprite->texture->width(), 24);
  EXPECT_TRUE(part("appIcon/gif", static_cast<engine::GifPlayer*>(nullptr)).isPlaying());
  // The description is wider than its mask, so it scrolls left after 2 s.
  engine::RectTransform* description = &part("infoMask/Info", static_cast<engine::RectTransform*>(nullptr));
  const float start = description->anchoredPosition().x;
  // Four seconds cover the two seconds of rest and leave about two for the movement, which has to
  // exceed 20 units.
  StepSeconds(4);
  EXPECT_LT(description->anchoredPosition().x, start - 20);

  // A touch anywhere on the row opens the app's store page.
  ASSERT_TRUE(Tap("MainPanel/SongScroll/Viewport/Content/promo1"));
  EXPECT_EQ(OpenedUrls(1), std::vector<std::string>{PlatformTool::StoreLink("rozav.ivud.skyhop")});
  // With an app in the slot, the tap goes to the store instead of opening the more-games panel, as
  // it does for an empty slot.
  EXPECT_FALSE(Shown(UIType::MOREGAME));
  EXPECT_FALSE(promo->IsNewApp("rozav.ivud.skyhop"));
}

TEST_F(MainMenu, CoversOfNewSongsMissingFromTheAtlasComeFromTheCoverBundleOpenedOnce) {
  const std::filesystem::path cache = dir_.path() / "cache";
  std::filesystem::create_directories(cache);
  DataManager::abBundlePath = cache.string();
  std::ifstream png(std::filesystem::path(VANTU_RESOURCE_DIR) / "UIPanel/SkinPanel/skin/shot/game_ui_bg_sight_1.png",
                    std::ios::binary);
  // The asset name is built from the scene and the second player. The first song below has scene37
  // and the default "rival", so it matches; the second has "twin" and finds nothing.
  const engine::BundleAsset cover{"home_ui_cover_scene37_rival", engine::AssetKind::Sprite,
                                  {std::istreambuf_iterator<char>(png), {}}, ""};
  std::string error;
  ASSERT_TRUE(engine::PackAssetBundle(cache / "onlinesongicon", {&cover, 1}, &error)) << error;
  std::vector<std::string> warnings;
  // Collects just the warnings that mention AssetBundle. The sink holds a reference to the local
  // vector, so the earlier sink has to be put back before this test ends.
  auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::Warning && line.find("AssetBundle") != std::string_view::npos) warnings.emplace_back(line);
  });

  Catalogue(0);
  auto inBundle = MakeSong(1090, "skyline", "new");
  inBundle->SongScene = "scene37";
  auto nowhere = MakeSong(1110, "overdrive", "new");
  nowhere->SongScene = "scene37";
  nowhere->Player2 = "twin";
  Add(inBundle);
  Add(nowhere);
  Add(MakeSong(1012, "streetlight"));
  MainPanel* menu = ShowMenu();
  // The second fill asks for the same covers again. The single warning expected at the end shows
  // that the failed lookup is not repeated.
  Refill(menu);
  StepSeconds(1.5);
  engine::Log::SetSink(std::move(previous));

  struct Case {
    const char* id;
    bool shown;
    float y, scale;
  };
  // The two scene37 songs share the bundle's offset and scale of 1.25 even though one has no
  // picture; the song with an atlas cover keeps 11.1 and a scale of 1.
  for (const Case c : {Case{"1090", true, 7.5f, 1.25f}, Case{"1110", false, 7.5f, 1.25f}, Case{"1012", true, 11.1f, 1}}) {
    SCOPED_TRACE(c.id);
    SongItem* cell = Cell(c.id);
    const engine::Image* art = cell ? cell->peopleImg.Get() : nullptr;
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->sprite != nullptr, c.shown);
    // An image without a sprite is made fully transparent, so no blank rectangle shows in place of
    // the cover.
    EXPECT_EQ(art->color.a, c.shown ? 1 : 0);
    EXPECT_FLOAT_EQ(Anchored(cell, "info/cover").y, c.y);
    EXPECT_FLOAT_EQ(art->transform()->localScale.x, c.scale);
  }
  EXPECT_EQ(warnings, std::vector<std::string>{"Sprite not found in AssetBundle: home_ui_cover_scene37_twin"});
  // The bundle must not stay loaded once the covers have been taken from it.
  EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(MainMenu, ASongWithoutASavedDifficultyShowsNormal) {
  Catalogue(0);
  auto song = MakeSong(1012, "streetlight");
  // A leftover suffix on the song object. Showing the entry has to replace it with that of the
  // normal difficulty, which is empty.
  song->Difficulty = "-easy";
  Add(song);
  ShowMenu();
  SongItem* cell = Cell("1012");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(Label(cell), "home_ui_txt_normal");
  EXPECT_EQ(cell->diffValue, 1);
  EXPECT_EQ(song->Difficulty, "");
  EXPECT_EQ(StarsOn(cell), 0);
  EXPECT_TRUE(Active(cell, "info/star/s1/off"));
  EXPECT_EQ(TextAt(cell, "info/name"), "STREETLIGHT");
}

TEST_F(MainMenu, DifficultyArrowsWrapAndTheStarsFollow) {
  Catalogue(0);
  auto song = MakeSong(1012, "streetlight");
  Add(song);
  SongInfo& info = SaveData::Instance().songInfo["1012"];
  info.star_easy = 1;
  info.star_normal = 2;
  info.star_hard = 3;
  // Starts at easy, the lowest value, so that the first tap to the left has to wrap round.
  SaveData::Instance().songDiff["1012"].DiffValu = 0;
  ShowMenu();
  SongItem* cell = Cell("1012");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(StarsOn(cell), 1);

  struct Case {
    const char* arrow;
    int value;
    const char* label;
    const char* chart;
    int stars;
  };
  // The cases build on each other and must keep their order: left from 0 wraps to 2, right from 2
  // wraps to 0, and right again gives 1. The normal chart has no suffix, and the stars 3, 1 and 2
  // are the ones recorded for each difficulty above.
  for (const Case c : {Case{"info/diff/left", 2, "home_ui_txt_hard", "streetlight-hard", 3},
                       Case{"info/diff/right", 0, "home_ui_txt_easy", "streetlight-easy", 1},
                       Case{"info/diff/right", 1, "home_ui_txt_normal", "streetlight", 2}}) {
    SCOPED_TRACE(c.chart);
    ASSERT_TRUE(Tap("MainPanel/SongScroll/Viewport/Content/1012/" + std::string(c.arrow)));
    EXPECT_EQ(cell->diffValue, c.value);
    EXPECT_EQ(Label(cell), c.label);
    EXPECT_EQ(song->SongJsonName, c.chart);
    EXPECT_EQ(song->Difficulty, SaveData::Diff(c.value));
    EXPECT_EQ(StarsOn(cell), c.stars);
    // The choice is written to the preferences on each tap, not just held in the entry.
    EXPECT_EQ(SavedInt("songDiff_1012_DiffValu"), c.value);
  }
}

TEST_F(MainMenu, EachStateOffersItsOwnButtons) {
  Catalogue(0);
  Add(MakeSong(1002, "daybreak"));
  Add(MakeSong(1020, "smokescreen", "smoker", "coin", 200));
  Add(MakeSong(1030, "redalert", "kinder", "video", 100));
  ShowMenu();
  struct Case {
    const char* id;
    bool free, coin, video, stars, selector;
  };
  // Stars and the difficulty selector belong to playable songs; a locked song shows just its way
  // of unlocking.
  for (const Case c : {Case{"1002", true, false, false, true, true}, Case{"1020", false, true, false, false, false},
                       Case{"1030", false, false, true, false, false}}) {
    SCOPED_TRACE(c.id);
    SongItem* cell = Cell(c.id);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(Active(cell, "info/btn/free"), c.free);
    EXPECT_EQ(Active(cell, "info/btn/coin"), c.coin);
    EXPECT_EQ(Active(cell, "info/btn/video"), c.video);
    EXPECT_EQ(Active(cell, "info/star"), c.stars);
    EXPECT_EQ(Active(cell, "info/diff"), c.selector);
  }
  EXPECT_EQ(TextAt(Cell("1020"), "info/btn/coin/txt"), "200");
  // A song unlocked only by an ad shows its video button alone, centred; beside a price it would
  // stand to the left.
  EXPECT_EQ(Anchored(Cell("1030"), "info/btn/video"), (engine::Vec2{0, 0}));
  // The video button of this song is hidden, but its position can still be read, and it keeps the
  // place to the left of the price.
  EXPECT_EQ(Anchored(Cell("1020"), "info/btn/video"), (engine::Vec2{-214, 0}));
}

TEST_F(MainMenu, BuyingNeedsTheWholePrice) {
  Catalogue(0);
  auto song = MakeSong(1020, "smokescreen", "smoker", "coin", 200);
  Add(song);
  // One coin short of the price of 200, the closest amount that must still be refused.
  SaveData::Instance().coin = 199;
  ShowMenu();
  ASSERT_TRUE(Tap("MainPanel/SongScroll/Viewport/Content/1020/info/btn/coin"));
  EXPECT_EQ(TipShown(), "Lack of coins!");
  EXPECT_EQ(SaveData::Instance().coin, 199);
  EXPECT_FALSE(SaveData::Instance().songInfo["1020"].isUnlock);
  EXPECT_TRUE(Played("menuClick"));
  EXPECT_FALSE(Played("unlock_song"));

  // Exactly the price has to be enough, and it leaves 0 coins.
  SaveData::Instance().coin = 200;
  ASSERT_TRUE(Tap("MainPanel/SongScroll/Viewport/Content/1020/info/btn/coin"));
  EXPECT_EQ(SaveData::Instance().coin, 0);
  EXPECT_TRUE(SaveData::Instance().songInfo["1020"].isUnlock);
  EXPECT_EQ(SavedInt("coin"), 0);
  EXPECT_EQ(SavedInt("songInfo_1020_isUnlock"), 1);
  EXPECT_TRUE(Played("unlock_song"));
  // The list shows the bought song as playable at once.
  EXPECT_TRUE(Active(Cell("1020"), "info/btn/free"));
  EXPECT_FALSE(Active(Cell("1020"), "info/btn/coin"));
}

TEST_F(MainMenu, TheRewardedUnlockNeedsAnAdThatSucceeds) {
  // The failing ad has to come first: that pass expects no saved unlock at all, and the successful
  // pass writes one to the preferences.
  for (const bool success : {false, true}) {
    SCOPED_TRACE(success ? "reward_ok" : "reward_fail");
    Set(success ? "ad_standin=reward_ok:300" : "ad_standin=reward_fail");
    AdController::Instance().Init();
    // Cleared before MakeSong, which writes the locked entry anew. In the reverse order the song
    // would lose its lock type.
    SaveData::Instance().songInfo.clear();
    Catalogue(0);
    Add(MakeSong(1030, "redalert", "kinder", "video", 100));
    MainPanel* menu = ShowMenu();
    // In the second pass the menu may be up already, so the list is filled again to show the new
    // song object.
    Refill(menu);
    StepSeconds(1.5);
    SongItem* cell = Cell("1030");
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(Tap("MainPanel/SongScroll/Viewport/Content/1030/info/btn/video"));
    EXPECT_FALSE(Interactable(cell));
    StepSeconds(1);
    EXPECT_EQ(SaveData::Instance().songInfo["1030"].isUnlock, success);
    EXPECT_EQ(SavedInt("songInfo_1030_isUnlock"), success ? 1 : -1);
    // The button stays off for a while after the ad has ended, whatever the result. It is still
    // off after 1 s and on again after 2.1 s.
    EXPECT_FALSE(Interactable(cell));
    StepSeconds(1.1);
    EXPECT_TRUE(Interactable(cell));
  }
}

TEST_F(MainMenu, WithoutANetworkOnlySongsOnHandStart) {
  Set("offline=true");
  Set("ad_standin=none");
  AdController::Instance().Init();
  Catalogue(0);
  auto builtIn = MakeSong(1002, "daybreak");
  // This scene counts as on hand without a network, unlike the scene7 that MakeSong gives to the
  // other song.
  builtIn->SongScene = "scene1";
  Add(builtIn);
  Add(MakeSong(1012, "streetlight"));
  ShowMenu();
  ASSERT_TRUE(Tap("MainPanel/SongScroll/Viewport/Content/1012/info/btn/free"));
  StepSeconds(0.3);
  EXPECT_TRUE(Shown(UIType::OffNetPanel));
  EXPECT_NE(CurrentSong(), "1012");

  // The notice is hidden without its animation so that it does not cover the next button to be
  // tapped.
  manager->HidePanel(UIType::OffNetPanel, false);
  ASSERT_TRUE(Tap("MainPanel/SongScroll/Viewport/Content/1002/info/btn/free"));
  StepSeconds(0.3);
  EXPECT_EQ(CurrentSong(), "1002");
  EXPECT_EQ(Events("song_daybreak").size(), 1u);
  EXPECT_TRUE(Played("menuConfirm"));
}

TEST_F(MainMenu, TabsShowTheirSeriesAndTheSelectedTabOnlyClicks) {
  Catalogue(12);
  MainPanel* menu = ShowMenu();
  engine::Transform* content = Content(menu);
  ASSERT_NE(content, nullptr);
  const std::string tabs = "MainPanel/TypeScroll/Viewport/typeBtn/";

  ASSERT_TRUE(Tap(tabs + "0"));
  EXPECT_TRUE(Played("menuClick"));
  // A new fill would have moved the entries out to the right again, so an entry at rest shows that
  // the selected tab left the list alone.
  EXPECT_NEAR(XOf(content, 0), 0, 0.01);  // not filled again
  EXPECT_EQ(Rows(menu).rows, 12 + SongScroll::PromoSlots(12));

  // Songs 0, 3, 6 and 9 of the twelve, so 4.
  const int smoker = static_cast<int>(DataManager::SeriesSongDict["smoker"].size());
  engine::ScrollRect* tabScroll = menu->typeScroll.Get();
  ASSERT_TRUE(tabScroll && tabScroll->content);
  tabScroll->content->SetAnchoredPosition({-1700, 0});  // the tab of "smoker" into view
  Step();
  ASSERT_TRUE(Tap(tabs + "12"));
  EXPECT_EQ(menu->currentType, 12);
  EXPECT_EQ(Rows(menu).rows, smoker + SongScroll::PromoSlots(smoker));
  // Here the list was filled again, so its first entry is still on its way in.
  EXPECT_GT(XOf(content, 0), 100);
  EXPECT_TRUE(Active(Cell("2000"), "info"));
  for (const auto& [tab, on] : {std::pair{"0/", false}, std::pair{"12/", true}}) {
    engine::GameObject* tabRow = menu->typeBtnObj.Get();
    const engine::Transform* row = tabRow ? tabRow->transform() : nullptr;
    EXPECT_EQ(ActiveSelf(row, (std::string(tab) + "on").c_str()), on);
    EXPECT_EQ(ActiveSelf(row, (std::string(tab) + "off").c_str()), !on);
  }
  // A series without songs shows its promotion slot alone; a tab past the table keeps the list.
  menu->onTypeBtn(3);
  // No songs and one slot give a single row.
  EXPECT_EQ(Rows(menu).rows, 1);
  menu->onTypeBtn(40);
  EXPECT_EQ(Rows(menu).rows, 1);
}

TEST_F(MainMenu, TheCharactersSingInTurnsOfOneToThreePoses) {
  Catalogue(1);
  MainPanel* menu = ShowMenu(false);
  ASSERT_NE(menu, nullptr);
  const engine::Animator* hero = menu->heroAC.Get();
  const engine::Animator* enemy = menu->enemyAC.Get();
  ASSERT_TRUE(hero && enemy && hero->hasController() && enemy->hasController());
  auto pose = [](const engine::Animator* animator) {
    const std::string_view state = animator ? animator->GetCurrentAnimatorStateInfo(0).name : std::string_view();
    // Takes the part after the last underscore. Without an underscore, rfind returns npos, and
    // adding 1 wraps to 0, so the whole name is kept.
    return std::string(state.substr(state.rfind('_') + 1));
  };
  // Each turn starts a pose on the singer and idles the other; count the turns of each singer.
  std::vector<int> runs;
  // Neither value occurs in a running menu, so the first frame already counts as a new turn.
  int singer = -1, lastTimes = -1;
  for (int frame = 0; frame < 40 * 60; ++frame) {
    // A turn shows as a change of either the counter or the singer; watching the singer alone
    // would miss several poses in a row by the same one.
    if (menu->animPlayTimes != lastTimes || menu->animId != singer) {
      SCOPED_TRACE(frame);
      const engine::Animator* sings = menu->animId == 0 ? hero : enemy;
      const engine::Animator* rests = menu->animId == 0 ? enemy : hero;
      const std::string sung = pose(sings);
      EXPECT_TRUE(sung == "Up" || sung == "Down" || sung == "Right") << sung;
      EXPECT_EQ(pose(rests), "Idle");
      // The same singer lengthens the current run, a change starts a new one: turns of 0, 0, 1
      // give runs of 2 and 1.
      if (menu->animId == singer) ++runs.back();
      else runs.push_back(1);
      singer = menu->animId;
      lastTimes = menu->animPlayTimes;
    }
    Step();
  }
  // Makes sure that enough changes of singer were seen; with few or no runs the checks below would
  // prove little.
  ASSERT_GT(runs.size(), 3u);
  runs.pop_back();  // the last singer may go on
  for (int run : runs) {
    EXPECT_GE(run, 1);
    EXPECT_LE(run, 3);
  }
}

TEST_F(MainMenu, TheDailyRewardOpensOnANewDay) {
  Catalogue(1);
  for (const bool today : {true, false}) {
    SCOPED_TRACE(today ? "rewarded today" : "never rewarded");
    // The menu is destroyed rather than hidden so that showing it builds a new one, which decides
    // again about the reward.
    manager->DestroyPanel(UIType::MAIN);
    manager->HidePanel(UIType::REWARD, false);
    Step();
    SaveData::Instance().rewardTime = today ? DateTime::Now().ToText() : "";
    ShowMenu(false);
    // Stops as soon as the reward shows. On the pass rewarded today it runs through all 300
    // frames, so a panel that opens late is caught too.
    for (int frame = 0; frame < 300 && !Shown(UIType::REWARD); ++frame) Step();
    EXPECT_EQ(Shown(UIType::REWARD), !today);
    if (!today) {
      // Opening the panel does not yet count as collecting: the saved time is the earliest date,
      // not today.
      EXPECT_EQ(SaveData::Instance().rewardTime, DateTime::Min().ToText());
    }
  }
}

TEST_F(MainMenu, ANewlyAnnouncedSongListLightsTheDotUntilTheNewTab) {
  struct Case {
    const char* stored;
    const char* announced;
    bool dot;
  };
  // The dot needs an announced list that differs from the stored one. An equal one leaves it off,
  // and so does having none announced.
  for (const Case c : {Case{"old", "new", true}, Case{"same", "same", false}, Case{"old", "", false}}) {
    SCOPED_TRACE(std::string(c.stored) + " -> " + c.announced);
    manager->DestroyPanel(UIType::MAIN);
    Step();
    engine::Preferences::Current()->SetString("OldSongListMd5", c.stored);
    SaveData::Instance().NewSongListMd5 = c.announced;
    Catalogue(3);
    MainPanel* menu = ShowMenu();
    ASSERT_NE(menu, nullptr);
    const engine::Transform* panel = menu->transform();
    EXPECT_EQ(ActiveSelf(panel, MainPanel::kRedpointPath), c.dot);
    // Showing the menu already stores the announced value, so "old" becomes "new" in the first
    // case. The first character tells whether anything was announced; if not, the stored value
    // stays.
    EXPECT_EQ(engine::Preferences::Current()->GetString("OldSongListMd5"), *c.announced ? c.announced : c.stored);
    menu->onTypeBtn(1);
    // Opening the new tab puts the dot out, and in the cases without a dot it must not light one.
    EXPECT_FALSE(ActiveSelf(panel, MainPanel::kRedpointPath));
  }
}

}  // namespace
}  // namespace game
