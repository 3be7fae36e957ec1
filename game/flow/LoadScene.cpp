#include "game/flow/LoadScene.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Md5.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "game/content/DataManager.h"
#include "game/content/DownloadMgr.h"
#include "game/content/HttpSever.h"
#include "game/content/NetworkTool.h"
#include "game/content/SaveData.h"

namespace game {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kBuiltInList = "GameData/SongList";
constexpr std::string_view kBuiltInVersion = "GameData/Version";
constexpr const char* kListName = "SongList";
constexpr const char* kCoversName = "onlinesongicon";

// No analytics service exists yet: the event is a log line until one does.
void SendAnalytics(std::string_view event, std::string_view label) {
  engine::Log::Info("analytics: " + std::string(event) + " " + std::string(label));
}

std::string CachePath(const char* name) { return DataManager::abBundlePath + "/" + name; }

void RemoveCached(const char* name) {
  std::error_code error;
  std::filesystem::remove(CachePath(name), error);
}

}  // namespace

std::string LoadScene::CalculateMD5(std::string_view bytes) { return engine::Md5Hex(bytes); }

void LoadScene::Awake() {
  if (DataManager::downloadPath.empty()) DataManager::downloadPath = engine::Settings::GetString("content_base");
}

void LoadScene::Update() { DownloadMgr::Instance().Update(); }

void LoadScene::getDownloadUrl() { StartRoutine(RequestContentBase()); }

engine::Routine LoadScene::RequestContentBase() {
  if (!engine::Settings::GetBool("offline")) {
    engine::HttpRequest request;
    request.url = engine::Settings::GetString("update_server") + "/updateurl";
    const std::shared_ptr<engine::HttpTask> task = engine::HttpTask::Start(std::move(request));
    co_await engine::Until([&task] { return task->IsDone(); });
    const auto& outcome = task->Outcome();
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
  contentBaseSettled_ = true;
}

void LoadScene::DownLoadSonglistOnline() { StartRoutine(Refresh()); }

engine::Routine LoadScene::Refresh() {
  bool network = false;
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
  if (!md5 || !md5->is_string() || (priority && !priority->is_number_integer())) {
    engine::Log::Warning("Song list version: the answer is not an object with a \"VersionMd5\" text and an integer "
                         "\"priority\"; the built-in list stays");
    co_return;
  }
  SaveData& save = SaveData::Instance();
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

void LoadScene::JsonVersion() { SaveData::Instance().CurclientMd5_Priority = VersionList(); }

void LoadScene::GetSonglistVersionAndContinue() {
  if (IsLoadSonglistOnline) return;
  const SaveData& save = SaveData::Instance();
  const std::optional<std::string> builtIn = engine::Resources::LoadText(kBuiltInList);
  const bool builtInAnnounced = builtIn && save.NewSongListMd5 == CalculateMD5(*builtIn);
  const bool needed = !builtInAnnounced && save.NewOnlineMd5_Priority >= save.CurclientMd5_Priority &&
                      !save.NewSongListMd5.empty() && GetMD5Hash(CachePath(kListName)) != save.NewSongListMd5;
  if (!needed) {
    ReadSongListOnce();
    return;
  }
  RemoveCached(kListName);
  RemoveCached(kCoversName);
  const std::string& base = DataManager::downloadPath;
  downLoadBundle({kListName, kCoversName}, {base + std::string(kSongListPath), base + std::string(kCoversPath)},
                 {CachePath(kListName), CachePath(kCoversName)});
}

void LoadScene::downLoadBundle(const std::vector<std::string>& names, const std::vector<std::string>& urls,
                               const std::vector<std::string>& savePaths) {
  downloadUnits.clear();
  const std::size_t count = std::min({names.size(), urls.size(), savePaths.size()});
  for (std::size_t i = 0; i < count; ++i) {
    auto unit = std::make_shared<DownloadUnit>();
    unit->name = names[i];
    unit->downUrl = urls[i];
    unit->savePath = savePaths[i];
    const bool isList = names[i] == kListName;
    unit->completeFun += [isList](const auto&...) {
      SendAnalytics("songlist", "downloadSuccess");
      if (isList) ReadSongListOnce();
    };
    unit->errorFun += [isList](const auto&...) {
      SendAnalytics("songlist", "downloadFail");
      if (isList) ReadSongListOnce();
    };
    DownloadMgr::Instance().DownloadAsync(unit);
    downloadUnits.push_back(std::move(unit));
  }
}

void LoadScene::ReadSongListOnce() {
  if (IsLoadSonglistOnline) return;
  IsLoadSonglistOnline = true;
  listError_ = JsonSong::JsonSongList();
}

void LoadScene::ResetClassState() {
  IsLoadSonglistOnline = false;
  listError_.reset();
}

}  // namespace game
