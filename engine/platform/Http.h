#pragma once
// HTTP and HTTPS transfers: one on the calling thread (HttpFetch), or one on its own thread watched
// from the main thread (HttpTask). While any is in flight engine::Transfers counts it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

/// One HTTP transfer.
struct HttpRequest {
  std::string url;
  std::string method = "GET";          ///< "GET", "HEAD" or "POST"
  std::string body;                    ///< POST: the bytes sent
  std::string contentType;             ///< POST: the type of `body` ("" sends none)
  std::int64_t rangeFrom = -1;         ///< >= 0: ask for the bytes from here to the end
  int connectTimeoutMs = 5000;         ///< longest wait for the reply's headers
  int stallTimeoutMs = 5000;           ///< longest wait for the next piece of the body
  int totalTimeoutMs = 0;              ///< 0: the whole transfer has no limit
  bool headersOnly = false;            ///< stop once the headers are in (a size probe)
  std::int64_t maxBodyBytes = 0;       ///< > 0: a longer body (declared or received) is an error
};

/// What came back. Header names are lower-cased.
struct HttpResponse {
  int status = 0;
  std::int64_t contentLength = -1;     ///< the declared length; -1 when none was declared
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;                    ///< the body, when no sink took it
  /// The first header of that (lower-case) name, or "".
  std::string Header(std::string_view name) const;
};

/// Takes each piece of the body as it arrives; false stops the transfer (an error).
using HttpSink = std::function<bool(std::string_view piece)>;

/// One transfer on the calling thread (a worker's). Network errors, time-outs, a stop by the sink or
/// `cancel` and a body shorter than declared are errors; any HTTP status is a response.
/// Certificates are validated; http and https only.
Result<HttpResponse> HttpFetch(const HttpRequest& request, const HttpSink& sink = {},
                               const std::atomic<bool>* cancel = nullptr);

/// Sees the reply's status and headers once they are in, before any piece of its body; false stops
/// the transfer (an error). A caller that writes the body where it belongs by status (a resumed
/// download: 206 appends, anything else must not touch the file) decides here.
using HttpHeadCheck = std::function<bool(const HttpResponse& head)>;

/// HttpFetch, asking `check` about the reply before its body reaches `sink`.
Result<HttpResponse> HttpFetchChecked(const HttpRequest& request, const HttpHeadCheck& check, const HttpSink& sink,
                                      const std::atomic<bool>* cancel = nullptr);

/// A transfer on its own worker thread, watched from the main thread once per frame.
class HttpTask {
 public:
  static std::shared_ptr<HttpTask> Start(HttpRequest request);
  bool IsDone() const;
  /// The outcome; only once IsDone().
  const Result<HttpResponse>& Outcome() const;
  /// Stops the transfer at its next piece; the task is then done with an error.
  void Cancel();
  ~HttpTask();  ///< cancels and joins

  HttpTask(const HttpTask&) = delete;
  HttpTask& operator=(const HttpTask&) = delete;

 private:
  HttpTask() = default;

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine
