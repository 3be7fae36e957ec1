/*
 * Keeps the list of promoted apps, hands out positions in it and fetches the apps' pictures. Init
 * sets the paths, reads the cached list and then starts a download whose end reads the list again.
 * The list and the pictures both go through Fetch, which reports that an attempt has ended but not
 * whether it succeeded. The end of a list download can replace appList, so a position or a
 * reference into it need not mean the same app later.
 */
#include "game/services/PromoManager.h"

#include <pugixml.hpp>

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/ContentLimits.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/RegularFile.h"
#include "engine/platform/Settings.h"
#include "game/content/DataManager.h"
#include "game/content/FileTool.h"
#include "game/core/GameConfig.h"
#include "game/services/PlatformTool.h"

namespace game {
namespace {

namespace fs = std::filesystem;

bool FileExists(const std::string& path) {
  // With an error_code the check does not throw; a path that cannot be examined counts as no file.
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// All the text inside an element, its descendants' included, in document order.
std::string InnerText(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      text += child.value();
    } else if (child.type() == pugi::node_element) {
      text += InnerText(child);
    }
  }
  return text;
}

// Whether the reader got past the end of `gift` before the parse error at `errorOffset`: some node
// begins after it, or its end tag lies between its last node and the error.
bool ClosedBeforeError(const pugi::xml_node& gift, std::string_view source, std::ptrdiff_t errorOffset) {
  // pugixml keeps the nodes it built before an error. A later sibling of the gift, or of one of
  // its ancestors, shows that the parser had already moved on.
  for (pugi::xml_node n = gift; n && n.type() != pugi::node_document; n = n.parent())
    if (n.next_sibling()) return true;
  pugi::xml_node last = gift;
  while (last.last_child()) last = last.last_child();
  const std::ptrdiff_t from = last.offset_debug();
  if (from < 0 || errorOffset <= from || static_cast<std::size_t>(errorOffset) > source.size()) return false;
  const std::string_view span = source.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(errorOffset - from));
  for (std::size_t at = span.find("</gift"); at != std::string_view::npos; at = span.find("</gift", at + 1)) {
    // 6 is the length of "</gift". White space may follow the name, so "</gift >" counts as the
    // end tag, while "</gifts>" does not.
    std::size_t end = at + 6;
    while (end < span.size() && (span[end] == ' ' || span[end] == '\t' || span[end] == '\r' || span[end] == '\n')) ++end;
    if (end < span.size() && span[end] == '>') return true;
  }
  return false;
}

// The order must match `targets` in ReadPromotionList, which pairs the two by index.
constexpr const char* kFields[] = {"title", "info", "packagename", "icon_imagePath", "icon_gifPath", "icon_bannerPath"};

}  // namespace

void PromoManager::Awake() { ClaimInstance(); }

void PromoManager::Init() {
  const std::string server = engine::Settings::GetString("promotion_server");
  urlXML = server + std::string(kListPath);
  downUrl = server + "/";
  savePath = DataManager::promoPath;
  // The trailing slash is needed because file names are appended to savePath directly.
  if (savePath.empty()) savePath = (engine::DataPaths::DataDir() / "Promotion/savePath/").string();
  xmlPath = savePath + "Game.xml";
  std::error_code error;
  fs::create_directories(savePath, error);
  if (error) engine::Log::Warning("PromoManager: cannot create " + savePath + ": " + error.message());
  // Reading the cached copy first gives the widgets a list while the download runs, or when it
  // fails.
  ParsePathXml();
  DownloadXML(true);
}

void PromoManager::Release() {
  StopAllRoutines();
  // Stopped routines no longer remove their entries. Left in place, these would keep Downloading
  // true, and a later Fetch of the same file would join a download that never ends.
  inFlight_.clear();
}

void PromoManager::ParsePathXml() {
  ParseXml(xmlPath);
  // Removing apps shifts the positions of those behind them.
  std::erase_if(appList, [](const AppData& app) { return PlatformTool::InstalledApk(app.packageName); });
  for (AppData& app : appList) {
    app.iconPath = savePath + app.packageName + "_icon_.bytes";
    app.gifPath = savePath + app.packageName + "_gif_.bytes";
    app.bannerPath = savePath + app.packageName + "_banner_.bytes";
  }
}

