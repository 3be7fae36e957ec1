/*
 * Fetches http and https URLs with libcurl and returns the reply, or an error that starts with the
 * method and URL. Fetch checks the request, waits for a slot of its host, then drives curl in a
 * poll loop that watches the cancel flag and the time-outs. OnHeader and OnBody run inside
 * curl_multi_perform on the same thread and share one Transfer, which therefore needs no lock.
 * What crosses threads is the slot table, under its mutex, and the state of an HttpTask, whose
 * worker publishes its outcome through the done flag.
 */
#include "engine/platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/Transfers.h"

namespace engine {
namespace {

using SteadyClock = std::chrono::steady_clock;

/// At most this many transfers talk to one host (scheme, name and port) at once; more wait their turn.
constexpr int kConnectionsPerHost = 100;
/// Longest sleep between looks at the cancel flag and the time-outs.
constexpr int kPollMs = 20;
// curl fails the transfer at the sixth redirect, so a loop of redirects comes to an end.
constexpr long kMaxRedirects = 5;

// Transfers start on several threads; call_once lets one do the set-up while the others wait for
// it to finish.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_acquire); }

/// Counts the transfers per host and holds back those past the limit.
class HostSlots {
 public:
  static HostSlots& Instance() {
    static HostSlots slots;
    return slots;
  }
  /// Waits for a slot of `host`; false when `cancel` was raised first.
  bool Acquire(const std::string& host, const std::atomic<bool>* cancel) {
    std::unique_lock lock(mutex_);
    while (busy_[host] >= kConnectionsPerHost) {
      if (Cancelled(cancel)) return false;
      // Raising the cancel flag does not notify freed_, so the wait is cut short to look at it.
      // Release wakes one waiter, which may want another host; the others find the free slot at
      // their next time-out.
      freed_.wait_for(lock, std::chrono::milliseconds(kPollMs));
    }
    ++busy_[host];
    return true;
  }
  void Release(const std::string& host) {
    {
      std::lock_guard lock(mutex_);
      // The last release removes the entry, so the map does not grow with each host ever visited.
      if (--busy_[host] == 0) busy_.erase(host);
    }
    freed_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  std::map<std::string, int> busy_;
};

// Gives its slot back on destruction, whichever way Fetch returns. After a failed Acquire held_ is
// false and nothing is released. Acquire may succeed only once per object, as the destructor
// releases a single slot.
class HostSlot {
 public:
  explicit HostSlot(std::string host) : host_(std::move(host)) {}
  bool Acquire(const std::atomic<bool>* cancel) { return held_ = HostSlots::Instance().Acquire(host_, cancel); }
  ~HostSlot() {
    if (held_) HostSlots::Instance().Release(host_);
  }
  HostSlot(const HostSlot&) = delete;
  HostSlot& operator=(const HostSlot&) = delete;

