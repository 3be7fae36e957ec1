#pragma once
// The download of a song's missing stage and music bundles before its run, as the loading panel
// makes it: each queued on the download manager (whose Update the start-up controller runs once a
// frame), its progress logged, the whole failed at the first error report.
#include <memory>
#include <string>
#include <vector>

#include "game/core/SongData.h"

namespace game {

struct DownloadUnit;

class SongBundleDownload {
 public:
  /// Queues the bundles of `song` that are not in the cache folder, from DataManager::downloadPath.
  explicit SongBundleDownload(const SongData& song);
  /// Cancels what has not been reported yet; no callback reaches this object afterwards.
  ~SongBundleDownload();
  SongBundleDownload(const SongBundleDownload&) = delete;
  SongBundleDownload& operator=(const SongBundleDownload&) = delete;

  /// Every queued bundle is in place.
  bool done() const { return completed_ == units_.size(); }
  /// The first error report ("<bundle>: <message>"), empty while there is none.
  const std::string& error() const { return error_; }
  /// The names of the bundles queued, in order (stage first).
  std::vector<std::string> names() const;

 private:
  void Progress(std::size_t index, long long current, long long full);

  std::vector<std::shared_ptr<DownloadUnit>> units_;
  std::vector<int> loggedTenths_;  // the last tenth of each unit's progress put on the log
  std::size_t completed_ = 0;
  std::string error_;
};

}  // namespace game