void PromoManager::ParseXml(const std::string& path) {
  if (!FileExists(path)) return;
  // From here the old list is gone: a file that exists but cannot be read, or is over the limit,
  // leaves the list empty.
  appList.clear();
  const std::uint64_t limit = engine::ContentLimits::Current().promoListMaxBytes;
  const auto text = engine::RegularFile::ReadText(path, limit);
  if (!text) {
    engine::Log::Error("PromoManager: " + text.error().Message() + " (setting " +
                       std::string(engine::ContentLimits::kPromoListMaxBytesKey) + ")");
    return;
  }
  appList = ReadPromotionList(text.value(), path);
}

std::vector<AppData> PromoManager::ReadPromotionList(std::string_view source, const std::string& origin) {
  std::vector<AppData> apps;
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(source.data(), source.size());
  const std::string parseError = parsed ? std::string()
                                        : origin + ": " + parsed.description() + " at byte " + std::to_string(parsed.offset);
  for (const pugi::xpath_node& selected : document.select_nodes("//gift")) {
    const pugi::xml_node gift = selected.node();
    // After a parse error a gift that was still open may be cut short, so reading stops there and
    // the error is logged below the loop.
    if (!parsed && !ClosedBeforeError(gift, source, parsed.offset)) break;
    AppData app;
    std::string* targets[] = {&app.name, &app.description, &app.packageName, &app.iconPath_down, &app.gifPath_down,
                              &app.bannerPath_down};
    bool whole = true;
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
      // Only a missing element ends the list. One that is present but empty gives "", which for a
      // picture path means no picture.
      const pugi::xml_node field = gift.child(kFields[i]);
      if (!field) {
        engine::Log::Error("PromoManager: " + origin + ": a gift has no \"" + kFields[i] + "\"; the list is read up to it");
        whole = false;
        break;
      }
      *targets[i] = InnerText(field);
    }
    if (!whole) return apps;
    app.appId = app.packageName;
    if (app.packageName == GameConfig::packName) continue;
    if (!PlatformTool::IsPackageId(app.packageName)) {
      engine::Log::Warning("PromoManager: skipped an app whose package id \"" + app.packageName + "\" is not one");
      continue;
    }
    if (!IsPicturePath(app.iconPath_down) || !IsPicturePath(app.gifPath_down) || !IsPicturePath(app.bannerPath_down)) {
      engine::Log::Warning("PromoManager: skipped " + app.packageName + ": a picture path is not a relative path of plain names");
      continue;
    }
    apps.push_back(std::move(app));
  }
  if (!parsed) engine::Log::Error("PromoManager: " + parseError + "; the list is read up to it");
  return apps;
}

void PromoManager::DownloadXML(bool parse) {
  const auto limit = static_cast<std::int64_t>(engine::ContentLimits::Current().promoListMaxBytes);
  // The callback runs after a failed download too, and then reads the earlier cached copy again.
  Fetch(urlXML, xmlPath, limit, [this, parse] {
    if (parse) ParsePathXml();
  });
}

std::int32_t PromoManager::GetAppIndex() {
  if (appList.empty()) {
    engine::Log::Info("PromoManager: no app to promote");
    return 0;
  }
  const auto count = static_cast<std::int32_t>(appList.size());
  // With three apps the bag starts as 0, 1, 2. The first draw takes 0 or 1, say 1, the next can
  // only take 0, and 2 is left for the end. The following pass starts from 1, 0, 2, so 2 comes
  // last again.
  if (indexNums1.empty()) {
    // The previous pass's order is reused only when it covers as many apps as the list has now;
    // otherwise the positions are numbered afresh.
    if (static_cast<std::int32_t>(indexNums2.size()) == count) {
      indexNums1 = indexNums2;
    } else {
      for (std::int32_t i = 0; i < count; ++i) indexNums1.push_back(i);
    }
    indexNums2.clear();
  }
  // The last position is never drawn, so the bag's last entry comes last in its pass.
  const int at = engine::Random::Range(0, static_cast<int>(indexNums1.size()) - 1);
  appIndex = indexNums1[static_cast<std::size_t>(at)];
  indexNums1.erase(indexNums1.begin() + at);
  indexNums2.push_back(appIndex);
  return appIndex;
}

void PromoManager::DownloadAppData(int index, PartReady action) {
  // This also turns away a position kept from an earlier, longer list.
  if (index < 0 || index >= static_cast<int>(appList.size())) return;
  // A copy, because `action` may run at once inside the calls below and could change appList.
  const AppData app = appList[static_cast<std::size_t>(index)];
  DownloadAppIcon(app, action);
  DownloadAppGIF(app, action);
  DownloadAppBanner(app, action);
}

