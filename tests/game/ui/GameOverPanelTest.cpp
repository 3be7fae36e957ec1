// The result panel and the results display object over the real GameOverPanel layout: the rules on
// their own (pointer zones, suggestions, next song, rating prompt, defeat clips), then whole
// showings driven by OverGame and Revive with the ad stand-ins.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/content/SongRules.h"
#include "game/core/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LoadScene.h"
#include "game/flow/SceneIndex.h"
#include "game/play/GameDataUI.h"
#include "game/services/AdController.h"
#include "game/ui/GameOverPanelUI.h"
#include "game/ui/LoadPanel.h"
#include "game/ui/RatePanel.h"
#include "game/ui/RevivePanel.h"
#include "game/ui/ShowPanel.h"
#include "game/ui/UIManager.h"
#include "tests/game/ui/PanelFixture.h"

namespace game {
namespace {

using SongPtr = std::shared_ptr<SongData>;
// Built from this source file's own path, three folders up to the tree's root, so the tests read
// the tree's assets whatever folder they are started from, as long as the path the compiler
// recorded still resolves.
const std::filesystem::path kAssets = std::filesystem::path(__FILE__).parent_path() / "../../../assets";

// The defaults matter to the rules below: "scene7" with an empty tag matches no row of the
// defeat-clip table, and a song is hot unless told otherwise. The name is derived from the id, so
// Song(1012) is "song1012", which later tests compare with the panel's texts.
SongPtr Song(int id, bool hot = true, std::string scene = "scene7", std::string tag = {}) {
  auto song = std::make_shared<SongData>();
  song->SongID = std::to_string(id);
  song->SongName = "song" + song->SongID;
  song->SongScene = std::move(scene);
  song->Player1 = "hero";
  song->Player2 = "rival";
  song->tag = std::move(tag);
  song->isHot = hot ? 1.0f : 0.0f;
  return song;
}

// A null entry becomes the word "null", so a wrong list shows up as a readable mismatch instead of
// a crash.
std::vector<std::string> Ids(const std::vector<SongPtr>& songs) {
  std::vector<std::string> ids;
  for (const SongPtr& song : songs) ids.push_back(song ? song->SongID : "null");
  return ids;
}

// --- The rules. ---

TEST(ResultRules, PointerZonesGiveTheMultiplierAtTheirEdges) {
  // Each pair of values brackets one edge, and an edge belongs to the zone on its left: 70 still
  // gives 60 and 70.5 gives 120, while on the far side 310 still gives 240 and 310.5 drops to 180.
  // The zones rise from 60 to 240 in the middle and fall back to 60.
  const struct {
    float x;
    int gold;
  } cases[] = {{-15, 60},  {70, 60},    {70.5f, 120}, {154, 120}, {154.5f, 180}, {234, 180}, {234.5f, 240},
               {272, 240}, {310, 240},  {310.5f, 180}, {390, 180}, {390.5f, 120}, {477, 120}, {478, 60},
               {565, 60}};
  for (const auto& c : cases) EXPECT_EQ(GameOverPanelUI::GoldAt(c.x), c.gold) << "x = " << c.x;
}

TEST(ResultRules, PointerSweepsToTheEndAndBack) {
  // One leg of the sweep takes 0.75 and the whole round trip 1.5. The movement is linear, so half
  // a leg (0.375) and the same point on the way back (1.125) both give the middle between the
  // start and 565.
  constexpr float from = GameOverPanelUI::kPointerStartX;
  EXPECT_FLOAT_EQ(GameOverPanelUI::PointerXAt(from, 0), from);
  EXPECT_FLOAT_EQ(GameOverPanelUI::PointerXAt(from, 0.375f), (from + 565) / 2);
  EXPECT_FLOAT_EQ(GameOverPanelUI::PointerXAt(from, 0.75f), 565);
  EXPECT_FLOAT_EQ(GameOverPanelUI::PointerXAt(from, 1.125f), (from + 565) / 2);
  EXPECT_NEAR(GameOverPanelUI::PointerXAt(from, 1.5f), from, 1e-3);
}

TEST(ResultRules, SuggestionsAreTheHotSongsAroundTheCurrentOne) {
  // The result behaves like a window of six neighbours with the current song left out, pushed back
  // inside the list at its ends: song 6 gets 4 to 9 without itself, song 9 gets 4 to 8. A song
  // that is not in the list, like the tutorial, gets the first five.
  std::vector<SongPtr> list;
  for (int id = 0; id < 10; ++id) list.push_back(Song(id));
  const SongPtr tutorial = Song(1001);
  EXPECT_EQ(Ids(GameOverPanelUI::Suggestions(list, list[0].get())), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(Ids(GameOverPanelUI::Suggestions(list, list[9].get())), (std::vector<std::string>{"4", "5", "6", "7", "8"}));
  EXPECT_EQ(Ids(GameOverPanelUI::Suggestions(list, list[6].get())), (std::vector<std::string>{"4", "5", "7", "8", "9"}));
  EXPECT_EQ(Ids(GameOverPanelUI::Suggestions(list, tutorial.get())), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  // Songs that are not hot are passed over.
  list[2]->isHot = 0;
  // With 2 and 3 out, the places are filled from further along, so song 0 still gets five
  // suggestions: 1, 4, 5, 6 and 7.
  list[3]->isHot = 0;
  EXPECT_EQ(Ids(GameOverPanelUI::Suggestions(list, list[0].get())), (std::vector<std::string>{"1", "4", "5", "6", "7"}));
}

TEST(ResultRules, NextSongFollowsTheCurrentAndWrapsToTheFirst) {
  // The ids have gaps on purpose: the next song is found by its position in the list, not by
  // adding one to the id. A song outside the list leads to the first entry, and an empty list
  // gives null, which callers have to expect.
  const std::vector<SongPtr> list = {Song(1002), Song(1003), Song(1012)};
  const SongPtr tutorial = Song(1001);
  EXPECT_EQ(GameOverPanelUI::NextSongAfter(list, list[0].get()), list[1]);
  EXPECT_EQ(GameOverPanelUI::NextSongAfter(list, list[2].get()), list[0]);
  EXPECT_EQ(GameOverPanelUI::NextSongAfter(list, tutorial.get()), list[0]);
  EXPECT_EQ(GameOverPanelUI::NextSongAfter({}, tutorial.get()), nullptr);
}

TEST(ResultRules, RatingPromptWantsTermsAcceptedNoRatingAndAnotherDay) {
  DateTime today;
  // A fixed date keeps the cases independent of the day the test runs. Only the day of the month
  // counts in the rule: 25 November blocks the prompt on 25 December although a month has passed,
  // while the 24th allows it.
  today.year = 2026, today.month = 12, today.day = 25;
  DateTime lastMonthSameDay = today;
  lastMonthSameDay.month = 11;
  DateTime yesterday = today;
  yesterday.day = 24;
  const struct {
    bool accepted, rated;
    DateTime last;
    bool offered;
  } cases[] = {{true, false, yesterday, true},
               {true, false, DateTime::Min(), true},
               {false, false, yesterday, false},  // the first finished run
               {true, true, yesterday, false},
               {true, false, lastMonthSameDay, false}};  // the same day of the month
  // Every case starts from a fresh SaveData, so only the three fields set here can decide the
  // outcome.
  for (const auto& c : cases) {
    SaveData save;
    save.isAcceptProctol = c.accepted;
    save.isRate = c.rated;
    save.rateDate = c.last;
    EXPECT_EQ(GameOverPanelUI::OffersRating(save, today), c.offered) << c.last.ToText() << " rated " << c.rated;
  }
}

TEST(ResultRules, DefeatClipsFollowTheTableInOrder) {
  // Some songs match more than one row, which is what pins the order. The drummer on scene44 also
  // fits the stage row but gets clip 0, and the rainbow drummer fits all three and gets clip 1
  // with its 3 s wait, so the tag is tested first, then the player, then the stage.
  SongPtr rainbow = Song(1100, true, "scene20", "rainbow");
  SongPtr drummer = Song(1030, true, "scene44");
  drummer->Player1 = "herodrummer";
  SongPtr stage44 = Song(1101, true, "scene44"), stage45 = Song(1102, true, "scene45");
  SongPtr rainbowDrummer = Song(1103, true, "scene44", "rainbow");
  rainbowDrummer->Player1 = "herodrummer";
  const struct {
    SongPtr song;
    int clip;
    float wait;
  } cases[] = {{rainbow, 1, 3}, {drummer, 0, 2}, {stage44, 2, 2}, {stage45, 2, 2}, {rainbowDrummer, 1, 3}};
  for (const auto& c : cases) {
    const auto row = ShowPanel::DefeatVideoOf(*c.song);
    // Has to be an ASSERT: the lines below dereference the optional, which is undefined when no
    // row matched.
    ASSERT_TRUE(row.has_value()) << c.song->SongID;
    EXPECT_EQ(row->clip, c.clip) << c.song->SongID;
    EXPECT_FLOAT_EQ(row->waitSeconds, c.wait) << c.song->SongID;
  }
  // No row means no clip; such a song takes the interstitial route to the revive panel instead.
  EXPECT_FALSE(ShowPanel::DefeatVideoOf(*Song(1012)).has_value());
}

// --- Whole showings. ---

// The result panel over the built resources with this tree's prefabs and controllers, stand-ins
// for the menu, loading and revive panels, a catalogue of seven songs (1002 and 1003 built in, the
// others downloaded) and the results display object.
class ResultPanel : public test::PanelTest {
 protected:
  ResultPanel() {
    UseOwnControllers();
    for (UIType type : {UIType::MAIN, UIType::LOAD, UIType::REVIVE})
      StandIn(type, R"({"name": ")" + std::string(UIName(type)) +
                        R"(", "components": [{"type": "RectTransform"}, {"type": "UIBase"}]})");
    UseAds("none");
    display = engine::GameObject::Create("ShowPanel")->AddComponent<ShowPanel>();
    // Must be cleared before the first frame runs, or the display would open the loading panel
    // when it starts and get in the way of the result panel.
    display->openLoadOnStart = false;

    const std::vector<SongPtr> songs = {Song(1002, true, "scene1"), Song(1003, true, "scene1"), Song(1012),
                                        Song(1020), Song(1030), Song(1034), Song(1067)};
    // The same shared object goes into the ordered list and the map by numeric id, so tests may
    // compare songs by pointer whichever way they were found.
    for (const SongPtr& song : songs) {
      DataManager::SongList.push_back(song);
      DataManager::SongDataList[SongRules::NumericId(song->SongID)] = song;
      SaveData::Instance().songInfo[song->SongID].isUnlock = true;
    }
    // The tutorial goes into the map but not into SongList. That is why it has no position of its
    // own there and the song after it is the first of the list.
    tutorial = Song(1001, false, "scene1");
    tutorial->Player2 = "mate";
    DataManager::SongDataList[1001] = tutorial;
    // Terms accepted and already rated keeps the rating prompt away from the tests that are not
    // about it; the prompt's own test clears both.
    SaveData::Instance().isAcceptProctol = true;
    SaveData::Instance().isRate = true;
    Play(songs[2]);
    driver.Step();
  }

  // The panel's animation controllers of this tree, beside the built ones.
  static void UseOwnControllers() {
    namespace fs = std::filesystem;
    // When Anim is a link to the built folder, writing into it would change the built resources
    // for every other test. The link is therefore replaced by a real folder holding one link per
    // built file; removing a symbolic link leaves its target alone.
    const fs::path anim = engine::Resources::Root() / "Anim";
    std::error_code error;
    if (fs::is_symlink(anim, error)) {
      const fs::path built = fs::read_symlink(anim, error);
      fs::remove(anim, error);
      fs::create_directory(anim, error);
      for (const auto& entry : fs::directory_iterator(built, error))
        fs::create_symlink(entry.path(), anim / entry.path().filename(), error);
    }
    fs::create_directories(anim, error);
    for (const auto& entry : fs::directory_iterator(kAssets / "anim", error)) {
      // The entry is removed first because copy_file without options refuses an existing file. It
      // also means the copy replaces the link rather than the built file behind it.
      fs::remove(anim / entry.path().filename(), error);
      fs::copy_file(entry.path(), anim / entry.path().filename(), error);
    }
  }
  // The setting has to be written before Init, which takes it up. Tests call this again in the
  // middle of a run to change how ads answer from then on.
  static void UseAds(const std::string& standin) {
    Set("ad_standin=" + standin);
    AdController::Instance().Init();
  }
  // The song of the run: the menu's current song and the one the loading panel wrote.
  static void Play(const SongPtr& song, std::string difficulty = "") {
    // The difficulty is written into the shared song itself, so it stays on the catalogue's entry
    // until the next Play of that song; the default empty text puts it back.
    song->Difficulty = std::move(difficulty);
    GameManager::Instance().curSong = song;
    GameOverPanelUI::SongData = song;
  }
  // Posts a run's results as the display does and returns the result panel.
  GameOverPanelUI* Finish(int stars, int gold, bool normalEnd) {
    // The record lives on this stack frame and is passed by pointer, so no listener may read it
    // after the post returns, although the panel's count-up goes on for another second. The post
    // runs its listeners before it returns, which lets the panel be looked up straight after.
    GameDataUI record;
    record.Score_num = 4200;
    record.Perfect_num = 17;
    record.Good_num = 4;
    record.Bad_num = 2;
    record.stars = stars;
    record.Gold_num = gold;
    record.Songname = GameManager::Instance().curSong->SongName;
    // A static flag outside the record, so it must be set before the post: it tells the panel
    // whether the run was won or lost.
    GameDataUI::NormalEnd = normalEnd;
    EventManager<GameSceneEvent, GameDataUI*>::PostNotification(GameSceneEvent::OverGame, nullptr, &record);
    return Results();
  }
  // Gives null when the panel has not been loaded or is of another type, so tests assert the
  // result before using it.
  GameOverPanelUI* Results() const {
    const auto found = manager->PanelDict().find(UIType::GAMEOVER);
    return found != manager->PanelDict().end() ? dynamic_cast<GameOverPanelUI*>(found->second.Get()) : nullptr;
  }
  // A missing object or text reads as "(none)", which fails a comparison without dereferencing
  // null.
  static std::string TextAt(const UIBase& panel, std::string_view path) {
    engine::Transform* found = panel.transform()->Find(path);
    const engine::Text* text = found ? found->gameObject()->GetComponent<engine::Text>() : nullptr;
    return text ? text->text() : "(none)";
  }
  // Looks at the whole chain of parents, so a part also counts as inactive when something above it
  // is hidden. A path that is not found gives false too.
  static bool ActiveAt(const UIBase& panel, std::string_view path) {
    engine::Transform* found = panel.transform()->Find(path);
    return found && found->gameObject()->activeInHierarchy();
  }
  static void Click(const UIBase& panel, std::string_view path) {
    engine::Transform* found = panel.transform()->Find(path);
    engine::Button* button = found ? found->gameObject()->GetComponent<engine::Button>() : nullptr;
    ASSERT_NE(button, nullptr) << path;
    // Runs the button's listeners directly, without a pointer or a frame. What a click does at
    // once can therefore be checked before any frame passes, and the interactable flag does not
    // hold the call back.
    button->onClick.Invoke();
  }
  static bool Interactable(const engine::Weak<engine::Button>& button) { return button && button->interactable; }
  bool VideoShown() const {
    const engine::GameObject* video = display->VideoPlayer.Get();
    return video && video->activeSelf();
  }
  // The fallback lies far outside the sweep, so it cannot be mistaken for a real pointer position.
  static float PointerX(const GameOverPanelUI& panel) { return panel.rect ? panel.rect->anchoredPosition().x : -1000; }

  ShowPanel* display = nullptr;
  SongPtr tutorial;
};

TEST_F(ResultPanel, AWonRunCountsUpCreditsThirtyAndStartsThePointer) {
  // Used up beforehand, so that the 999 below can only come from the result being shown.
  RevivePanel::revivenum = 0;
  GameOverPanelUI* panel = Finish(2, 30, true);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(RevivePanel::revivenum, 999) << "a result gives the next run its revives back";
  EXPECT_TRUE(Shown(UIType::GAMEOVER));
  EXPECT_FALSE(GameOverPanelUI::resultSaved()) << "the stars are not kept yet";
  // The coins are credited while the panel is being shown, before any frame, whereas the stars are
  // written a little later; resultSaved tells the two moments apart.
  EXPECT_EQ(SaveData::Instance().coin, 30);
  EXPECT_EQ(GameManager::Instance().CurCoin, 30);
  EXPECT_EQ(TextAt(*panel, GameOverPanelUI::kSongTextPath), "song1012");
  EXPECT_TRUE(ActiveAt(*panel, GameOverPanelUI::kStripPath));
  EXPECT_FALSE(ActiveAt(*panel, GameOverPanelUI::kHomeButtonPath));

  driver.RunFor(0.5);
  EXPECT_TRUE(GameOverPanelUI::resultSaved());
  EXPECT_EQ(SaveData::Instance().songInfo["1012"].star_normal, 2);
  // Half a second in, the count is still on its way, so the text has to be above 0 but not yet the
  // full score.
  const std::string score = TextAt(*panel, GameOverPanelUI::kScoreTextPath);
  EXPECT_NE(score, "4200") << "the count-up takes a second";
  EXPECT_GT(std::stoi(score), 0);
  const float x = PointerX(*panel);
  driver.Step(3);
  EXPECT_NE(PointerX(*panel), x) << "the pointer sweeps";
  // The label follows the pointer frame by frame: it shows the gold of the zone the pointer is
  // over now, which is what a claim would pay.
  EXPECT_EQ(TextAt(*panel, GameOverPanelUI::kGoldNumPath), "+" + std::to_string(GameOverPanelUI::GoldAt(PointerX(*panel))));

  // With the half second and three frames before it, this passes the one second of the count-up;
  // the 2 s further down then pass the 3 s after which the home button appears.
  driver.RunFor(0.6);
  EXPECT_EQ(TextAt(*panel, GameOverPanelUI::kScoreTextPath), "4200");
  EXPECT_EQ(TextAt(*panel, GameOverPanelUI::kPerfectTextPath), "17");
  EXPECT_EQ(TextAt(*panel, GameOverPanelUI::kGoldTextPath), "30");
  driver.RunFor(2);
  EXPECT_TRUE(ActiveAt(*panel, GameOverPanelUI::kHomeButtonPath)) << "home appears after 3 s";
}

TEST_F(ResultPanel, ACompletedMultiplierAdReplacesTheThirtyByTheZoneUnderThePointer) {
  UseAds("reward_ok:0");
  GameOverPanelUI* panel = Finish(3, 30, true);
  ASSERT_NE(panel, nullptr);
  driver.Step(5);
  // Set right before the click, with no frame between, so the sweep cannot move it. 272 lies in
  // the zone from above 234 up to 310, which pays 240.
  panel->rect->SetAnchoredPosition({272, 0});
  Click(*panel, GameOverPanelUI::kGetCoinButtonPath);
  EXPECT_FALSE(Interactable(panel->adButton_coin));
  driver.RunFor(0.2);
  EXPECT_TRUE(panel->isGetCoinSuccess);
  // 240 and not 270: the claim takes the place of the 30 credited when the panel was shown, it is
  // not added to them.
  EXPECT_EQ(SaveData::Instance().coin, 240);
  EXPECT_FLOAT_EQ(PointerX(*panel), 272);
  EXPECT_EQ(TextAt(*panel, std::string(GameOverPanelUI::kGetCoinButtonPath) + "/Text"), "CLAIMED");
  EXPECT_TRUE(panel->isHideInter);
  // Longer than the 2 s after which a failed ad gives the button back, so a button that is still
  // off here is off because of the claim.
  driver.RunFor(2.5);
  EXPECT_FLOAT_EQ(PointerX(*panel), 272) << "the pointer stays where it was claimed";
  EXPECT_FALSE(Interactable(panel->adButton_coin)) << "a claimed multiplier cannot be claimed again";
  EXPECT_EQ(TextAt(*panel, GameOverPanelUI::kGoldTextPath), "240");
}

TEST_F(ResultPanel, AFailedMultiplierAdKeepsTheThirtyAndRestartsThePointer) {
  UseAds("reward_fail");
  GameOverPanelUI* panel = Finish(3, 30, true);
  ASSERT_NE(panel, nullptr);
  driver.Step(5);
  Click(*panel, GameOverPanelUI::kGetCoinButtonPath);
  // Read before the next frame, while the pointer still stands where the click stopped it; three
  // frames later it has to have moved on.
  const float paused = PointerX(*panel);
  driver.Step(3);
  EXPECT_NE(PointerX(*panel), paused);
  EXPECT_EQ(SaveData::Instance().coin, 30);
  EXPECT_FALSE(Interactable(panel->adButton_coin));
  driver.RunFor(2.1);
  EXPECT_TRUE(Interactable(panel->adButton_coin)) << "usable again after 2 s";
}

TEST_F(ResultPanel, ALostRunShowsNoMultiplierAndCreditsNothing) {
  GameOverPanelUI* panel = Finish(1, 0, false);
  ASSERT_NE(panel, nullptr);
  driver.RunFor(1.2);
  EXPECT_EQ(SaveData::Instance().coin, 0);
  EXPECT_FALSE(ActiveAt(*panel, GameOverPanelUI::kStripPath));
  EXPECT_FALSE(ActiveAt(*panel, GameOverPanelUI::kGetGoldPath));
  EXPECT_FALSE(ActiveAt(*panel, GameOverPanelUI::kGetCoinButtonPath));
  EXPECT_EQ(TextAt(*panel, GameOverPanelUI::kGoldTextPath), "0");
  // The same panel is shown again, so the parts hidden for the lost run must be switched back on
  // by the showing itself.
  Finish(3, 30, true);
  EXPECT_TRUE(ActiveAt(*panel, GameOverPanelUI::kGetCoinButtonPath)) << "back with the next won run";
}

TEST_F(ResultPanel, StarsKeepTheBestOfEachDifficulty) {
  SongInfo& info = SaveData::Instance().songInfo["1012"];
  // A better result is stored beforehand. The two-star run on hard must leave the 3 alone, because
  // stars are only ever raised.
  info.star_hard = 3;
  Play(DataManager::SongList[2], "-hard");
  Finish(2, 30, true);
  driver.RunFor(0.4);
  EXPECT_EQ(info.star_hard, 3);
  // An empty difficulty counts as normal, so this run fills star_normal and touches neither of the
  // other two. The 0.4 s waits are needed because the stars are written shortly after the panel
  // appears.
  Play(DataManager::SongList[2], "");
  Finish(2, 30, true);
  driver.RunFor(0.4);
  EXPECT_EQ(info.star_hard, 3);
  EXPECT_EQ(info.star_normal, 2);
  EXPECT_EQ(info.star_easy, 0);
}

TEST_F(ResultPanel, ShowingsFillTheSuggestionsAndTheNextSong) {
  // The last of seven songs sits at index 6, so its five suggestions are indices 1 to 5: cell i
  // shows SongList[i + 1], from 1003 to 1034.
  Play(DataManager::SongList.back());
  GameOverPanelUI* panel = Finish(3, 30, true);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(GameManager::Instance().nextSong, DataManager::SongList.front()) << "after the last comes the first";
  engine::GameObject* content = panel->songContent.Get();
  ASSERT_NE(content, nullptr);
  // The last song's suggestions are the five before it, each cell showing its song.
  for (int i = 0; i < GameOverPanelUI::kSuggestionCount; ++i) {
    engine::GameObject* cell = content->transform()->GetChild(i)->gameObject();
    EXPECT_TRUE(cell->activeSelf()) << i;
    const engine::Transform* name = cell->transform()->Find("info/name");
    const engine::Text* text = name ? name->gameObject()->GetComponent<engine::Text>() : nullptr;
    EXPECT_EQ(text ? text->text() : "(none)", "SONG" + DataManager::SongList[static_cast<std::size_t>(i) + 1]->SongID)
        << "cell " << i << " shows its song's name (in capitals)";
  }

  // The tutorial is not in SongList, so its next song is the first one, as for the last song but
  // for a different reason.
  Play(tutorial, "-easy");
  panel = Finish(0, 0, true);
  EXPECT_EQ(GameManager::Instance().nextSong, DataManager::SongList.front());
  EXPECT_FALSE(ActiveAt(*panel, GameOverPanelUI::kStarsPath)) << "the tutorial shows no stars";
}

TEST_F(ResultPanel, TheRatingPromptWaitsForTheSecondRunAndAnotherDay) {
  SaveData& save = SaveData::Instance();
  save.isAcceptProctol = false;
  save.isRate = false;
  DateTime elsewhere = DateTime::Now();
  // Gives a day that differs from today's and exists in every month: the 5th becomes the 6th, the
  // 28th becomes the 1st and the 31st becomes the 4th.
  elsewhere.day = elsewhere.day % 28 + 1;
  save.rateDate = elsewhere;
  Finish(3, 30, true);
  EXPECT_FALSE(Shown(UIType::RATE)) << "the first finished run only accepts the terms";
  EXPECT_TRUE(save.isAcceptProctol);
  EXPECT_TRUE(save.isAcceptProctolForAd);

  // Put back to another day so that the accepted terms are the one thing that differs from the
  // first finish.
  save.rateDate = elsewhere;
  Finish(3, 30, true);
  ASSERT_TRUE(Shown(UIType::RATE));
  const auto* rate = dynamic_cast<const RatePanel*>(manager->PanelDict().at(UIType::RATE).Get());
  ASSERT_NE(rate, nullptr);
  EXPECT_FALSE(rate->isExit) << "the prompt form, not the exit dialog";
  EXPECT_EQ(save.rateDate.day, DateTime::Now().day) << "the prompt remembers its day";

  manager->HidePanel(UIType::RATE, false);
  // Today's date alone now blocks the prompt; the terms are accepted and no rating has been given.
  save.rateDate = DateTime::Now();
  Finish(3, 30, true);
  EXPECT_FALSE(Shown(UIType::RATE)) << "not twice on one day of the month";
}

// At its start the display opens the loading panel, whose start-up bar leads to the menu only
// once the terms are accepted.
class DisplayStart : public test::PanelTest {
 protected:
  float BarAfterStart(bool accepted) {
    // Set before the display exists, since the loading panel it opens looks at the terms when its
    // bar is about to start.
    SaveData::Instance().isAcceptProctol = accepted;
    engine::GameObject::Create("ShowPanel")->AddComponent<ShowPanel>();
    StepSeconds(1);
    EXPECT_TRUE(Shown(UIType::LOAD));
    const auto* load = dynamic_cast<const LoadPanel*>(manager->PanelDict().at(UIType::LOAD).Get());
    const engine::Image* bar = load ? load->bar.Get() : nullptr;
    return bar ? bar->fillAmount : -1;
  }
};

TEST_F(DisplayStart, TheStartUpBarRunsWithTheTermsAccepted) { EXPECT_GT(BarAfterStart(true), 0.01f); }

TEST_F(DisplayStart, TheStartUpBarWaitsForTheTerms) { EXPECT_LT(BarAfterStart(false), 0.01f); }

// The song flow: three empty scenes, the run in the game scene, and a LoadScene whose loading
// panel records what it is asked to load.
class ResultPanelFlow : public ResultPanel {
 protected:
  ResultPanelFlow() {
    for (int index : {kStartUpScene, kMenuScene, kGameScene})
      engine::SceneManager::RegisterScene(index, "scene" + std::to_string(index), [](engine::Scene&) {});
    // The run is placed in the game scene because the buttons under test leave from there. The
    // frame at the end lets the scene change and the new LoadScene take effect before a test
    // begins.
    engine::SceneManager::LoadScene(kGameScene);
    engine::GameObject::Create("LoadScene")->AddComponent<LoadScene>();
    // The hook records the song and drops the callback, so nothing is really loaded. It sits in a
    // static member and captures this fixture, so it must not be called once the test is over.
    LoadScene::loadingPanel.LoginGamePanel = [this](SongPtr song, std::function<void()>) {
      loaded.push_back(std::move(song));
    };
    driver.Step();
  }
  std::vector<SongPtr> loaded;
};

TEST_F(ResultPanelFlow, NextFromTheLastSongPlaysTheFirstWhateverTheInterstitial) {
  UseAds("none");
  Play(DataManager::SongList.back());
  GameOverPanelUI* panel = Finish(3, 30, true);
  ASSERT_NE(panel, nullptr);
  Click(*panel, GameOverPanelUI::kNextButtonPath);
  // Switched off by the click itself, so a second press cannot start a second load; the size of
  // exactly one below confirms it.
  EXPECT_FALSE(Interactable(panel->adButton_Next));
  driver.RunFor(0.3);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0], DataManager::SongList.front());
  EXPECT_EQ(GameManager::Instance().curSong, DataManager::SongList.front());
  EXPECT_TRUE(SaveData::Instance().songInfo["1002"].isPlay);
}

