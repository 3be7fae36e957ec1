// The skin shop: skins bought with coins or unlocked by a rewarded ad, worn at once when their
// pictures are here and downloaded first when not (a cut download resumes; a failed one is
// reported and starts again on the next press), and a download that ends after the player changed
// tabs previews nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "game/content/DataManager.h"
#include "game/content/DownloadMgr.h"
#include "game/content/SaveData.h"
#include "game/flow/GameManager.h"
#include "game/services/AdController.h"
#include "game/ui/SkinPanel.h"
#include "tests/game/ui/PanelFixture.h"
#include "tests/game/ui/PanelReads.h"
#include "tests/support/HttpTestServer.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A skin bundle as the build packed it.
std::string Built(const std::string& file) {
  const fs::path path = fs::path(VANTU_BUNDLE_CACHE_DIR) / file;
  EXPECT_TRUE(fs::exists(path)) << path << ": the build copies the content tree's bundles there";
  return Slurp(path);
}

std::string Cell(int index, const std::string& part = "") {
  return "SkinPanel/bg/skinScroll/Viewport/Content/" + std::to_string(index) + (part.empty() ? "" : "/" + part);
}
std::string Tab(int kind) { return "SkinPanel/bg/typeBtn/" + std::to_string(kind); }

class SkinPanelTest : public PanelTest {
 protected:
  SkinPanelTest() {
    Set("offline=true");  // no download unless a test serves one
    DownloadMgr::Instance().SetTimeouts({3000, 3000});
  }

  SkinPanel* Open() {
    auto* panel = dynamic_cast<SkinPanel*>(manager->ShowPanel(UIType::SKIN, false));
    EXPECT_NE(panel, nullptr);
    StepSeconds(0.2);
    return panel;
  }
  void Ads(const std::string& value) {
    Set("ad_standin=" + value);
    AdController::Instance().Init();
  }
  static void Cache(const std::string& file) {
    fs::create_directories(DataManager::abBundlePath);
    std::ofstream(fs::path(DataManager::abBundlePath) / file, std::ios::binary) << Built(file);
  }
  static std::string Controller(const engine::Weak<engine::Animator>& animator) {
    const engine::Animator* a = animator.Get();
    return a && a->runtimeAnimatorController() ? a->runtimeAnimatorController()->name() : "none";
  }
  /// The events of that name, as (label, value) of their first parameter.
  std::vector<std::pair<std::string, std::string>> Params(std::string_view name) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const nlohmann::json& event : Events(name)) {
      const nlohmann::json params = event.value("params", nlohmann::json::object());
      for (const auto& [label, value] : params.items()) out.emplace_back(label, value.get<std::string>());
    }
    return out;
  }

  // Frames, with the download manager's reports, until `done` holds or ten seconds of real time
  // passed: the download workers run on their own clock.
  bool Pump(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      DownloadMgr::Instance().Update();
      Step();
      if (done()) return true;
    }
    return false;
  }
};

struct Purchase {
  const char* what;
  int kind, id, price, coins;
  const char* cached;  // the skin's bundle already in the cache folder, or null
  bool wears;          // once bought
  const char* event;
  const char* label;
};

class SkinPurchase : public SkinPanelTest, public testing::WithParamInterface<Purchase> {};

