/*
 * Runs the start-up sequence once and carries the game between its menu and play scenes. StartUp
 * loads the local data, then starts routines for the song list, the network time and the content
 * address, which go on over later frames. The list refresh checks the network, asks the server for
 * a version, compares it with the built-in and cached lists through SaveData, and ends in
 * ReadSongListOnce, directly or from a download's callbacks. Scene changes show the loading panel
 * first and hand the work to the functions installed in loadingPanel.
 */
#include "game/flow/LoadScene.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Md5.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "game/content/DataManager.h"
#include "game/content/DownloadMgr.h"
#include "game/content/HttpSever.h"
#include "game/content/NetworkTool.h"
#include "game/content/SaveData.h"
#include "game/core/PanelRequests.h"
#include "game/flow/KeyBindings.h"
#include "game/flow/SceneIndex.h"
#include "game/services/AudioManager.h"
#include "game/services/OurGameAnalysis.h"

namespace game {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kBuiltInList = "GameData/SongList";
constexpr std::string_view kBuiltInVersion = "GameData/Version";
constexpr const char* kListName = "SongList";
constexpr const char* kCoversName = "onlinesongicon";

std::string CachePath(const char* name) { return DataManager::abBundlePath + "/" + name; }

// The error is dropped on purpose: the file may well not exist, and this overload reports failure
// without throwing.
void RemoveCached(const char* name) {
  std::error_code error;
  std::filesystem::remove(CachePath(name), error);
}

}  // namespace

std::string LoadScene::CalculateMD5(std::string_view bytes) { return engine::Md5Hex(bytes); }

void LoadScene::Awake() {
  // The IsAlive test lets a new controller take over when the earlier one has been destroyed.
  if (instance_ && instance_ != this && instance_->IsAlive()) {
    // A start-up scene made again brings a second controller: the first keeps the run.
    engine::Object::Destroy(gameObject());
    return;
  }
  instance_ = this;
  engine::Object::DontDestroyOnLoad(gameObject());
  // Fills in the configured address only when none is set, so one obtained earlier is kept.
  if (DataManager::downloadPath.empty()) DataManager::downloadPath = engine::Settings::GetString("content_base");
}

void LoadScene::Start() {
  if (startUpOnStart && instance_ == this) StartUp();
}

void LoadScene::OnDestroy() {
  // A duplicate being destroyed must not clear the pointer to the controller that stays.
  if (instance_ == this) instance_ = nullptr;
}

void LoadScene::Update() {
  // Downloads are driven from here, and only by the controller in charge, so a duplicate cannot
  // advance them a second time in a frame.
  if (instance_ == this) DownloadMgr::Instance().Update();
}

void LoadScene::StartUp() {
  if (std::exchange(startedUp_, true)) return;
  // SDL keeps the screen from dimming or sleeping while the game's window is open.
  DataManager::init();
  DataManager::LoadGameDataFromJson();
  KeyBindings::Load();
  DownLoadSonglistOnline();
  // Music waits for the accepted protocol, and is skipped when there is no audio manager.
  if (SaveData::Instance().isAcceptProctol)
    if (AudioManager* audio = AudioManager::Instance) audio->PlayBGM();
  DataManager::LoadSongAtlas();
  StartRoutine(NetworkTool::GetNetDateTime());
  getDownloadUrl();
}

void LoadScene::LoadGameScene(std::shared_ptr<SongData> song, std::function<void()> action) {
  // The panel comes first: if it cannot be shown, the routine is not started and action is not
  // run.
  if (!PanelRequests::ShowPanel(UIType::LOAD, false)) {
    engine::Log::Error("The loading panel cannot be shown; song " + (song ? song->SongID : std::string("?")) +
                       " is not started");
    return;
  }
  StartRoutine(LoadGame(std::move(song), std::move(action)));
}

engine::Routine LoadScene::LoadGame(std::shared_ptr<SongData> song, std::function<void()> action) {
  const int scene = engine::SceneManager::activeScene()->buildIndex();
  // In any other scene the song and action are dropped and the routine just waits a frame.
  if (scene == kStartUpScene || scene == kMenuScene || scene == kGameScene) {
    if (loadingPanel.LoginGamePanel) loadingPanel.LoginGamePanel(std::move(song), std::move(action));
    else engine::Log::Warning("No loading panel is installed; the song is not loaded");
  }
  co_await engine::NextFrame();
}

void LoadScene::LoadMainScene() {
  PanelRequests::HidePanel(UIType::GAMEOVER, false);
  if (!PanelRequests::ShowPanel(UIType::LOAD, false)) {
    engine::Log::Error("The loading panel cannot be shown; the menu is not loaded");
    return;
  }
  StartRoutine(LoadMain());
}

