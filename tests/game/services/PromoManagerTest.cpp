/*
 * Runs PromoManager against an HTTP server on the local machine and compares its appList, picture
 * files and request counts with what the server or the cache offered. The fixture points the data
 * folder, the settings and the preferences at a fresh temporary folder, so a test starts with no
 * cached list. What the server holds must be put there before Init, because Init reads the cached
 * list at once and starts the download, which then advances only as the driver steps. The tests of
 * parsing, of the hand-out order and of the new marks skip Init and work on a bare component.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Random.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/RegularFile.h"
#include "engine/platform/Settings.h"
#include "game/content/DataManager.h"
#include "game/services/PromoManager.h"
#include "tests/game/services/LogCapture.h"
#include "tests/game/services/PromoServer.h"
#include "tests/support/TempDir.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// Wraps the gifts in a group inside apps. The parser does not depend on that depth: the malformed
// lists below put gifts directly under apps and are read as well.
std::string List(const std::string& gifts) { return "<?xml version=\"1.0\"?><apps><group>" + gifts + "</group></apps>"; }

// Keeps the list order, so one comparison checks both which apps were kept and how they are
// ordered.
std::vector<std::string> Packages(const PromoManager& promo) {
  std::vector<std::string> packages;
  for (const AppData& app : promo.appList) packages.push_back(app.packageName);
  return packages;
}

// Members are destroyed in reverse order after the destructor body, so the preferences are closed
// while the temporary folder still exists.
class PromoManagerTest : public testing::Test {
 protected:
  // The order matters: the preferences path comes from DataPaths, and Reset has to come before the
  // server address is applied or it would drop it. EXPECT is used because the fatal ASSERT macros
  // return from the function, which a constructor does not allow.
  PromoManagerTest() {
    EXPECT_TRUE(engine::DataPaths::Init((dir_.path() / "data").string()));
    DataManager::init();
    engine::Settings::Reset();
    EXPECT_TRUE(engine::Settings::Apply("promotion_server=" + server.BaseUrl()));
    EXPECT_TRUE(engine::Preferences::Open(engine::DataPaths::PreferencesFile()));
  }
  ~PromoManagerTest() override { engine::Preferences::Close(); }

  /// A promotion manager started as the services root starts it, its list download awaited.
  PromoManager& Started() {
    // The wait gives up at its limit of 600 and the failure is recorded, but the caller still gets
    // the manager. What the server should answer must be put there before this call.
    auto* promo = engine::GameObject::Create("SDKManager")->AddComponent<PromoManager>();
    promo->Init();
    EXPECT_TRUE(driver.RunUntil([&] { return !promo->Downloading(); }, 600));
    return *promo;
  }
  // Has to run before Init, which reads this file. The folder is made first because an ofstream
  // does not create folders, and the unnamed stream closes at the end of its statement, so the
  // text is on disk on return.
  void WriteCache(const std::string& text) {
    fs::create_directories(DataManager::promoPath);
    std::ofstream(DataManager::promoPath + "Game.xml") << text;
  }

  TempDir dir_;
  PromoServer server;
  engine::HeadlessDriver driver;
};

TEST_F(PromoManagerTest, TheDownloadedListOffersTheOtherAppsThatAreSafeAndNotInstalled) {
  ASSERT_TRUE(engine::Settings::Apply("installed_apps=rozav.ivud.blockfall"));
  // Seven gifts go in and two come out. The game's own id (the one RateForUs sends to the store)
  // and the installed blockfall are left out; Bad.Package has capitals, away climbs out of its
  // folder with "..", and slash gives an absolute path, and these three are each logged. The title
  // of tidepool joins plain text and a CDATA part: "Tide " and "& Pool" give "Tide & Pool".
  server.Put("/V2/GameAndroid.xml",
             List(Gift("rozav.ivud.vantu") + Gift("rozav.ivud.skyhop", "Sky Hop") + Gift("rozav.ivud.blockfall") +
                  Gift("Bad.Package") + Gift("rozav.ivud.away", "Away", "../../etc") +
                  Gift("rozav.ivud.slash", "Slash", "/abs") + Gift("rozav.ivud.tidepool", "Tide <![CDATA[& Pool]]>")));
  LogCapture log;
  PromoManager& promo = Started();

  EXPECT_EQ(Packages(promo), (std::vector<std::string>{"rozav.ivud.skyhop", "rozav.ivud.tidepool"}));
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "Bad.Package"));
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "rozav.ivud.away"));
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "rozav.ivud.slash"));
  const AppData& skyhop = promo.appList[0];
  EXPECT_EQ(skyhop.name, "Sky Hop");
  EXPECT_EQ(skyhop.description, "About Sky Hop");
  EXPECT_EQ(skyhop.appId, "rozav.ivud.skyhop");
  // The _down path stays relative, as the list gave it, while the paths without that suffix are
  // local files named after the package and the kind of picture. The list names no big picture, so
  // that path stays empty.
  EXPECT_EQ(skyhop.iconPath_down, "Promotion/rozav.ivud.skyhop/icon.png");
  const std::string folder = (engine::DataPaths::DataDir() / "Promotion/savePath/").string();
  EXPECT_EQ(promo.xmlPath, folder + "Game.xml");
  EXPECT_EQ(skyhop.iconPath, folder + "rozav.ivud.skyhop_icon_.bytes");
  EXPECT_EQ(skyhop.gifPath, folder + "rozav.ivud.skyhop_gif_.bytes");
  EXPECT_EQ(skyhop.bannerPath, folder + "rozav.ivud.skyhop_banner_.bytes");
  EXPECT_TRUE(skyhop.bigPicturePath.empty());
  EXPECT_EQ(promo.appList[1].name, "Tide & Pool");
  EXPECT_TRUE(fs::is_regular_file(promo.xmlPath));
  EXPECT_EQ(promo.urlXML, server.BaseUrl() + "/V2/GameAndroid.xml");
}

TEST_F(PromoManagerTest, AMalformedListKeepsTheAppsBeforeTheFault) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> packages;
  };
  const std::string a = Gift("rozav.ivud.a"), b = Gift("rozav.ivud.b");
  // Reading stops at the first fault and keeps what was complete by then. The first text is cut
  // after 60 characters of the third gift, which ends in the middle of its packagename tag. In the
  // mismatched and the bannerless case the intact app b follows the faulty one and is still not
  // reached.
  const Case cases[] = {
      {"cut inside the third app", "<apps>" + a + b + Gift("rozav.ivud.c").substr(0, 60), {"rozav.ivud.a", "rozav.ivud.b"}},
      {"garbage right after the second app", "<apps>" + a + b + "<<<" + Gift("rozav.ivud.c"), {"rozav.ivud.a", "rozav.ivud.b"}},
      {"mismatched tag inside the second app", "<apps>" + a + "<gift><title>x</titel>" + b, {"rozav.ivud.a"}},
      {"an app without its banner path",
       "<apps>" + a + "<gift><title>t</title><info>i</info><packagename>rozav.ivud.z</packagename><icon_imagePath>p"
                      "</icon_imagePath><icon_gifPath>g</icon_gifPath></gift>" + b + "</apps>",
       {"rozav.ivud.a"}},
      {"not XML at all", "\x89PNG\r\n", {}},
  };
  auto* promo = engine::GameObject::Create("SDKManager")->AddComponent<PromoManager>();
  const std::string path = (dir_.path() / "list.xml").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path, std::ios::trunc) << c.text;
    LogCapture log;
    // The placeholder shows that ParseXml empties the list before filling it. Had it stayed, the
    // text that is not XML would leave one app with an empty package name instead of none.
    promo->appList = {AppData{}};
    promo->ParseXml(path);
    EXPECT_EQ(Packages(*promo), c.packages);
    EXPECT_FALSE(log.lines.empty());
  }
  // No file: the apps on offer stay as they are.
  promo->ParseXml((dir_.path() / "none.xml").string());
  // The last case left the list empty, so this alone could not tell keeping from clearing; the
  // second call repeats it with one app in the list, which has to survive.
  EXPECT_EQ(promo->appList.size(), 0u);
  promo->appList = {AppData{}};
  promo->ParseXml((dir_.path() / "none.xml").string());
  EXPECT_EQ(promo->appList.size(), 1u);
}

TEST_F(PromoManagerTest, AFailedOrOversizedDownloadKeepsTheCachedList) {
  WriteCache(List(Gift("rozav.ivud.cached")));
  struct Case {
    const char* what;
    bool serve;
    const char* limit;
  };
  // In the first case nothing was put on the server, so it answers 404. In the second the list is
  // 661 bytes long: two gifts of 306 bytes and 49 bytes of wrapping, over the limit of 500.
  for (const Case& c : {Case{"not on the server", false, ""}, Case{"longer than allowed", true, "promo_list_max_bytes=500"}}) {
    SCOPED_TRACE(c.what);
    if (c.serve) server.Put("/V2/GameAndroid.xml", List(Gift("rozav.ivud.fresh") + Gift("rozav.ivud.other")));
    if (*c.limit) {
      ASSERT_TRUE(engine::Settings::Apply(c.limit));
    }
    // The server keeps counting across both cases, so only growth over this number proves that
    // this manager asked.
    const int before = server.Requests("/V2/GameAndroid.xml");
    auto* promo = engine::GameObject::Create("SDKManager")->AddComponent<PromoManager>();
    promo->Init();
    // No driver step has run yet, so the cached list is read within Init itself; the same check
    // after the wait shows that the failed download did not replace it.
    EXPECT_EQ(Packages(*promo), std::vector<std::string>{"rozav.ivud.cached"});
    ASSERT_TRUE(driver.RunUntil([&] { return !promo->Downloading(); }, 600));
    EXPECT_GT(server.Requests("/V2/GameAndroid.xml"), before);
    EXPECT_EQ(Packages(*promo), std::vector<std::string>{"rozav.ivud.cached"});
    EXPECT_FALSE(fs::exists(promo->xmlPath + ".temp"));
    // The step lets the destruction finish, so the next case starts without the old manager.
    engine::Object::Destroy(promo->gameObject());
    driver.Step();
  }
  // Within the limit the fresh list replaces the cached one.
  engine::Settings::Reset();
  ASSERT_TRUE(engine::Settings::Apply("promotion_server=" + server.BaseUrl()));
  auto* promo = engine::GameObject::Create("SDKManager")->AddComponent<PromoManager>();
  promo->Init();
  ASSERT_TRUE(driver.RunUntil([&] { return !promo->Downloading(); }, 600));
  EXPECT_EQ(Packages(*promo), (std::vector<std::string>{"rozav.ivud.fresh", "rozav.ivud.other"}));
}

TEST_F(PromoManagerTest, NoListAndNoServerOffersNothing) {
  engine::Settings::Apply("promotion_server=http://127.0.0.1:1");
  auto* promo = engine::GameObject::Create("SDKManager")->AddComponent<PromoManager>();
  promo->Init();
  ASSERT_TRUE(driver.RunUntil([&] { return !promo->Downloading(); }, 600));
  EXPECT_TRUE(promo->appList.empty());
  // The returned 0 is no valid index here, as the list is empty; appIndex is -1 to tell the two
  // apart. Callers have to check the list before using the result.
  EXPECT_EQ(promo->GetAppIndex(), 0);
  EXPECT_EQ(promo->appIndex, -1);
  EXPECT_EQ(promo->GetNewAppNum(), 0);
  int calls = 0;
  // An index outside the list, past the end or negative, gives no answer at all, so a caller must
  // not wait for one.
  promo->DownloadAppData(0, [&](bool, bool, bool) { ++calls; });
  promo->DownloadAppData(-1, [&](bool, bool, bool) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST_F(PromoManagerTest, OfflineTheCachedListIsReadAndNothingIsAskedFor) {
  WriteCache(List(Gift("rozav.ivud.cached")));
  server.Put("/V2/GameAndroid.xml", List(Gift("rozav.ivud.fresh")));
  ASSERT_TRUE(engine::Settings::Apply("offline=true"));
  auto* promo = engine::GameObject::Create("SDKManager")->AddComponent<PromoManager>();
  promo->Init();
  EXPECT_FALSE(promo->Downloading());
  EXPECT_EQ(Packages(*promo), std::vector<std::string>{"rozav.ivud.cached"});
  int heard = 0;
  promo->DownloadAppData(0, [&](bool, bool, bool) { ++heard; });
  // Offline, each of the three pictures is answered before the call returns, although none is
  // cached. The steps that follow give a stray request the chance to show up in the counts.
  EXPECT_EQ(heard, 3);
  driver.Step(3);
  EXPECT_EQ(server.Requests("/V2/GameAndroid.xml"), 0);
  EXPECT_EQ(server.Requests("/Promotion/rozav.ivud.cached/icon.png"), 0);
}

// A draw leaves out the bag's last entry until it is the only one left. With the bag 0, 1, 2 the
// first draw gives 0 or 1, say 1; then 0 is the only choice, and 2 comes last. indexNums2 has then
// collected 1, 0, 2 and serves as the next bag, so 2 is last again.
TEST_F(PromoManagerTest, EveryAppIsHandedOutOncePerPassAndTheBagsLastComesLast) {
  auto* promo = engine::GameObject::Create("SDKManager")->AddComponent<PromoManager>();
  promo->appList.resize(3);
  std::set<int> firsts;
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    engine::Random::Seed(seed);
    // Both lists are emptied so that each seed begins with a fresh bag and not in the middle of an
    // earlier pass.
    promo->indexNums1.clear();
    promo->indexNums2.clear();
    std::vector<int> pass;
    for (int i = 0; i < 3; ++i) pass.push_back(promo->GetAppIndex());
    firsts.insert(pass[0]);
    EXPECT_EQ(std::set<int>(pass.begin(), pass.end()), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(pass[2], 2);
    EXPECT_EQ(promo->appIndex, 2);
    // The next pass draws from the bag in the order the last one handed out.
    EXPECT_EQ(promo->indexNums2, std::vector<std::int32_t>(pass.begin(), pass.end()));
    std::vector<int> next;
    for (int i = 0; i < 3; ++i) next.push_back(promo->GetAppIndex());
    EXPECT_EQ(next[2], 2);
    EXPECT_EQ(std::set<int>(next.begin(), next.end()), (std::set<int>{0, 1, 2}));
  }
  // Over the 24 seeds both possible openers turn up, which shows that the draw really varies, and
  // 2 never opens a pass.
  EXPECT_EQ(firsts, (std::set<int>{0, 1}));
  // One app: always it.
  promo->appList.resize(1);
  // The lists still hold indexes of the three-app list, which would point past the end now that
  // one app is left.
  promo->indexNums1.clear();
  promo->indexNums2.clear();
  EXPECT_EQ(promo->GetAppIndex(), 0);
  EXPECT_EQ(promo->GetAppIndex(), 0);
}

TEST_F(PromoManagerTest, PicturesAreDownloadedOnceAndAMissingOneStillAnswers) {
  // No GIF is put on the server, so that request gets a 404 while icon and banner succeed.
  server.Put("/V2/GameAndroid.xml", List(Gift("rozav.ivud.skyhop")));
  server.Put("/Promotion/rozav.ivud.skyhop/icon.png", "icon bytes");
  server.Put("/Promotion/rozav.ivud.skyhop/banner.png", "banner bytes");
  PromoManager& promo = Started();
  ASSERT_EQ(promo.appList.size(), 1u);

  std::vector<std::string> heard;
  const auto listener = [&](bool icon, bool gif, bool banner) {
    // Each call reports exactly one picture, so three calls answer one request for an app.
    EXPECT_EQ(int(icon) + int(gif) + int(banner), 1);
    heard.push_back(icon ? "icon" : gif ? "gif" : "banner");
  };
  // Two widgets asking at once share the downloads.
  promo.DownloadAppData(0, listener);
  promo.DownloadAppData(0, listener);
  // Index 1 is past the end of the one-app list and adds no answers. The six awaited below are
  // three pictures for each of the two calls with index 0.
  promo.DownloadAppData(1, listener);
  EXPECT_TRUE(heard.empty());
  ASSERT_TRUE(driver.RunUntil([&] { return heard.size() == 6; }, 600));
  const AppData& app = promo.appList[0];
  EXPECT_EQ(engine::RegularFile::ReadText(app.iconPath).value(), "icon bytes");
  EXPECT_EQ(engine::RegularFile::ReadText(app.bannerPath).value(), "banner bytes");
  EXPECT_FALSE(fs::exists(app.gifPath));
  EXPECT_FALSE(fs::exists(app.gifPath + ".temp"));
  // One request each, although two callers asked: the second joined the download already under
  // way. The missing GIF is not retried for it either.
  EXPECT_EQ(server.Requests("/Promotion/rozav.ivud.skyhop/icon.png"), 1);
  EXPECT_EQ(server.Requests("/Promotion/rozav.ivud.skyhop/icon.gif"), 1);

  // Cached pictures answer at once, in order; the missing GIF is asked for again.
  heard.clear();
  promo.DownloadAppData(0, listener);
  EXPECT_EQ(heard, (std::vector<std::string>{"icon", "banner"}));
  ASSERT_TRUE(driver.RunUntil([&] { return heard.size() == 3; }, 600));
  EXPECT_EQ(server.Requests("/Promotion/rozav.ivud.skyhop/icon.png"), 1);
  EXPECT_EQ(server.Requests("/Promotion/rozav.ivud.skyhop/icon.gif"), 2);

  // A picture longer than allowed is not kept.
  server.Put("/Promotion/rozav.ivud.skyhop/icon.gif", std::string(300, 'g'));
  ASSERT_TRUE(engine::Settings::Apply("promo_image_max_bytes=100"));
  heard.clear();
  // The 300 bytes exceed the limit of 100. The listener is still answered, so an answer means the
  // attempt is over, not that the file exists.
  promo.DownloadAppGIF(app, listener);
  ASSERT_TRUE(driver.RunUntil([&] { return heard.size() == 1; }, 600));
  EXPECT_FALSE(fs::exists(app.gifPath));
}

TEST_F(PromoManagerTest, AppsStayNewUntilMarkedSeen) {
  auto* promo = engine::GameObject::Create("SDKManager")->AddComponent<PromoManager>();
  promo->appList.resize(3);
  promo->appList[0].packageName = "rozav.ivud.a";
  promo->appList[1].packageName = "rozav.ivud.b";
  promo->appList[2].packageName = "rozav.ivud.c";
  // A stored 0 still counts as new, just like the missing entries of a and b, hence 3. Only the 1
  // that SetIsNewFasle writes marks an app as seen.
  engine::Preferences::Current()->SetInt("appIsNewrozav.ivud.c", 0);
  EXPECT_EQ(promo->GetNewAppNum(), 3);
  promo->SetIsNewFasle("rozav.ivud.b");
  EXPECT_FALSE(promo->IsNewApp("rozav.ivud.b"));
  EXPECT_TRUE(promo->IsNewApp("rozav.ivud.a"));
  EXPECT_EQ(engine::Preferences::Current()->GetInt("appIsNewrozav.ivud.b"), 1);
  EXPECT_EQ(promo->GetNewAppNum(), 2);
}

}  // namespace
}  // namespace game::test