TEST_P(SkinPurchase, CoinsBuyTheSkinAndItIsWornOnlyWhenItsPicturesAreHere) {
  const Purchase c = GetParam();
  const bool buys = c.coins >= c.price;
  SaveData::Instance().coin = c.coins;
  DataManager::SaveGameDataToJson();
  if (c.cached) Cache(c.cached);
  SkinPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  if (c.kind != 0) {
    ASSERT_TRUE(Tap(Tab(c.kind)));
  }
  ASSERT_TRUE(ActiveAt(Cell(c.id, "btn/coinBtn")));
  EXPECT_FALSE(ActiveAt(Cell(c.id, "btn/watchBtn")));
  EXPECT_EQ(TextAt(Cell(c.id, "btn/coinBtn/t")), std::to_string(c.price));
  EXPECT_EQ(TextAt("SkinPanel/bg/coin/txt"), std::to_string(c.coins));

  ASSERT_TRUE(Tap(Cell(c.id, "btn/coinBtn")));
  StepSeconds(0.1);
  const SaveData saved = Saved();
  EXPECT_EQ(saved.coin, c.coins - (buys ? c.price : 0));
  EXPECT_EQ(TextAt("SkinPanel/bg/coin/txt"), std::to_string(saved.coin));
  EXPECT_EQ(TipText(), buys ? "" : "Lack of coins!");
  const bool worn = buys && c.wears;
  const auto& unlocked = c.kind == 0 ? saved.skinUnlockDic : saved.skinArrowUnlockDic;
  EXPECT_EQ(unlocked.contains(c.id), buys);
  EXPECT_EQ(c.kind == 0 ? saved.skinId : saved.skinArrowNoteId, worn ? c.id : 0);
  EXPECT_EQ(ActiveAt(Cell(c.id, "btn/check")), worn);
  EXPECT_EQ(ActiveAt(Cell(c.id, "select")), worn);
  EXPECT_EQ(ActiveAt(Cell(c.id, "btn/coinBtn")), !buys);
  EXPECT_EQ(ActiveAt(Cell(c.id, "btn/useBtn")), buys && !worn) << "owned, waiting for its download";
  // Without the network the download cannot start: the spinner turns under the download cover.
  EXPECT_EQ(ActiveAt(Cell(c.id, "IconAnim")), buys && !worn);
  EXPECT_EQ(ActiveAt(Cell(c.id, "btn/nodown")), buys && !worn);
  if (c.kind == 0) {
    EXPECT_EQ(Controller(panel->previewAC_Hero), worn ? "heroWarrior_image" : "heroCar_image");
  }
  if (buys) {
    EXPECT_EQ(Params(c.event), (std::vector<std::pair<std::string, std::string>>{{c.label, "default"}}));
  } else {
    EXPECT_TRUE(Events(c.event).empty()) << "nothing was bought";
  }
}