 private:
  std::string host_;
  bool held_ = false;
};

/// The part of a URL that shares connections ("https://host:443"), or an error for anything that is
/// not an http or https URL.
Result<std::string> HostOf(const std::string& url) {
  CURLU* parsed = curl_url();
  if (!parsed) return Error{"out of memory"};
  std::string key;
  std::string failure;
  // With flags 0 curl refuses a URL that has no scheme instead of guessing one.
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    failure = "not a URL";
  } else {
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(parsed, CURLUPART_HOST, &host, 0);
    // CURLU_DEFAULT_PORT fills in the scheme's own port, so an https URL without a port and one
    // that names 443 give the same key and share one limit.
    curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
    const std::string s = scheme ? scheme : "";
    if (s != "http" && s != "https") failure = "only http and https URLs can be fetched";
    else if (!host || !*host) failure = "the URL names no host";
    else key = s + "://" + host + ":" + (port ? port : "");
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(parsed);
  if (!failure.empty()) return Error{failure};
  return key;
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

/// The state one transfer's callbacks share.
struct Transfer {
  // The caller's objects, held by reference: they must stay alive until Fetch returns.
  const HttpRequest& request;
  const HttpHeadCheck& check;
  const HttpSink& sink;
  const std::atomic<bool>* cancel;
  HttpResponse response;
  bool headersDone = false;
  std::int64_t received = 0;
  // Set when the final headers end and again at each piece of the body; the stall time-out counts
  // from here.
  SteadyClock::time_point lastPiece;
  std::string failure;  // why a callback stopped the transfer
};

// True for a status that another reply may follow: 103 and 302 give true, 200 and 304 give false.
bool FollowsOn(int status) { return status < 200 || (status >= 300 && status < 400 && status != 304); }

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  const std::string_view line(data, length);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new reply begins (after an interim reply or a redirect): forget the previous one's headers.
    t.response.headers.clear();
    t.response.contentLength = -1;
    t.response.status = 0;
    const auto space = line.find(' ');
    if (space != std::string_view::npos) {
      // From "HTTP/1.1 404 Not Found" this takes "404". If the characters are not a number, the
      // status stays 0.
      const std::string_view code = line.substr(space + 1, 3);
      std::from_chars(code.data(), code.data() + code.size(), t.response.status);
    }
    return length;
  }
  if (Trim(line).empty()) {
    // The end of one reply's headers. An interim reply or a followed redirect has another after it.
    const bool redirect = t.response.status >= 300 && t.response.status < 400 && !t.response.Header("location").empty();
    // A 302 with a Location is not final, so the size limit and the check do not see it; a 302
    // without one is final, and so is a 304.
    if (t.response.status >= 200 && !(redirect && FollowsOn(t.response.status))) {
      t.headersDone = true;
      t.lastPiece = SteadyClock::now();
      // A declared length over the limit ends the transfer before any of the body is taken; OnBody
      // counts the bytes that really arrive.
      if (t.request.maxBodyBytes > 0 && t.response.contentLength > t.request.maxBodyBytes) {
        t.failure = "the body of " + std::to_string(t.response.contentLength) + " bytes is longer than the " +
                    std::to_string(t.request.maxBodyBytes) + " allowed";
        return 0;
      }
      if (t.check && !t.check(t.response)) {
        t.failure = "refused the reply (status " + std::to_string(t.response.status) + ")";
        return 0;
      }
    }
    return length;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return length;
  std::string name(line.substr(0, colon));
  // Names are stored in lower case and HttpResponse::Header compares exactly, so callers must ask
  // for lower-case names.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string value = Trim(line.substr(colon + 1));
  if (name == "content-length") {
    std::int64_t declared = -1;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), declared);
    // The whole value must be one non-negative number: "12" gives 12, while "12, 12", "-1" or a
    // number too large gives -1, which counts as not declared.
    t.response.contentLength = error == std::errc() && end == value.data() + value.size() && declared >= 0 ? declared : -1;
  }
  t.response.headers.emplace_back(std::move(name), std::move(value));
  return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (Cancelled(t.cancel)) {
    t.failure = "cancelled";
    return 0;
  }
  if (t.request.headersOnly) return 0;  // the headers were all that was asked for
  t.received += static_cast<std::int64_t>(length);
  t.lastPiece = SteadyClock::now();
  // The piece that crosses the limit is dropped whole: with a limit of 100 and 90 bytes received,
  // a piece of 20 makes 110 and the sink keeps the first 90.
  if (t.request.maxBodyBytes > 0 && t.received > t.request.maxBodyBytes) {
    t.failure = "the body is longer than the " + std::to_string(t.request.maxBodyBytes) + " bytes allowed";
    return 0;
  }
  if (t.sink) {
    if (!t.sink(std::string_view(data, length))) {
      t.failure = "stopped by the receiver";
      return 0;
    }
  } else {
    t.response.body.append(data, length);
  }
  return length;
}

int Elapsed(SteadyClock::time_point since, SteadyClock::time_point now) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count());
}

