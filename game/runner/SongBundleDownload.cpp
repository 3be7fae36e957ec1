/*
 * Fetches the stage and music bundles of a song that are not on disk yet. The constructor makes
 * one unit for each missing bundle, ties its callbacks to this object and queues it; the callbacks
 * then move the completed count, the first error and the logged progress, which done() and error()
 * read. units_ and loggedTenths_ grow together, so one index serves both. When both bundles are
 * present nothing is queued and done() is true from the start.
 */
#include "game/runner/SongBundleDownload.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "game/content/DataManager.h"
#include "game/content/DownloadMgr.h"

namespace game {

SongBundleDownload::SongBundleDownload(const SongData& song) {
  const std::pair<std::string, std::string> bundles[] = {
      {DataManager::StageBundleName(song), DataManager::StageBundleUrl(song)},
      {DataManager::MusicBundleName(song), DataManager::MusicBundleUrl(song)},
  };
  for (const auto& bundle : bundles) {
    const std::string& name = bundle.first;
    const std::string& url = bundle.second;
    const std::string path = DataManager::abBundlePath + "/" + name;
    std::error_code ignored;
    // A failed look at the path also yields false here, so that bundle is downloaded rather than
    // skipped.
    if (std::filesystem::exists(path, ignored)) continue;
    auto unit = std::make_shared<DownloadUnit>();
    unit->name = name;
    unit->downUrl = url;
    unit->savePath = path;
    // Taken before the push below, so it is the slot this unit will get; a skipped bundle takes no
    // slot.
    const std::size_t index = units_.size();
    unit->progressFun += [this, index](const auto&, auto current, auto full) { Progress(index, current, full); };
    unit->completeFun += [this, name](const auto&...) {
      ++completed_;
      engine::Log::Info("vantu play: downloaded " + name);
    };
    unit->errorFun += [this, name](const auto&, const auto& message) {
      if (error_.empty()) error_ = name + ": " + std::string(message);
    };
    // Both slots must exist before DownloadAsync, because Progress indexes them.
    units_.push_back(unit);
    loggedTenths_.push_back(-1);
    engine::Log::Info("vantu play: downloading " + name + " from " + url);
    DownloadMgr::Instance().DownloadAsync(unit);
  }
}

SongBundleDownload::~SongBundleDownload() {
  for (const std::shared_ptr<DownloadUnit>& unit : units_) DownloadMgr::Instance().DeleteDownload(unit);
}

std::vector<std::string> SongBundleDownload::names() const {
  std::vector<std::string> names;
  for (const auto& unit : units_) names.push_back(unit->name);
  return names;
}

void SongBundleDownload::Progress(std::size_t index, long long current, long long full) {
  if (full <= 0) return;
  // Integer division rounds down: 450 of 1000 bytes gives 4, logged as 40%. The starting value of
  // -1 differs from tenth 0, so 0% is logged too.
  const int tenth = static_cast<int>(current * 10 / full);
  if (tenth == loggedTenths_[index]) return;
  loggedTenths_[index] = tenth;
  engine::Log::Info("vantu play: " + units_[index]->name + " " + std::to_string(tenth * 10) + "% (" +
                    std::to_string(current) + " of " + std::to_string(full) + " bytes)");
}

}  // namespace game
