#pragma once
// The maker's other apps on offer: the promotion list read from its cached copy and downloaded
// afresh from the promotion server, the installed apps dropped, the apps handed out to the
// promotion widgets in shuffled passes, their icon, GIF and banner pictures cached once per
// package, and which apps the player has not looked at yet.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/Singleton.h"

namespace game {

/// One promoted app of the list.
struct AppData {
  std::string name, description, appId, packageName;
  /// Picture paths relative to the promotion server; the big picture is never filled.
  std::string iconPath_down, gifPath_down, bannerPath_down, bigPicturePath_down;
  /// The cached pictures' files.
  std::string iconPath, gifPath, bannerPath, bigPicturePath;
};

class PromoManager : public Singleton<PromoManager> {
 public:
  /// Told as each picture of an app is ready (downloaded, failed, or already cached): exactly one
  /// of the three flags is set.
  using PartReady = std::function<void(bool isIcon, bool isGif, bool isBanner)>;

  static PromoManager* Instance() { return _instance; }

  std::vector<AppData> appList;  ///< the apps on offer, in list order, installed apps removed
  std::vector<std::int32_t> indexNums1;  ///< not yet handed out in this pass
  std::vector<std::int32_t> indexNums2;  ///< handed out in this pass, in that order
  std::int32_t appIndex = -1;           ///< the last app handed out
  std::string urlXML;   ///< the list's address: the "promotion_server" setting + "/V2/GameAndroid.xml"
  std::string downUrl;  ///< the promotion server + "/", the picture paths are appended to it
  std::string savePath;  ///< "<data>/Promotion/savePath/"
  std::string xmlPath;   ///< savePath + "Game.xml"

  /// The promotion start: the folder made, the cached list read, a fresh copy downloaded and read.
  void Init() override;
  /// Stops the downloads in flight (their callers hear nothing more).
  void Release() override;

  /// Reads the cached list, drops the installed apps and names the others' cached pictures.
  void ParsePathXml();
  /// Reads the list at `path` into appList (unchanged when there is no such file). Every `gift`
  /// element at any depth is an app; the own package is skipped, as is (with a warning) an app
  /// whose package id or picture path is not safe. A parse error, or a gift lacking one of its six
  /// elements, ends the reading there (an error line); the apps before it stay.
  void ParseXml(const std::string& path);
  /// The apps of a promotion list's text, as ParseXml reads them (`origin` names it in the log).
  static std::vector<AppData> ReadPromotionList(std::string_view text, const std::string& origin);
  /// Downloads the list to xmlPath (replacing the cached copy only with a whole one); when it ends,
  /// successful or not, reads it again if `parse`.
  void DownloadXML(bool parse);
  /// The next app of a shuffled pass over all apps (0, with a log line, when there are none); the
  /// app last in the pass's bag is always handed out last.
  std::int32_t GetAppIndex();
  /// For the icon, the GIF and the banner of app `index`, in this order: `action` at once when the
  /// picture is cached, else once its download ends. Nothing for an index that is no app.
  void DownloadAppData(int index, PartReady action);
  void DownloadAppIcon(const AppData& app, PartReady action);
  void DownloadAppGIF(const AppData& app, PartReady action);
  void DownloadAppBanner(const AppData& app, PartReady action);

  /// The player has not looked at the app yet (preferences key "appIsNew" + `pkg` 0 or absent).
  bool IsNewApp(std::string_view pkg) const;
  /// Marks the app as looked at.
  void SetIsNewFasle(std::string_view pkg);
  /// How many apps of appList are new.
  std::int32_t GetNewAppNum() const;

  /// A download of the list or of a picture is in flight.
  bool Downloading() const { return !inFlight_.empty(); }

  /// A picture path of the list: relative segments of letters, digits, '.', '_' and '-', none of
  /// them "." or ".."; "" (no picture) is allowed.
  static bool IsPicturePath(std::string_view path);

  static constexpr std::string_view kListPath = "/V2/GameAndroid.xml";
  static constexpr std::string_view kNewKeyPrefix = "appIsNew";

 protected:
  void Awake() override;

 private:
  /// Downloads `remote` to `local` through a ".temp" beside it, renamed into place when whole;
  /// callers asking for a file already on its way wait for that download. With the setting
  /// "offline" nothing is downloaded and `done` runs at once.
  void Fetch(const std::string& remote, const std::string& local, std::int64_t maxBytes, std::function<void()> done);

  std::map<std::string, std::vector<std::function<void()>>> inFlight_;  ///< by local file
};

}  // namespace game