// Owns the curl objects of one transfer. The order of the destructor matters: the easy handle
// leaves the multi handle before either is cleaned up, and the header list goes last because curl
// keeps a pointer to it.
struct Easy {
  CURL* handle = curl_easy_init();
  CURLM* multi = curl_multi_init();
  curl_slist* headers = nullptr;
  ~Easy() {
    if (multi && handle) curl_multi_remove_handle(multi, handle);
    if (handle) curl_easy_cleanup(handle);
    if (multi) curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
  }
};

Result<HttpResponse> Fetch(const HttpRequest& request, const HttpHeadCheck& check, const HttpSink& sink,
                           const std::atomic<bool>* cancel) {
  const std::string what = request.method + " " + request.url + ": ";
  if (request.method != "GET" && request.method != "HEAD" && request.method != "POST")
    return Error{what + "only GET, HEAD and POST are supported"};
  auto host = HostOf(request.url);
  if (!host) return Error{what + host.error().message};

  // Counted before the wait for a slot, so a transfer that is still queued is in flight too.
  const Transfers::Scope inFlight;
  // Declared before the curl handles, so the slot is given back after they are closed.
  HostSlot slot(host.value());
  if (!slot.Acquire(cancel)) return Error{what + "cancelled"};

  InitCurlOnce();
  Easy easy;
  if (!easy.handle || !easy.multi) return Error{what + "cannot start a transfer"};
  Transfer t{request, check, sink, cancel, {}, false, 0, {}, {}};
  CURL* h = easy.handle;
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // HostOf has checked only the first URL; this holds the targets of redirects to the same two
  // schemes.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps curl from using signals for its time-outs, which does not work with transfers on several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  if (request.method == "HEAD") curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  if (request.method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());  // the request outlives the transfer
    // The explicit size lets the body contain zero bytes, where curl would otherwise stop at the
    // first.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    if (!request.contentType.empty()) easy.headers = curl_slist_append(easy.headers, ("Content-Type: " + request.contentType).c_str());
    // A batch is sent at once rather than after the server agrees to take it.
    easy.headers = curl_slist_append(easy.headers, "Expect:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, easy.headers);
  }
  // This limit is used twice: curl applies it to connecting, and the loop below applies it to the
  // whole wait for the final headers, redirects included.
  if (request.connectTimeoutMs > 0) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
  // 500 becomes "500-", everything from byte 500 on; a negative value asks for no range.
  if (request.rangeFrom >= 0) {
    const std::string range = std::to_string(request.rangeFrom) + "-";
    curl_easy_setopt(h, CURLOPT_RANGE, range.c_str());  // copied by curl
  }
  curl_multi_add_handle(easy.multi, h);

  const auto start = SteadyClock::now();
  std::string stopped;  // why the loop below ended the transfer early
  CURLcode code = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(easy.multi, &running) != CURLM_OK) {
      stopped = "the transfer failed";
      break;
    }
    // Nothing is running any more, whether it went well or not; the result can only be learned
    // from curl's message queue.
    if (running == 0) {
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(easy.multi, &left))
        if (message->msg == CURLMSG_DONE) code = message->data.result;
      break;
    }
    // Leaves with code still CURLE_OK. If body data came in the same perform call, OnBody has
    // refused it and the branch above has ended the loop instead.
    if (request.headersOnly && t.headersDone) break;
    const auto now = SteadyClock::now();
    // The first condition that holds gives the reason. With a stall limit of 3000 ms and the last
    // piece 2000 ms after the start, the transfer ends at the first look from 5000 ms on.
    if (Cancelled(cancel)) {
      stopped = "cancelled";
    } else if (request.totalTimeoutMs > 0 && Elapsed(start, now) >= request.totalTimeoutMs) {
      stopped = "not done within " + std::to_string(request.totalTimeoutMs) + " ms";
    } else if (!t.headersDone && request.connectTimeoutMs > 0 && Elapsed(start, now) >= request.connectTimeoutMs) {
      stopped = "no reply within " + std::to_string(request.connectTimeoutMs) + " ms";
    } else if (t.headersDone && request.stallTimeoutMs > 0 && Elapsed(t.lastPiece, now) >= request.stallTimeoutMs) {
      stopped = "no data for " + std::to_string(request.stallTimeoutMs) + " ms";
    }
    if (!stopped.empty()) break;
    // Returns early when a socket is ready, so the sleep delays the cancel and time-out checks but
    // not the data.
    curl_multi_poll(easy.multi, nullptr, 0, kPollMs, nullptr);
  }
  if (!stopped.empty()) return Error{what + stopped};
  // The body's callback refuses the body of a headers-only request, which curl reports as a write error.
  const bool stoppedAtHeaders = request.headersOnly && t.headersDone && t.failure.empty();
  if (code != CURLE_OK && !stoppedAtHeaders) {
    // The callback's own reason comes first, since curl would report just a write error.
    if (!t.failure.empty()) return Error{what + t.failure};
    if (code == CURLE_PARTIAL_FILE && t.response.contentLength >= 0)
      return Error{what + "the body ended after " + std::to_string(t.received) + " of the " +
                   std::to_string(t.response.contentLength) + " bytes declared"};
    return Error{what + curl_easy_strerror(code)};
  }
  // These replies carry no body but may still declare a length, as the answer to a HEAD does, so
  // comparing lengths would fail them.
  const bool hasBody = request.method != "HEAD" && !request.headersOnly && t.response.status != 204 &&
                       t.response.status != 304;
  if (hasBody && t.response.contentLength >= 0 && t.received < t.response.contentLength)
    return Error{what + "the body ended after " + std::to_string(t.received) + " of the " +
                 std::to_string(t.response.contentLength) + " bytes declared"};
  // An error status such as 404 also ends here as a value, so callers must look at the status. The
  // move is explicit because a member is not moved by a plain return, and the body would be
  // copied.
  return std::move(t.response);
}

}  // namespace

