#pragma once
// The loading panel: covers the screen with a fill bar and "Loading...NN.NN%" while the game
// starts, while a song's bundles are fetched and the game scene is built, and while the menu scene
// is loaded after a song. It fetches a missing song's stage and music bundles, starts the run,
// builds the stage and releases the notes once the song list has been read. At start-up it gives
// the app-open and interstitial ads their chance and then opens the menu.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/Weak.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/SongData.h"
#include "game/ui/UIBase.h"

namespace engine {
class SceneLoad;
}

namespace game {

struct DownloadUnit;

class LoadPanel : public UIBase {
 public:
  /// Each bundle's share of the bar while it downloads.
  static constexpr float kBundleShare = 0.35f;
  /// Seconds of any load after which the back button shows.
  static constexpr float kBackButtonSeconds = 30;
  /// The start-up bar: 0.95 in this many seconds, an app-open chance every second on the way.
  static constexpr float kStartUpBarSeconds = 16;
  /// Whole seconds the start-up waits for the song list before reading it itself.
  static constexpr int kMenuWaits = 5;
  static constexpr std::string_view kNetworkTip = "Please check your network!";

  engine::Weak<engine::Image> bar;  ///< the progress bar (a filled image)
  engine::Weak<engine::Text> txt;   ///< the progress text
  float initAmount = 0;             ///< bar fill when the panel opens
  engine::Weak<engine::Image> bg;   ///< full-screen background
  std::shared_ptr<engine::Sprite> gamebground, mainbground;  ///< before a song; the menu look
  engine::Weak<engine::GameObject> Logomusic;                ///< the music logo, shown before a song
  engine::Weak<engine::GameObject> backObj;                  ///< the back button
  float value = 0;  ///< the percentage a tween of its own drives (0..1)
  std::shared_ptr<SongData> songData;
  std::vector<std::shared_ptr<DownloadUnit>> downloadUnits;
  std::array<float, 2> proValue{};  ///< progress of the stage (0) and music (1) bundles, 0..0.35 each

  /// The start-up bar, ending in the menu.
  void LoginMainPanel();
  /// Loads `song` into the game scene; `action` (may be empty) is the caller's start of the run,
  /// run before the stage is built for built-in and cached songs. `operation` is always empty: the
  /// panel starts the scene load itself.
  void LoginGamePanel(std::shared_ptr<engine::SceneLoad> operation, std::shared_ptr<SongData> song,
                      std::function<void()> action);
  /// Fills the bar in 2 s, then lets the held menu-scene load activate and opens the menu.
  void LoginGameToMainPanel(std::shared_ptr<engine::SceneLoad> operation);
  /// Back to the menu: every download cancelled.
  void onBackBtn();
  /// Starts the run of songData (its chart read when it is not yet). False when it cannot start.
  bool InitGame();

  /// "Loading..." and `fraction` as a percentage with two decimals.
  static std::string ProgressText(float fraction);
  /// The first error report of the current song's bundle download ("<bundle>: <error>"), or the
  /// network probe's answer that there is none ("<bundles>: no network"); cleared when the next
  /// song load starts.
  static const std::optional<std::string>& downloadError() { return downloadError_; }

  /// Puts the scene flow's hooks to the loading panel in place.
  static void InstallSceneHooks();
  /// Clears the download error and installs the scene flow's hooks (a class-wide reset).
  static void ResetClassState();

  void RefreshUI() override;

  /// Reads the panel's fields: "bar", "txt", "bg", "Logomusic", "backObj" (child paths),
  /// "gamebground", "mainbground" (sprites) and "initAmount".
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  void Start() override;
  void OnDisable() override;

 private:
  /// What follows the start-up bar: the wait for the menu, or the tutorial's stage step.
  enum class AfterBar { Menu, Tutorial };

  void StartUpBar(AfterBar then, std::function<void()> action);
  void FinalFill();
  engine::Routine WaitStartLoad();
  engine::Routine BackButtonTimer();
  engine::Routine CheckNetworkThenDownload();
  void downLoadBundle();
  void OnBundleProgress(std::size_t index, std::int32_t current, std::int32_t full);
  void OnBundleComplete();
  void OnBundleError(const DownloadUnit& unit, const std::string& message);
  engine::Routine LoadingScene(int index);
  engine::Routine LoginBG(std::function<void()> action);
  engine::Routine DownLoadScene();
  engine::Routine SongDecoded();
  void StartGameSceneLoad();
  void SetProgress(float fraction);
  void ShowNetworkTip();
  void SetBackButton(bool shown);

  std::string barPath_, txtPath_, bgPath_, logoPath_, backPath_;
  int completed_ = 0;
  engine::Tween startUpTween_;
  AfterBar afterBar_ = AfterBar::Menu;
  std::function<void()> afterBarAction_;  ///< the tutorial's start of the run, after the bar
  float adCheckSeconds_ = 0;
  static inline std::optional<std::string> downloadError_;
};

}  // namespace game