INSTANTIATE_TEST_SUITE_P(
    PlayerAndArrowSkins, SkinPurchase,
    testing::Values(
        Purchase{"too few", 0, 6, 500, 499, "herowarrior", true, "UnlockSkinheroSkin", ""},
        Purchase{"exactly enough, to download", 0, 6, 500, 500, nullptr, false, "UnlockSkinheroSkin", "heroWarrior"},
        Purchase{"exactly enough, here", 0, 6, 500, 500, "herowarrior", true, "UnlockSkinheroSkin", "heroWarrior"},
        Purchase{"arrows, always here", 2, 4, 600, 600, nullptr, true, "UnlockSkinArrow", "4"}),
    [](const testing::TestParamInfo<Purchase>& param) {
      std::string name = param.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Partner skin 6 needs a video although its neighbours cost coins; a failed video changes nothing
// and its button takes presses again after two seconds, tabs changed meanwhile or not; a watched
// one unlocks and wears the skin.
TEST_F(SkinPanelTest, PartnerSkinSixIsUnlockedByAWatchedVideoOnly) {
  Cache("christmas");
  SaveData::Instance().coin = 1000;
  DataManager::SaveGameDataToJson();
  SkinPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Tap(Tab(1)));
  EXPECT_EQ(panel->currentType, 1);
  EXPECT_TRUE(ActiveAt("SkinPanel/bg/typeBtn/1/on"));
  EXPECT_FALSE(ActiveAt("SkinPanel/bg/typeBtn/0/on"));
  EXPECT_TRUE(ActiveAt(Cell(8))) << "nine partner skins";
  EXPECT_FALSE(ActiveAt(Cell(9)));
  EXPECT_EQ(TextAt(Cell(5, "btn/coinBtn/t")), "500");
  EXPECT_EQ(TextAt(Cell(7, "btn/coinBtn/t")), "300");
  ASSERT_TRUE(ActiveAt(Cell(6, "btn/watchBtn")));
  EXPECT_FALSE(ActiveAt(Cell(6, "btn/coinBtn")));

  Ads("reward_fail");
  ASSERT_TRUE(Tap(Cell(6, "btn/watchBtn")));
  EXPECT_FALSE(InteractableAt(Cell(6, "btn/watchBtn")));
  // The cells are put away and shown again by a change of tabs meanwhile.
  ASSERT_TRUE(Tap(Tab(0)));
  ASSERT_TRUE(Tap(Tab(1)));
  EXPECT_FALSE(InteractableAt(Cell(6, "btn/watchBtn")));
  StepSeconds(2.1);
  EXPECT_TRUE(InteractableAt(Cell(6, "btn/watchBtn"))) << "usable again after two seconds";
  EXPECT_FALSE(Saved().skinMateUnlockDic.contains(6));

  Ads("reward_ok:200");
  ASSERT_TRUE(Tap(Cell(6, "btn/watchBtn")));
  StepSeconds(0.1);
  EXPECT_FALSE(SaveData::Instance().skinMateUnlockDic.contains(6)) << "the video is still playing";
  StepSeconds(0.2);
  const SaveData saved = Saved();
  EXPECT_TRUE(saved.skinMateUnlockDic.contains(6));
  EXPECT_EQ(saved.skinMateId, 6);
  EXPECT_EQ(saved.coin, 1000);
  EXPECT_TRUE(ActiveAt(Cell(6, "btn/check")));
  EXPECT_FALSE(ActiveAt(Cell(6, "btn/watchBtn")));
  EXPECT_TRUE(ActiveAt(Cell(0, "btn/useBtn"))) << "the partner worn before is owned, not worn";
  EXPECT_EQ(Controller(panel->previewAC_Mate), "Christmas_image");
  EXPECT_EQ(GameManager::Instance().previewImagId, 6);
}

// "Use" wears an owned skin, and a press on another owned one only previews it.
TEST_F(SkinPanelTest, UseWearsAnOwnedSkinAndATapOnlyPreviews) {
  Cache("mateshade_assets");
  Cache("matecarol");
  SaveData::Instance().skinMateUnlockDic = {{4, true}, {1, true}};
  SkinPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Tap(Tab(1)));
  ASSERT_TRUE(ActiveAt(Cell(4, "btn/useBtn")));
  ASSERT_TRUE(Tap(Cell(4, "btn/useBtn")));
  StepSeconds(0.1);
  EXPECT_EQ(Saved().skinMateId, 4);
  EXPECT_TRUE(ActiveAt(Cell(4, "btn/check")));
  EXPECT_FALSE(ActiveAt(Cell(4, "btn/useBtn")));
  EXPECT_FALSE(ActiveAt(Cell(0, "btn/check")));
  EXPECT_TRUE(ActiveAt(Cell(0, "btn/useBtn")));
  EXPECT_EQ(Controller(panel->previewAC_Mate), "mateShade_assets_image");

  ASSERT_TRUE(Tap(Cell(1)));
  StepSeconds(0.1);
  EXPECT_EQ(Controller(panel->previewAC_Mate), "mateCarol_image");
  EXPECT_TRUE(ActiveAt(Cell(1, "select")));
  EXPECT_FALSE(ActiveAt(Cell(4, "select")));
  EXPECT_TRUE(ActiveAt(Cell(4, "btn/check")));
  EXPECT_EQ(Saved().skinMateId, 4) << "a preview wears nothing";
}

