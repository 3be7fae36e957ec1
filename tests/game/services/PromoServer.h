#pragma once
// A promotion server for one test: serves the files it is given by URL path and counts the
// requests for each; a path it was not given is 404.
#include <map>
#include <mutex>
#include <string>

#include "tests/support/HttpTestServer.h"

namespace game::test {

class PromoServer {
 public:
  PromoServer() {
    server_.raw().Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      ++requests_[request.path];
      const auto found = files_.find(request.path);
      if (found == files_.end()) {
        response.status = 404;
        return;
      }
      response.set_content(found->second, "application/octet-stream");
    });
    server_.Start();
  }

  void Put(const std::string& path, std::string bytes) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(bytes);
  }
  void Remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    files_.erase(path);
  }
  int Requests(const std::string& path) {
    std::lock_guard lock(mutex_);
    return requests_[path];
  }
  std::string BaseUrl() const { return server_.BaseUrl(); }

 private:
  HttpTestServer server_;
  std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::map<std::string, int> requests_;
};

/// One `gift` of a promotion list.
inline std::string Gift(const std::string& package, const std::string& title = "A game",
                        const std::string& picturePrefix = "") {
  const std::string prefix = picturePrefix.empty() ? "Promotion/" + package : picturePrefix;
  return "<gift><title>" + title + "</title><info>About " + title + "</info><packagename>" + package +
         "</packagename><icon_imagePath>" + prefix + "/icon.png</icon_imagePath><icon_gifPath>" + prefix +
         "/icon.gif</icon_gifPath><icon_bannerPath>" + prefix + "/banner.png</icon_bannerPath></gift>";
}

}  // namespace game::test
