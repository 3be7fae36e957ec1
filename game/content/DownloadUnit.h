#pragma once
// One file to download: where it comes from, where it goes and who hears about it. The caller
// creates and owns it; DownloadMgr keeps it until it is reported complete or cancelled.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace game {

struct DownloadUnit;

/// The handlers of one callback slot, called in the order they were added.
template <class... Args>
class DownloadHandlers {
 public:
  using Handler = std::function<void(Args...)>;

  DownloadHandlers& operator+=(Handler handler) {
    push_back(std::move(handler));
    return *this;
  }
  void push_back(Handler handler) {
    if (handler) handlers_.push_back(std::move(handler));
  }
  bool empty() const { return handlers_.empty(); }
  void operator()(Args... args) const {
    for (const Handler& handler : handlers_) handler(args...);
  }

 private:
  std::vector<Handler> handlers_;
};

/// (unit, message): an attempt failed; called at the 3rd, 10th and 100th failed attempt.
using DonwloadErrorCallBack = DownloadHandlers<DownloadUnit&, const std::string&>;
/// (unit, current size, full size): bytes so far, every frame while downloading and once at the end.
using DonwloadProgressCallBack = DownloadHandlers<DownloadUnit&, std::int32_t, std::int32_t>;
/// (unit): the file is in place.
using DonwloadCompleteCallBack = DownloadHandlers<DownloadUnit&>;

struct DownloadUnit {
  std::string name;      ///< the caller's label, in logs
  std::string downUrl;   ///< where the file comes from (http or https)
  std::string savePath;  ///< where it goes; the download grows in savePath + ".temp"
  /// The full size in bytes; while 0 or less each attempt asks the server and stores it here.
  std::atomic<std::int32_t> size{0};
  std::string md5;  ///< expected MD5, lower-case hex; empty: not checked
  /// Cancelled, or already reported complete: no more callbacks.
  std::atomic<bool> isDelete{false};
  DonwloadErrorCallBack errorFun;
  DonwloadProgressCallBack progressFun;
  DonwloadCompleteCallBack completeFun;
};

}  // namespace game