engine::Routine LoadScene::LoadMain() {
  // By now the menu scene is the active one: it is loaded again behind the bar.
  const std::shared_ptr<engine::SceneLoad> operation =
      engine::SceneManager::LoadSceneAsync(engine::SceneManager::activeScene()->buildIndex());
  if (!operation) co_return;
  // Holds the loaded scene back so that the panel can choose the moment of the switch. With no
  // panel installed it is released below, since the wait at the end would otherwise never finish.
  operation->allowSceneActivation = false;
  if (loadingPanel.LoginGameToMainPanel) loadingPanel.LoginGameToMainPanel(operation);
  else engine::Log::Warning("No loading panel is installed; the menu scene loads at once");
  if (!loadingPanel.LoginGameToMainPanel) operation->allowSceneActivation = true;
  // The copy of the pointer keeps the operation alive for as long as the wait tests it.
  co_await engine::Until([operation] { return operation->isDone(); });
}

void LoadScene::LoadGametoMain(std::function<void()> action) {
  // Leaving the game scene runs action and loads the menu; from elsewhere the main panel is shown
  // before action runs.
  if (engine::SceneManager::activeScene()->buildIndex() == kGameScene) {
    if (action) action();
    engine::SceneManager::LoadSceneAsync(kMenuScene);
    return;
  }
  PanelRequests::ShowPanel(UIType::MAIN, false);
  if (action) action();
  engine::SceneManager::LoadSceneAsync(kMenuScene);
}

void LoadScene::getDownloadUrl() {
  if (std::exchange(contentBaseAsked_, true)) return;
  StartRoutine(RequestContentBase());
}

engine::Routine LoadScene::RequestContentBase() {
  // Offline skips the request, but the address is still logged and marked as settled.
  if (!engine::Settings::GetBool("offline")) {
    engine::HttpRequest request;
    request.url = engine::Settings::GetString("update_server") + "/updateurl";
    const std::shared_ptr<engine::HttpTask> task = engine::HttpTask::Start(std::move(request));
    // Capturing by reference works because task lives in the routine's frame, which lasts while it
    // is suspended.
    co_await engine::Until([&task] { return task->IsDone(); });
    const auto& outcome = task->Outcome();
    // Each failure only logs a warning and leaves downloadPath as it was; it changes only for a
    // 200 answer whose body yields an address.
    if (!outcome) {
      engine::Log::Warning("Update server: " + outcome.error().Message());
    } else if (outcome->status != 200) {
      engine::Log::Warning("Update server: HTTP " + std::to_string(outcome->status));
    } else if (auto base = HttpSever::ContentBaseOf(outcome->body); !base) {
      engine::Log::Warning("Update server: " + base.error().Message() + "; keeping " + DataManager::downloadPath);
    } else {
      DataManager::downloadPath = std::move(base).value();
    }
  }
  engine::Log::Info("url: " + DataManager::downloadPath);
  // Set on failure and offline too: it means the question is closed, not that a new address came.
  contentBaseSettled_ = true;
}

void LoadScene::DownLoadSonglistOnline() {
  if (std::exchange(refreshStarted_, true)) return;
  StartRoutine(Refresh());
}

engine::Routine LoadScene::Refresh() {
  bool network = false;
  // The callback writes to a local in this routine's frame, and the await ends before the value is
  // read.
  co_await NetworkTool::CheckNetwork([&network](bool up) { network = up; });
  if (!network) {
    ReadSongListOnce();
    co_return;
  }
  co_await getSonglistVersion();
}

engine::Routine LoadScene::getSonglistVersion() {
  engine::HttpRequest request;
  request.url = engine::Settings::GetString("asset_server") + std::string(kVersionPath);
  // A failed request simply returns, so the steps below still run, with the announced values in
  // SaveData as they were.
  co_await SendRequest(std::move(request));
  JsonVersion();
  GetSonglistVersionAndContinue();
}

engine::Routine LoadScene::SendRequest(engine::HttpRequest request) {
  const std::shared_ptr<engine::HttpTask> task = engine::HttpTask::Start(std::move(request));
  co_await engine::Until([&task] { return task->IsDone(); });
  const auto& outcome = task->Outcome();
  if (!outcome) {
    engine::Log::Warning("Network connection error: " + outcome.error().Message());
    co_return;
  }
  if (outcome->status == 404) {
    engine::Log::Warning("HTTP 404 Error: Resource not found");
    co_return;
  }
  if (outcome->status < 200 || outcome->status >= 300) {
    engine::Log::Warning("Protocol error. Status code: " + std::to_string(outcome->status));
    co_return;
  }
  const Json root = Json::parse(outcome->body, nullptr, false);
  const Json* md5 = root.is_object() && root.contains("VersionMd5") ? &root["VersionMd5"] : nullptr;
  const Json* priority = root.is_object() && root.contains("priority") ? &root["priority"] : nullptr;
  // A missing priority is accepted and counts as 0, but one that is present and not an integer
  // rejects the whole answer.
  if (!md5 || !md5->is_string() || (priority && !priority->is_number_integer())) {
    engine::Log::Warning("Song list version: the answer is not an object with a \"VersionMd5\" text and an integer "
                         "\"priority\"; the built-in list stays");
    co_return;
  }
  SaveData& save = SaveData::Instance();
  // Both fields are set only after every check, so a bad answer cannot leave a new checksum beside
  // an old priority.
  save.NewSongListMd5 = md5->get<std::string>();
  save.NewOnlineMd5_Priority = priority ? priority->get<std::int32_t>() : 0;
}