// Skin 10 is drawn at a tenth of the others' size (for the stage's scale of 10): previewed, it
// stands as tall as the player skin 0. The shop is written to $VANTU_SHOT_DIR/skin_shop.png when
// that is set.
TEST_F(SkinPanelTest, TheGuestSkinStandsAsTallAsTheOthersInThePreview) {
  Cache("heroguest_assets");
  auto target = engine::OffscreenRenderer::Create(540, 960);
  ASSERT_NE(target, nullptr);
  engine::Renderer::SetTarget(target.get());
  if (auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>())
    camera->backgroundColor = engine::Color::Black();
  SkinPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  const auto drawnHeight = [panel] {
    const engine::GameObject* hero = panel->heroObj.Get();
    const auto* rect = hero ? hero->GetComponent<engine::RectTransform>() : nullptr;
    return rect ? rect->rect().height * hero->transform()->localScale.y : -1.0f;
  };
  const float player = drawnHeight();
  EXPECT_GT(player, 150);
  ASSERT_GT(panel->Items().size(), 10u);
  SkinItem* guest = panel->Items()[10].Get();
  ASSERT_NE(guest, nullptr);
  guest->onPreview();
  Step(3);
  EXPECT_EQ(Controller(panel->previewAC_Hero), "heroGuest_assets_image");
  EXPECT_NEAR(drawnHeight(), player, player * 0.15f);
  if (const char* dir = std::getenv("VANTU_SHOT_DIR")) {
    EXPECT_TRUE(target->SavePng(std::string(dir) + "/skin_shop.png"));
  }
  engine::Renderer::SetTarget(nullptr);
}

// Serves the partner skin bundles, the whole file or its first half only (a reply past the half
// ends there: the connection drops), from where the request's range starts; while `holding`,
// replies wait.
class SkinDownloadTest : public SkinPanelTest {
 protected:
  SkinDownloadTest() {
    server.raw().Get(R"(/VantuS/Vantu1/V1\.1\.7/Skin/mate/([a-z0-9_]+))", [this](const httplib::Request& req,
                                                                                 httplib::Response& res) {
      auto bytes = std::make_shared<const std::string>(Built(req.matches[1]));
      bool half = false, hold = false;
      {
        std::lock_guard<std::mutex> guard(lock);
        ranges.push_back(req.get_header_value("Range"));
        half = halfOnly;
        hold = holding;
      }
      while (hold && !server.Stopping()) {
        server.Nap(5);
        std::lock_guard<std::mutex> guard(lock);
        hold = holding;
      }
      res.set_content_provider(bytes->size(), "application/octet-stream",
                               [this, bytes, half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 const std::size_t end = half ? bytes->size() / 2 : bytes->size();
                                 if (offset >= end) {
                                   server.Nap(100);  // the client reads what came before the drop
                                   return false;
                                 }
                                 sink.write(bytes->data() + offset, std::min<std::size_t>(end - offset, 16384));
                                 return true;
                               });
    });
    EXPECT_TRUE(server.Start());
    Set("offline=false");
    Set("content_base=" + server.BaseUrl());
    DataManager::downloadPath = server.BaseUrl();
  }
  static bool Cached(const std::string& file) { return fs::exists(fs::path(DataManager::abBundlePath) / file); }
  std::vector<std::string> Ranges() {
    std::lock_guard<std::mutex> guard(lock);
    return ranges;
  }
  void Serve(bool half, bool hold) {
    std::lock_guard<std::mutex> guard(lock);
    halfOnly = half;
    holding = hold;
  }

  HttpTestServer server;
  std::mutex lock;
  std::vector<std::string> ranges;  // of every request, the size probes' too
  bool halfOnly = false;
  bool holding = false;
};