TEST_F(ResultPanelFlow, NextFromTheTutorialSwitchesToTheFirstSong) {
  Play(tutorial, "-easy");
  GameOverPanelUI* panel = Finish(0, 0, true);
  ASSERT_NE(panel, nullptr);
  Click(*panel, GameOverPanelUI::kNextButtonPath);
  // The panel's song changes during the click, before the load is requested, and it is the
  // catalogue's own object, not a copy.
  EXPECT_EQ(GameOverPanelUI::SongData, DataManager::SongDataList[1002]);
  driver.RunFor(0.3);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0], DataManager::SongList.front());
}

TEST_F(ResultPanelFlow, OfflineOnlyBuiltInAndCachedSongsStart) {
  // With no network a song must be built in or cached to start. 1012 is neither, so playing it
  // again opens the offline panel and no load is recorded.
  Set("offline=true");
  GameOverPanelUI* panel = Finish(3, 30, true);  // 1012 is downloaded and not cached
  ASSERT_NE(panel, nullptr);
  Click(*panel, GameOverPanelUI::kAgainButtonPath);
  driver.RunFor(0.3);
  EXPECT_TRUE(Shown(UIType::OffNetPanel));
  EXPECT_TRUE(loaded.empty());

  manager->HidePanel(UIType::OffNetPanel, false);
  // Called directly with the song, as a suggestion cell would pass it, to show that being offline
  // does not stop a built-in one.
  panel->OnClikPlay(DataManager::SongList.front());  // built in
  driver.RunFor(0.3);
  EXPECT_FALSE(Shown(UIType::OffNetPanel));
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0], DataManager::SongList.front());
}

