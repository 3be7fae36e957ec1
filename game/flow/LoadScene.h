#pragma once
// The start-up controller: lives in the start-up scene and survives every scene change. It runs
// the start-up sequence (data paths, saved state, song-list refresh, content base, network time),
// moves between the menu and the game scenes with the loading panel, and drives the download
// manager once per frame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/platform/Http.h"
#include "game/content/JsonSong.h"
#include "game/core/SongData.h"

namespace engine {
class SceneLoad;
}

namespace game {

struct DownloadUnit;

class LoadScene : public engine::Component {
 public:
  /// What the loading panel does for the scene moves; the panel installs it. While a hook is
  /// empty, the move logs a warning and stops there.
  struct LoadingPanelHooks {
    /// Loads `song` into the game scene; `action` (may be empty) is the caller's start of the run.
    std::function<void(std::shared_ptr<SongData> song, std::function<void()> action)> LoginGamePanel;
    /// Finishes the menu scene's load, whose activation `operation` holds until the bar is full.
    std::function<void(std::shared_ptr<engine::SceneLoad> operation)> LoginGameToMainPanel;
  };
  static inline LoadingPanelHooks loadingPanel;

  /// The single controller; null before the start-up scene made one. A second controller
  /// destroys its own object.
  static LoadScene* Instance() { return instance_; }

  /// The start-up scene's controller runs the start-up sequence when it starts; set at creation.
  bool startUpOnStart = false;
  /// The sequence: screen kept awake, data paths, saved state, song-list refresh, menu music when
  /// the terms are accepted, the song atlas, the network time, the content base. Once per run.
  void StartUp();
  /// The start-up sequence has run.
  bool startedUp() const { return startedUp_; }

  /// Leaves the menu (or a finished song) and plays `song`: opens the loading panel, which loads
  /// the game scene and starts the run with `action` (may be empty).
  void LoadGameScene(std::shared_ptr<SongData> song, std::function<void()> action);
  /// From the result panel home: hides it, opens the loading panel and reloads the menu scene
  /// behind a 2-s bar.
  void LoadMainScene();
  /// When the result panel opens: loads the menu scene behind it (from the game scene), or opens
  /// the menu first (from any other scene); `action` (may be empty) runs before the load.
  void LoadGametoMain(std::function<void()> action);
  /// The timed routines behind LoadGameScene and LoadMainScene.
  engine::Routine LoadGame(std::shared_ptr<SongData> song, std::function<void()> action);
  engine::Routine LoadMain();

  /// The song list has been read this run (it is read once, right after this is set).
  static inline bool IsLoadSonglistOnline = false;

  // Where the refresh finds its files, after the base addresses.
  static constexpr std::string_view kVersionPath = "/VantuS/Vantu2/SongListVersion_new/Version.json";
  static constexpr std::string_view kSongListPath = "/VantuS/Vantu2/SongListVersion_new/SongList.json";
  static constexpr std::string_view kCoversPath = "/VantuS/Vantu1/OnlineMainPanel_new/onlinesongicon";

  /// Asks the update server ("/updateurl") for the content base address; a valid answer whose
  /// "data"."url" passes the address rule becomes DataManager::downloadPath, anything else is
  /// logged and the current base stays. Logs "url: " and the address in use.
  void getDownloadUrl();
  /// The refresh at launch: the network probe, then, with a network, the version request and the
  /// decision; without one the built-in list is read.
  void DownLoadSonglistOnline();

  /// Fetches the server's version file (asset server) and goes on with JsonVersion and
  /// GetSonglistVersionAndContinue whatever it answered.
  engine::Routine getSonglistVersion();
  /// Waits for `request` and stores the announced MD5 and priority of a good answer; logs a failed one.
  engine::Routine SendRequest(engine::HttpRequest request);
  /// The priority of the built-in "GameData/Version"; 0, logged, when it cannot be read.
  static int VersionList();
  /// Stores the built-in priority in SaveData::CurclientMd5_Priority.
  void JsonVersion();
  /// Reads the list now, or downloads the announced one and reads it from the download's report.
  void GetSonglistVersionAndContinue();
  /// Queues one download per index of the three parallel lists; each reports "songlist" to the
  /// analytics and, for "SongList", reads the list when it is still unread.
  void downLoadBundle(const std::vector<std::string>& names, const std::vector<std::string>& urls,
                      const std::vector<std::string>& savePaths);
  std::vector<std::shared_ptr<DownloadUnit>> downloadUnits;

  /// Sets IsLoadSonglistOnline and reads the list, unless it was read already this run.
  static void ReadSongListOnce();
  /// Why this run's list read stopped, when it did.
  static const std::optional<SongListError>& songListError() { return listError_; }
  /// The update server's answer has been taken or given up on.
  bool contentBaseSettled() const { return contentBaseSettled_; }

  /// The MD5 of a file's bytes (as JsonSong::GetMD5Hash), and of bytes, as 32 lower-case hex digits.
  static std::string GetMD5Hash(const std::string& path) { return JsonSong::GetMD5Hash(path); }
  static std::string CalculateMD5(std::string_view bytes);

  static void ResetClassState();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine RequestContentBase();
  engine::Routine Refresh();

  bool contentBaseSettled_ = false;
  bool contentBaseAsked_ = false, refreshStarted_ = false, startedUp_ = false;
  static inline LoadScene* instance_ = nullptr;
  static inline std::optional<SongListError> listError_;
};

}  // namespace game