void PromoManager::DownloadAppIcon(const AppData& app, PartReady action) {
  const auto limit = static_cast<std::int64_t>(engine::ContentLimits::Current().promoImageMaxBytes);
  // A cached picture is not fetched again, even when the list now names another one, since the
  // local name depends only on the package and the kind.
  if (app.iconPath_down.empty() || FileExists(app.iconPath)) {
    if (action) action(true, false, false);
    return;
  }
  // The flag is set after a failed download as well, so `action` must check for the file itself.
  Fetch(downUrl + app.iconPath_down, app.iconPath, limit, [action] {
    if (action) action(true, false, false);
  });
}

void PromoManager::DownloadAppGIF(const AppData& app, PartReady action) {
  const auto limit = static_cast<std::int64_t>(engine::ContentLimits::Current().promoImageMaxBytes);
  if (app.gifPath_down.empty() || FileExists(app.gifPath)) {
    if (action) action(false, true, false);
    return;
  }
  Fetch(downUrl + app.gifPath_down, app.gifPath, limit, [action] {
    if (action) action(false, true, false);
  });
}

void PromoManager::DownloadAppBanner(const AppData& app, PartReady action) {
  const auto limit = static_cast<std::int64_t>(engine::ContentLimits::Current().promoImageMaxBytes);
  // An app without a banner is reported as ready too, though no file exists.
  if (app.bannerPath_down.empty() || FileExists(app.bannerPath)) {
    if (action) action(false, false, true);
    return;
  }
  Fetch(downUrl + app.bannerPath_down, app.bannerPath, limit, [action] {
    if (action) action(false, false, true);
  });
}

void PromoManager::Fetch(const std::string& remote, const std::string& local, std::int64_t maxBytes,
                         std::function<void()> done) {
  // Offline nothing is asked for: the caller hears at once, as after a failed download.
  if (engine::Settings::GetBool("offline")) {
    if (done) done();
    return;
  }
  // `first` is true only for the call that made the entry. Later callers are added to it, and the
  // address and size limit of the first request hold for them all.
  auto [waiting, first] = inFlight_.try_emplace(local);
  waiting->second.push_back(std::move(done));
  if (!first) return;
  // Until the rename the file has another name, so FileExists does not take a partial download for
  // a cached picture.
  const std::string temp = local + ".temp";
  StartRoutine(FileTool::DownLoadFile(
      remote, temp,
      [this, local, temp](bool ok) {
        std::error_code error;
        if (ok) fs::rename(temp, local, error);
        if (!ok || error) fs::remove(temp, error);
        const auto found = inFlight_.find(local);
        if (found == inFlight_.end()) return;
        // The callers are moved out and the entry erased before any of them runs, because one may
        // call Fetch for the same file. That must start a new download, not add to the list being
        // walked.
        const std::vector<std::function<void()>> callers = std::move(found->second);
        inFlight_.erase(found);
        for (const auto& caller : callers)
          if (caller) caller();
      },
      {}, maxBytes));
}

bool PromoManager::IsNewApp(std::string_view pkg) const {
  engine::Preferences* store = engine::Preferences::Current();
  // Without a preferences store every app counts as new.
  return !store || store->GetInt(std::string(kNewKeyPrefix) + std::string(pkg), 0) == 0;
}

void PromoManager::SetIsNewFasle(std::string_view pkg) {
  if (engine::Preferences* store = engine::Preferences::Current()) store->SetInt(std::string(kNewKeyPrefix) + std::string(pkg), 1);
}

std::int32_t PromoManager::GetNewAppNum() const {
  std::int32_t count = 0;
  for (const AppData& app : appList) count += IsNewApp(app.packageName) ? 1 : 0;
  return count;
}

bool PromoManager::IsPicturePath(std::string_view path) {
  if (path.empty()) return true;
  std::size_t start = 0;
  // `<=` lets a trailing slash be seen: "img/" leaves start at 4, its length, and the empty
  // segment there is refused. "img/a.png" gives "img" and "a.png", then start is 10, past its
  // length of 9, and the loop ends.
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, slash - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    for (const char c : segment) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
      if (!plain) return false;
    }
    start = slash + 1;
  }
  return true;
}

}  // namespace game