int LoadScene::VersionList() {
  const std::optional<std::string> text = engine::Resources::LoadText(kBuiltInVersion);
  const Json root = text ? Json::parse(*text, nullptr, false) : Json();
  if (!root.is_object() || !root.contains("priority") || !root["priority"].is_number_integer()) {
    engine::Log::Error("GameData/Version has no integer \"priority\"; taking 0");
    return 0;
  }
  return root["priority"].get<std::int32_t>();
}

// Has to run before GetSonglistVersionAndContinue, which compares the server's priority with this
// one.
void LoadScene::JsonVersion() { SaveData::Instance().CurclientMd5_Priority = VersionList(); }

void LoadScene::GetSonglistVersionAndContinue() {
  if (IsLoadSonglistOnline) return;
  const SaveData& save = SaveData::Instance();
  const std::optional<std::string> builtIn = engine::Resources::LoadText(kBuiltInList);
  const bool builtInAnnounced = builtIn && save.NewSongListMd5 == CalculateMD5(*builtIn);
  // Downloads only a list that was announced, differs from both the built-in and the cached one,
  // and is not of lower priority than the built-in. With a built-in priority of 3, an unknown
  // checksum is fetched at priority 3 or 4 but not at 2. Equal priority counts as new enough.
  const bool needed = !builtInAnnounced && save.NewOnlineMd5_Priority >= save.CurclientMd5_Priority &&
                      !save.NewSongListMd5.empty() && GetMD5Hash(CachePath(kListName)) != save.NewSongListMd5;
  if (!needed) {
    ReadSongListOnce();
    return;
  }
  // Both old copies go before the download, so if one file arrives and the other fails, a new list
  // is not paired with old covers.
  RemoveCached(kListName);
  RemoveCached(kCoversName);
  const std::string& base = DataManager::downloadPath;
  downLoadBundle({kListName, kCoversName}, {base + std::string(kSongListPath), base + std::string(kCoversPath)},
                 {CachePath(kListName), CachePath(kCoversName)});
}

void LoadScene::downLoadBundle(const std::vector<std::string>& names, const std::vector<std::string>& urls,
                               const std::vector<std::string>& savePaths) {
  downloadUnits.clear();
  // The three lists are matched by index; the shortest sets the count, so no index runs past an
  // end.
  const std::size_t count = std::min({names.size(), urls.size(), savePaths.size()});
  for (std::size_t i = 0; i < count; ++i) {
    auto unit = std::make_shared<DownloadUnit>();
    unit->name = names[i];
    unit->downUrl = urls[i];
    unit->savePath = savePaths[i];
    // Copied into the callbacks as a value, since they run after this loop and its arguments may
    // be gone. Only the list's unit leads to reading; the covers' unit just reports its event.
    const bool isList = names[i] == kListName;
    unit->completeFun += [isList](const auto&...) {
      OurGameAnalysis::Event("songlist", "downloadSuccess");
      if (isList) ReadSongListOnce();
    };
    // A failed list download still reads the song list, so the refresh ends with a read either
    // way.
    unit->errorFun += [isList](const auto&...) {
      OurGameAnalysis::Event("songlist", "downloadFail");
      if (isList) ReadSongListOnce();
    };
    // The callbacks are attached before the download starts, and the pointer is moved away only
    // after this call has used it.
    DownloadMgr::Instance().DownloadAsync(unit);
    downloadUnits.push_back(std::move(unit));
  }
}

void LoadScene::ReadSongListOnce() {
  if (IsLoadSonglistOnline) return;
  // Set before reading, so a failed read is not tried again; its outcome stays in listError_.
  IsLoadSonglistOnline = true;
  listError_ = JsonSong::JsonSongList();
}

void LoadScene::ResetClassState() {
  instance_ = nullptr;
  // Clearing the flag lets the next start-up read the list again.
  IsLoadSonglistOnline = false;
  listError_.reset();
}

}  // namespace game
