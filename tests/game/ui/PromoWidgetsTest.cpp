#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/GifPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/services/PlatformTool.h"
#include "game/services/PromoManager.h"
#include "game/ui/AdItem.h"
#include "game/ui/AppIcon.h"
#include "tests/game/services/LogCapture.h"
#include "tests/game/services/PromoServer.h"
#include "tests/game/ui/PanelFixture.h"
#include "tests/game/ui/PromoPictures.h"

namespace game {
namespace {

class PromoWidgets : public test::PanelTest {
 protected:
  PromoWidgets() { Set("promotion_server=" + server.BaseUrl()); }

  /// The services root's promotion manager, its list downloaded.
  PromoManager& Promo(const std::string& gifts) {
    server.Put("/V2/GameAndroid.xml", "<apps>" + gifts + "</apps>");
    auto* promo = engine::GameObject::Create("SDKManager")->AddComponent<PromoManager>();
    promo->Init();
    EXPECT_TRUE(driver.RunUntil([promo] { return !promo->Downloading(); }, 600));
    return *promo;
  }
  void Serve(const std::string& package, bool icon, bool gif) {
    if (icon) server.Put("/Promotion/" + package + "/icon.png", test::PngOf(32, 0.9, 0.3, 0.2));
    if (gif) server.Put("/Promotion/" + package + "/icon.gif", test::GifOf(16, 3));
    server.Put("/Promotion/" + package + "/banner.png", test::PngOf(40, 0.2, 0.3, 0.9));
  }
  static engine::GameObject* At(const std::string& path) { return engine::GameObject::Find("UICanvas/" + path); }
  /// The component at `path` under `object`; the test stops when there is none.
  template <class T>
  static T& Part(engine::GameObject* object, const char* path) {
    engine::Transform* found = object ? object->transform()->Find(path) : nullptr;
    T* part = found ? found->gameObject()->GetComponent<T>() : nullptr;
    if (!part) std::abort();
    return *part;
  }

  test::PromoServer server;
};

TEST_F(PromoWidgets, MoreGamesShowsACardPerAppWithItsPicturesAndLinksToItsStorePage) {
  Serve("rozav.ivud.skyhop", true, true);
  Serve("rozav.ivud.tidepool", false, false);  // no icon, no GIF: the card shows neither
  PromoManager& promo = Promo(test::Gift("rozav.ivud.skyhop", "Sky Hop") + test::Gift("rozav.ivud.tidepool", "Tide Pool"));
  ASSERT_EQ(promo.appList.size(), 2u);
  // The pictures are in the cache before the panel first shows, as after a visit to the song list.
  for (int i = 0; i < 2; ++i) promo.DownloadAppData(i, {});
  ASSERT_TRUE(driver.RunUntil([&] { return !promo.Downloading(); }, 600));
  test::LogCapture log;
  ASSERT_NE(manager->ShowPanel(UIType::MOREGAME, false), nullptr);
  Step();
  ASSERT_TRUE(driver.RunUntil([&] { return !promo.Downloading(); }, 600));
  Step();

  std::map<std::string, engine::GameObject*> cards;
  for (const char* name : {"app0", "app1"}) {
    engine::GameObject* card = At(std::string("MoreGamePanel/bg/grid/") + name);
    ASSERT_TRUE(card && card->activeInHierarchy()) << name;
    cards[Part<engine::Text>(card, "name").text()] = card;
  }
  EXPECT_EQ(At("MoreGamePanel/bg/grid/app2"), nullptr);
  ASSERT_EQ(cards.size(), 2u);
  engine::GameObject* skyhop = cards.at("Sky Hop");
  engine::GameObject* tidepool = cards.at("Tide Pool");
  EXPECT_EQ(Part<engine::Text>(skyhop, "info").text(), "About Sky Hop");

  // Sky Hop: its icon over its GIF, which plays; the icon fades away at intervals.
  engine::Image* icon = &Part<engine::Image>(skyhop, "appIcon/icon");
  ASSERT_TRUE(icon->sprite);
  EXPECT_EQ(icon->sprite->texture->width(), 32);
  engine::GifPlayer* gif = &Part<engine::GifPlayer>(skyhop, "appIcon/gif");
  EXPECT_TRUE(gif->isPlaying());
  EXPECT_EQ(gif->key(), "rozav.ivud.skyhop");
  EXPECT_EQ(gif->animation()->frames().size(), 3u);
  EXPECT_TRUE(Part<engine::Image>(skyhop, "appIcon/new").gameObject()->activeSelf());
  // Tide Pool: nothing to show for the missing pictures, its name all the same.
  engine::Image* missingIcon = &Part<engine::Image>(tidepool, "appIcon/icon");
  EXPECT_EQ(missingIcon->sprite, nullptr);
  EXPECT_EQ(missingIcon->color.a, 0.0f);
  EXPECT_FALSE(Part<engine::GifPlayer>(tidepool, "appIcon/gif").isPlaying());
  EXPECT_FALSE(Part<engine::Image>(tidepool, "appIcon/gif").enabled());
  EXPECT_TRUE(log.Has(engine::LogLevel::Info, "gif is null"));

  const int frameBefore = gif->frameIndex();
  StepSeconds(2.2);
  EXPECT_LT(icon->color.a, 0.05f);
  EXPECT_NE(gif->frameIndex(), frameBefore);
  StepSeconds(2.0);
  EXPECT_GT(icon->color.a, 0.95f);

  // A touch marks the app seen and opens its store page.
  EXPECT_EQ(promo.GetNewAppNum(), 2);
  ASSERT_TRUE(Tap("MoreGamePanel/bg/grid/" + skyhop->name()));
  EXPECT_EQ(OpenedUrls(1), std::vector<std::string>{PlatformTool::StoreLink("rozav.ivud.skyhop")});
  EXPECT_FALSE(promo.IsNewApp("rozav.ivud.skyhop"));
  EXPECT_FALSE(Part<engine::Image>(skyhop, "appIcon/new").gameObject()->activeSelf());
  EXPECT_EQ(promo.GetNewAppNum(), 1);

  // Shown again, from the cached pictures: the badge stays on the app not yet seen only.
  ASSERT_TRUE(Tap("MoreGamePanel/bg/closeBtn"));
  StepSeconds(1);
  ASSERT_NE(manager->ShowPanel(UIType::MOREGAME, false), nullptr);
  Step(2);
  for (const char* name : {"app0", "app1"}) {
    engine::GameObject* card = At(std::string("MoreGamePanel/bg/grid/") + name);
    ASSERT_NE(card, nullptr) << name;
    const bool tide = Part<engine::Text>(card, "name").text() == "Tide Pool";
    EXPECT_EQ(Part<engine::Image>(card, "appIcon/new").gameObject()->activeSelf(), tide) << name;
    EXPECT_EQ(Part<engine::Image>(card, "appIcon/icon").sprite != nullptr, !tide) << name;
  }
}

TEST_F(PromoWidgets, WithoutAnAppTheGridIsEmpty) {
  Promo("");
  ASSERT_NE(manager->ShowPanel(UIType::MOREGAME, false), nullptr);
  Step();
  EXPECT_EQ(At("MoreGamePanel/bg/grid/app0"), nullptr);
  engine::GameObject* panel = At("MoreGamePanel");
  ASSERT_NE(panel, nullptr);
  engine::Transform* grid = panel->transform()->Find("bg/grid");
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->childCount(), 1);  // the card template alone, hidden
  EXPECT_FALSE(grid->GetChild(0)->gameObject()->activeSelf());
}

}  // namespace
}  // namespace game