TEST_F(ResultPanel, ADefeatWithAClipWaitsItOutWithoutAnInterstitial) {
  UseAds("silent");  // an interstitial would never answer
  Play(Song(1100, true, "scene20", "rainbow"));
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::Revive, nullptr);
  EXPECT_TRUE(GameManager::Instance().LoginVideo);
  EXPECT_TRUE(VideoShown());
  engine::GameObject* video = display->VideoPlayer.Get();
  ASSERT_NE(video, nullptr);
  const engine::VideoPlayer* player = video->GetComponent<engine::VideoPlayer>();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(display->videoClips[1], nullptr) << "the built-in defeat clips are loaded";
  EXPECT_EQ(player->clip(), display->videoClips[1]);
  EXPECT_TRUE(player->isPlaying());
  const engine::Transform* picture = video->transform()->Find("picture");
  const engine::Image* image = picture ? picture->gameObject()->GetComponent<engine::Image>() : nullptr;
  EXPECT_TRUE(image && image->sprite) << "the clip's frame is on the screen";
  // The rainbow row waits 3 s, so the panel must still be closed at 2.9 s and open at 3.1 s.
  driver.RunFor(2.9);
  EXPECT_FALSE(Shown(UIType::REVIVE));
  driver.RunFor(0.2);
  EXPECT_TRUE(Shown(UIType::REVIVE));
  EXPECT_FALSE(GameManager::Instance().LoginVideo);
  EXPECT_FALSE(VideoShown());

  manager->HidePanel(UIType::REVIVE, false);
  Play(Song(1012));
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::Revive, nullptr);
  driver.RunFor(3.5);
  EXPECT_FALSE(Shown(UIType::REVIVE)) << "other songs wait for the interstitial";
  UseAds("none");
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::Revive, nullptr);
  EXPECT_TRUE(Shown(UIType::REVIVE)) << "a failed interstitial still opens the revive panel";
}

}  // namespace
}  // namespace game