// A press on a skin that is not here downloads it. Cut at half, the download fails three times
// and the failure is reported; the next press goes on from the bytes already received, and the
// skin is previewed once it is in place.
TEST_F(SkinDownloadTest, ACutDownloadFailsThenAPressResumesItAndPreviewsTheSkin) {
  Serve(/*half=*/true, /*hold=*/false);
  SkinPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Tap(Tab(1)));
  ASSERT_TRUE(ActiveAt(Cell(1, "btn/nodown"))) << "mateCarol is not downloaded";
  ASSERT_TRUE(Tap(Cell(1)));
  EXPECT_TRUE(ActiveAt(Cell(1, "IconAnim")));
  ASSERT_TRUE(Pump([this] { return !Events("Skin_mateCarol").empty(); }));
  EXPECT_EQ(Params("Skin_mateCarol"),
            (std::vector<std::pair<std::string, std::string>>{{"AssestBundle", "downloadFailed"}}));
  EXPECT_FALSE(ActiveAt(Cell(1, "IconAnim")));
  EXPECT_FALSE(Cached("matecarol"));
  const std::size_t size = Built("matecarol").size();
  const std::string resumeAt = "bytes=" + std::to_string(size / 2) + "-";
  EXPECT_EQ(fs::file_size(DataManager::abBundlePath + "/matecarol.temp"), size / 2);
  EXPECT_EQ(Controller(panel->previewAC_Mate), "MATE_assets_image");
  const std::size_t asked = Ranges().size();
  StepSeconds(0.5);
  EXPECT_EQ(Ranges().size(), asked) << "a reported failure is not tried again by itself";

  Serve(/*half=*/false, /*hold=*/false);
  ASSERT_TRUE(Tap(Cell(1)));
  ASSERT_TRUE(Pump([this] { return Events("Skin_mateCarol").size() == 2; }));
  EXPECT_EQ(Params("Skin_mateCarol").back(), (std::pair<std::string, std::string>{"AssestBundle", "downloadSuccess"}));
  EXPECT_EQ(Slurp(DataManager::abBundlePath + "/matecarol"), Built("matecarol"));
  EXPECT_EQ(Ranges().back(), resumeAt);
  StepSeconds(0.1);
  EXPECT_EQ(Controller(panel->previewAC_Mate), "mateCarol_image");
  EXPECT_EQ(GameManager::Instance().previewImagId, 1);
  EXPECT_TRUE(ActiveAt(Cell(1, "select")));
  EXPECT_FALSE(ActiveAt(Cell(1, "btn/nodown")));
  EXPECT_FALSE(ActiveAt(Cell(1, "IconAnim")));
  EXPECT_TRUE(ActiveAt(Cell(1, "btn/watchBtn"))) << "downloaded, still locked";
  EXPECT_EQ(Saved().skinMateId, 0);
}

// A partner download that ends after the player opened the player tab previews nothing there.
TEST_F(SkinDownloadTest, ADownloadEndingOnAnotherTabPreviewsNothing) {
  Serve(/*half=*/false, /*hold=*/true);
  SkinPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Tap(Tab(1)));
  ASSERT_TRUE(Tap(Cell(3)));  // mateVivid
  ASSERT_TRUE(Pump([this] { return !Ranges().empty(); }));
  ASSERT_TRUE(Tap(Tab(0)));
  Serve(/*half=*/false, /*hold=*/false);
  ASSERT_TRUE(Pump([this] { return Cached("matevivid") && !Events("Skin_mateVivid").empty(); }));
  StepSeconds(0.1);
  EXPECT_EQ(Params("Skin_mateVivid"),
            (std::vector<std::pair<std::string, std::string>>{{"AssestBundle", "downloadSuccess"}}));
  EXPECT_EQ(Controller(panel->previewAC_Hero), "heroCar_image");
  EXPECT_EQ(GameManager::Instance().previewImagId, 0);
  EXPECT_FALSE(ActiveAt(Cell(3, "select"))) << "player skin 3 was not previewed";
  EXPECT_TRUE(ActiveAt(Cell(3, "btn/nodown"))) << "player skin 3 is still not downloaded";

  ASSERT_TRUE(Tap(Tab(1)));
  EXPECT_FALSE(ActiveAt(Cell(3, "btn/nodown")));
  EXPECT_EQ(Controller(panel->previewAC_Mate), "MATE_assets_image");
}

}  // namespace
}  // namespace game::test
