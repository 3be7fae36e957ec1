#pragma once
// One download job of DownloadMgr: runs attempts at its unit's file on a worker thread. An attempt
// probes the size, streams the file into savePath + ".temp" (resuming it with a range request),
// checks the MD5 and moves the file into place.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/content/DownloadUnit.h"

namespace game {

enum class DownloadMacState : std::int32_t { None = 0, ResetSize = 1, Download = 2, Md5 = 3, Complete = 4, Error = 5 };

/// "None", "ResetSize", ...
std::string_view StateName(DownloadMacState state);

/// Time-outs of a job's requests, in milliseconds.
struct DownloadTimeouts {
  int timeOutWait = 5000;       ///< for the reply's headers, and for each read of the reply
  int readWriteTimeOut = 2000;  ///< for each read of the size probe
};

class DownloadFileMac {
 public:
  static constexpr int oneReadLen = 16384;  ///< bytes written to the file at a time, at most
  static constexpr int Md5ReadLen = 16384;  ///< bytes read at a time while hashing
  static constexpr int ReadWriteTimeOut = 2000;
  static constexpr int TimeOutWait = 5000;

  explicit DownloadFileMac(std::shared_ptr<DownloadUnit> unit);

  /// One attempt (on a worker thread). Ends in Complete or Error, or stays in ResetSize (no size)
  /// or Download (the temporary file cannot be opened). Raising `stop` ends it between reads.
  DownloadMacState RunAttempt(const DownloadTimeouts& timeouts, const std::atomic<bool>& stop);

  std::shared_ptr<DownloadUnit> _downUnit;
  std::atomic<std::int32_t> _curSize{0};  ///< bytes of the file so far
  std::atomic<std::int32_t> _allSize{0};  ///< full size for this attempt
  std::atomic<DownloadMacState> _state{DownloadMacState::None};
  std::atomic<std::int32_t> _tryCount{0};  ///< attempts started
  /// The last error. The worker writes it during an attempt; the main thread reads and clears it
  /// only once the job came through the error list, before the job is retried.
  std::string _error;

  // Kept by DownloadMgr under its lock.
  std::vector<std::shared_ptr<DownloadUnit>> _joined;  ///< later units for the same save path
  bool _errorPending = false;                           ///< in the error list, not yet reported

 private:
  bool ProbeSize(const DownloadTimeouts& timeouts, const std::atomic<bool>& stop);
  bool Download(const DownloadTimeouts& timeouts, const std::atomic<bool>& stop);
  bool CheckMd5();
  bool Fail(std::string text);
  /// Replaces the final file by the temporary one.
  bool MoveIntoPlace();

  std::string savePath_;
  std::string tempPath_;
};

}  // namespace game
