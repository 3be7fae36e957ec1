/*
 * Probes one connectivity site per call as a coroutine, reporting through the callback and keeping
 * the site list and position in static fields, so a later call continues where a failure left off.
 */
#include "game/content/NetworkChecker.h"

#include <algorithm>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/Http.h"
#include "engine/platform/Settings.h"

namespace game {

engine::Routine NetworkChecker::CheckGoogleConnectivity(std::function<void(bool)> callback) {
  if (commonurls.empty()) commonurls = engine::Settings::GetStringList("connectivity_urls");
  bool ok = false;
  if (!commonurls.empty() && !engine::Settings::GetBool("offline")) {
    const std::size_t sites = std::min<std::size_t>(commonurls.size(), 3);
    engine::HttpRequest request;
    // Wraps the growing index: with 3 sites, urlindex 4 asks site 1. The count is never zero here
    // because an empty list was ruled out above.
    request.url = commonurls[static_cast<std::size_t>(urlindex) % sites];
    request.method = "HEAD";
    request.connectTimeoutMs = request.stallTimeoutMs = request.totalTimeoutMs = timeoutMs;
    const std::shared_ptr<engine::HttpTask> task = engine::HttpTask::Start(std::move(request));
    co_await engine::Until([&task] { return task->IsDone(); });
    ok = task->Outcome() && task->Outcome()->status < 400;
  }
  if (ok) {
    engine::Log::Info("Network is ok....");
  } else {
    engine::Log::Info("Network failed....");
    ++urlindex;
  }
  if (callback) callback(ok);
}

void NetworkChecker::ResetClassState() {
  commonurls.clear();
  urlindex = 0;
  timeoutMs = 10000;
}

}  // namespace game
