#pragma once
// ContentServer: serves a content-server tree (ContentTree.h) on 127.0.0.1 over HTTP/1.1, for
// development, tests and a single machine. GET and HEAD of the tree's regular files (range requests
// included), "/" as "/index.html", and "/updateurl" answered with the server's own address.
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace tools::content {

class ContentServer {
 public:
  /// Takes one line per answered request, "<method> <path> <status> <bytes>" (the body bytes sent).
  /// Called from the server's threads, one line at a time.
  using RequestLog = std::function<void(std::string_view line)>;

  ContentServer();
  ~ContentServer();  ///< stops
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  /// Listens on 127.0.0.1:`port` (0 picks a free port) and serves `dir` from its own threads.
  /// An error when `dir` is no directory, the port cannot be had or the server already runs.
  engine::Result<void> Start(const std::filesystem::path& dir, int port, RequestLog log = {});
  /// The port listened on; 0 before Start.
  int Port() const;
  /// "http://127.0.0.1:PORT".
  std::string BaseUrl() const;
  /// Closes the listening socket and every connection, and joins the threads. Safe to call twice.
  void Stop();

  /// The answer to "/updateurl": this server's address as the content base.
  static std::string UpdateUrlAnswer(std::string_view baseUrl);
  /// `time` as an IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT"), the form of the "Date" header.
  static std::string HttpDate(std::time_t time);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tools::content