// Returns the first match when a header is repeated. An absent header and one with an empty value
// both give an empty string.
std::string HttpResponse::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return {};
}

Result<HttpResponse> HttpFetch(const HttpRequest& request, const HttpSink& sink, const std::atomic<bool>* cancel) {
  return Fetch(request, {}, sink, cancel);
}

Result<HttpResponse> HttpFetchChecked(const HttpRequest& request, const HttpHeadCheck& check, const HttpSink& sink,
                                      const std::atomic<bool>* cancel) {
  return Fetch(request, check, sink, cancel);
}

// Shared by the task's owner and its worker: the request is set before the thread starts, and the
// outcome is written before done is raised.
struct HttpTask::State {
  HttpRequest request;
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};
  std::optional<Result<HttpResponse>> outcome;
  std::thread worker;
};

std::shared_ptr<HttpTask> HttpTask::Start(HttpRequest request) {
  std::shared_ptr<HttpTask> task(new HttpTask());
  task->state_ = std::make_unique<State>();
  State* state = task->state_.get();
  state->request = std::move(request);
  // Counted from the start, so the task is in flight before its thread runs.
  auto inFlight = std::make_unique<Transfers::Scope>();
  // The worker holds a plain pointer to the state, which stays valid because the destructor joins
  // the thread before the state is freed.
  state->worker = std::thread([state, inFlight = std::move(inFlight)] {
    state->outcome.emplace(HttpFetch(state->request, {}, &state->cancel));
    // The release store pairs with the acquire load in IsDone: whoever sees true also sees the
    // complete outcome.
    state->done.store(true, std::memory_order_release);
  });
  return task;
}

bool HttpTask::IsDone() const { return state_->done.load(std::memory_order_acquire); }

// Call only after IsDone has returned true; until then the optional is empty or being written by
// the worker.
const Result<HttpResponse>& HttpTask::Outcome() const { return *state_->outcome; }

// Only raises the flag and does not wait. The worker ends with a "cancelled" error at its next
// look, or with its normal outcome if it finished first.
void HttpTask::Cancel() { state_->cancel.store(true, std::memory_order_release); }

HttpTask::~HttpTask() {
  if (!state_) return;
  Cancel();
  // Blocks until the worker has noticed the flag and returned. Destroying a thread that is still
  // joinable would terminate the program.
  if (state_->worker.joinable()) state_->worker.join();
}

}  // namespace engine
