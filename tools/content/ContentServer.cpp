/*
 * Serves the files of one directory over HTTP on the loopback interface, along with a generated
 * answer at /updateurl. Start opens the listening socket and a wake-up pipe and launches the
 * accept thread, which gives each connection a thread of its own. There Serve cuts requests out of
 * a byte buffer, Answer chooses the reply, and Send writes and logs it. Stop wakes the accept
 * thread through the pipe, joins it, and then shuts down and joins the connections. The connection
 * threads read the root and base URL without a lock, as these are set before any thread starts;
 * the log callback is guarded by logLock.
 */
#include "tools/content/ContentServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tools::content {
namespace {

namespace fs = std::filesystem;

// Also bounds the threads, one per connection. Clients beyond it wait in the listen backlog until
// a slot is free.
constexpr int kMaxConnections = 32;
constexpr int kIdleMs = 15000;                   // a kept-alive connection waits this long for its next request
constexpr std::size_t kMaxHeadBytes = 16 * 1024;  // request line and headers
// Largest declared request body that is read and dropped, 1048576 bytes; a larger one is answered
// with 413.
constexpr std::int64_t kMaxIgnoredBody = 1 << 20;
constexpr std::size_t kChunk = 64 * 1024;

// The lambda takes unsigned char because std::tolower is undefined for negative char values.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The digit check comes first because from_chars would accept a minus sign. Empty text, "-5", "+5"
// and a number beyond 64 bits all give nothing.
std::optional<std::int64_t> Decimal(std::string_view text) {
  std::int64_t value = 0;
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct Request {
  std::string method, target, version;
  std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased

  // The first of several equal names wins. An absent header and an empty one both give an empty
  // view, so Has is needed to tell them apart. The name must be passed in lower case, and the view
  // lasts only as long as the request.
  std::string_view Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
      if (key == name) return value;
    return {};
  }
  bool Has(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return h.first == name; });
  }
};

// Parses the request head (everything before the blank line); false when it is malformed.
bool ParseHead(std::string_view head, Request& request) {
  const std::size_t lineEnd = head.find("\r\n");
  std::string_view line = head.substr(0, lineEnd);
  const std::size_t a = line.find(' ');
  // In "GET /a HTTP/1.1" the spaces are at 3 and 6; a third space makes the line malformed. When
  // the first is missing, npos is passed on, since npos + 1 would wrap to 0 and search from the
  // start.
  const std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
  if (b == std::string_view::npos || line.find(' ', b + 1) != std::string_view::npos) return false;
  request.method = line.substr(0, a);
  request.target = line.substr(a + 1, b - a - 1);
  request.version = line.substr(b + 1);
  if (request.method.empty() || request.target.empty() || !request.version.starts_with("HTTP/1.")) return false;
  std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    const std::size_t colon = field.find(':');
    // Rejects a line with no name or no colon, and a folded one that starts with a blank. The npos
    // test must precede front(), which may not be called on an empty field.
    if (colon == 0 || colon == std::string_view::npos || field.front() == ' ' || field.front() == '\t') return false;
    request.headers.emplace_back(Lower(field.substr(0, colon)), std::string(Trim(field.substr(colon + 1))));
  }
  return true;
}

// The bytes a "Range" header asks for, inclusive. A header that is absent, not in bytes, malformed
// or asks for several ranges is ignored (the whole file is sent); one that starts past the end is
// unsatisfiable.
struct Range {
  enum Kind { kWhole, kPart, kUnsatisfiable } kind = kWhole;
  std::int64_t from = 0, to = 0;
};

// For a file of 1000 bytes, "bytes=0-99" gives 0 to 99, "bytes=900-" gives 900 to 999,
// "bytes=-200" gives 800 to 999, and "bytes=990-2000" is cut to 990 to 999.
Range ParseRange(std::string_view header, std::int64_t size) {
  header = Trim(header);
  if (header.size() < 6 || Lower(header.substr(0, 6)) != "bytes=") return {};
  const std::string_view spec = Trim(header.substr(6));
  const std::size_t dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return {};
  const std::string_view first = Trim(spec.substr(0, dash)), last = Trim(spec.substr(dash + 1));
  if (first.empty()) {  // the last N bytes
    const auto count = Decimal(last);
    if (!count) return {};
    if (*count == 0 || size == 0) return {Range::kUnsatisfiable, 0, 0};
    // Asking for more than there is gives the whole file as a part: the last 500 of 100 bytes
    // become 0 to 99.
    return {Range::kPart, std::max<std::int64_t>(0, size - *count), size - 1};
  }
  const auto from = Decimal(first);
  const auto to = last.empty() ? std::optional<std::int64_t>(size - 1) : Decimal(last);
  // The order of the ends is compared only when an end was given. For "bytes=1000-" on 1000 bytes,
  // to is 999 and lies before from, yet this must reach the next test and be unsatisfiable, not
  // ignored.
  if (!from || !to || (!last.empty() && *to < *from)) return {};
  if (*from >= size) return {Range::kUnsatisfiable, 0, 0};
  return {Range::kPart, *from, std::min(*to, size - 1)};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes once, left to right, so "%2541" becomes "%41" and not "A". A plus sign stays as it is.
std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%2" fails the bound, while "%41" gives 4 * 16 + 1 =
    // 65, the letter A.
    const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
    if (low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Answer turns kBadPath into 400 and kNotFound into 404.
enum class Lookup { kFound, kBadPath, kNotFound };

// The regular file a decoded request path names inside `root` (canonical). A ".." segment or a NUL
// is a bad path; a file whose real path (symbolic links resolved) lies outside the tree, or that is
// not a regular file, is not found.
Lookup Resolve(const fs::path& root, std::string_view path, fs::path& file) {
  // System calls end a path at the first NUL, so they would see a shorter name than the one
  // checked here.
  if (path.find('\0') != std::string_view::npos) return Lookup::kBadPath;
  fs::path relative;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (segment == "..") return Lookup::kBadPath;
    // Dropping empty segments keeps relative from starting with a slash, which would make root /
    // relative discard root. "//a/./b" becomes a/b.
    if (!segment.empty() && segment != ".") relative /= std::string(segment);
  }
  std::error_code error;
  const fs::path real = fs::canonical(root / relative, error);
  if (error) return Lookup::kNotFound;
  // Compares whole path components, so with the root /srv/www a file in /srv/www2 does not count
  // as inside. The root itself passes this test but fails the regular-file one.
  const auto [r, f] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  if (r != root.end() || !fs::is_regular_file(real, error)) return Lookup::kNotFound;
  file = real;
  return Lookup::kFound;
}

// A new status needs its phrase here, or it goes out with the text of the default case.
std::string_view Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 416: return "Range Not Satisfiable";
    default: return "Internal Server Error";
  }
}

std::string_view ContentType(const fs::path& file) {
  const std::string extension = Lower(file.extension().string());
  if (extension == ".json") return "application/json";
  if (extension == ".html") return "text/html; charset=utf-8";
  if (extension == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

/// Appends what the client sends next to `buffer`; false when it stays silent for the idle time or
/// closes the connection.
bool ReceiveMore(int fd, std::string& buffer) {
  // The idle time starts again with each call, so it limits the gap between arrivals. When Reap
  // shuts the socket down, poll wakes and recv returns 0, which ends the connection's thread
  // without waiting.
  char chunk[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kIdleMs) <= 0) return false;
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // The socket may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL
    // turns a write to a closed connection into an error instead of a SIGPIPE that would end the
    // process.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Closes a file descriptor when it goes out of scope.
struct FileHandle {
  // A copy would close the same descriptor twice, so the handle must stay in the scope that opened
  // it.
  int fd = -1;
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// One accepted connection: its socket stays open until the thread is joined, so Stop can always
// shut it down without touching a reused descriptor.
struct Connection {
  int fd = -1;
  std::thread thread;
  // Set as the thread's last act and read by the accept thread, hence atomic. Reap(false) joins
  // only threads that have set it, so accepting is not held up by a busy connection.
  std::atomic<bool> done{false};
};

// The accept thread and the connection threads hold its address, so it must stay in place until
// Stop has joined them.
struct ContentServer::State {
  fs::path root;
  RequestLog log;
  int listenFd = -1;
  // The accept thread polls the read end, wake[0]; Stop writes to wake[1].
  int wake[2] = {-1, -1};
  int port = 0;
  std::string baseUrl;
  std::thread acceptThread;
  std::list<Connection> connections;  // touched by the accept thread, then by Stop once it has joined
  std::mutex logLock;

  void AcceptLoop();
  void Reap(bool all);
  void Serve(int fd);
  // Answers one request; false when the connection must close.
  bool Answer(int fd, const Request& request, bool keepAlive);

  struct Reply {
    int status = 200;
    std::string type = "text/plain; charset=utf-8";
    std::string body;               // the body of a generated answer
    // Borrowed: Answer's FileHandle owns the descriptor and outlives the call to Send. When it is
    // set, body is ignored.
    int file = -1;                  // or a file's bytes [from, from + length)
    std::int64_t from = 0, length = 0;
    std::vector<std::pair<std::string, std::string>> headers;

    // An answer that is its status line as text.
    static Reply Text(int status) {
      Reply reply;
      reply.status = status;
      reply.body = std::to_string(status) + " " + std::string(Reason(status)) + "\n";
      return reply;
    }
  };
  // Sends the reply (the body unless `head`); false when the connection broke.
  bool Send(int fd, const Request& request, const Reply& reply, bool head, bool keepAlive);
  void Log(std::string_view method, std::string_view target, int status, std::int64_t bytes);
};

ContentServer::ContentServer() : state_(std::make_unique<State>()) {}
// Stopping first is required, since destroying a std::thread that is still joinable terminates the
// program.
ContentServer::~ContentServer() { Stop(); }

engine::Result<void> ContentServer::Start(const std::filesystem::path& dir, int port, RequestLog log) {
  State& s = *state_;
  // A joinable accept thread is what marks the server as running; Stop tests the same thing.
  if (s.acceptThread.joinable()) return engine::Error{"the content server already runs on port " + std::to_string(s.port)};
  std::error_code error;
  const fs::path root = fs::canonical(dir, error);
  if (error || !fs::is_directory(root, error))
    return engine::Error{"cannot serve " + dir.string() + ": it is not a directory"};
  if (port < 0 || port > 65535) return engine::Error{"port " + std::to_string(port) + " is out of range"};

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return engine::Error{std::string("cannot open a socket: ") + std::strerror(errno)};
  // Lets a restarted server bind its port again while old connections still linger in TIME_WAIT.
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // With port 0 the system picks a free port; getsockname writes it back into address, from where
  // s.port takes it.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Copied before close, which may change errno.
    const std::string why = std::strerror(errno);
    ::close(fd);
    return engine::Error{"cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + why};
  }
  if (::pipe2(s.wake, O_CLOEXEC) != 0) {
    const std::string why = std::strerror(errno);
    ::close(fd);
    return engine::Error{"cannot make the server's wake-up pipe: " + why};
  }
  // Everything the threads read is filled in before the accept thread starts. The failure returns
  // above come earlier, so they leave these fields as they were.
  s.root = root;
  s.log = std::move(log);
  s.listenFd = fd;
  s.port = ntohs(address.sin_port);
  s.baseUrl = "http://127.0.0.1:" + std::to_string(s.port);
  s.acceptThread = std::thread([&s] { s.AcceptLoop(); });
  return {};
}

// 0 until the first successful Start; Stop leaves the last port and base URL in place.
int ContentServer::Port() const { return state_->port; }
std::string ContentServer::BaseUrl() const { return state_->baseUrl; }

void ContentServer::Stop() {
  State& s = *state_;
  // Makes a second Stop, or the destructor after a Stop, do nothing.
  if (!s.acceptThread.joinable()) return;
  const char byte = 0;
  // The byte's value does not matter: it makes the pipe readable, which ends AcceptLoop. A write
  // interrupted by a signal is tried again.
  while (::write(s.wake[1], &byte, 1) < 0 && errno == EINTR) {
  }
  // Must come before Reap, because the accept thread changes the connection list without a lock.
  s.acceptThread.join();
  s.Reap(true);
  ::close(s.listenFd);
  ::close(s.wake[0]);
  ::close(s.wake[1]);
  s.listenFd = s.wake[0] = s.wake[1] = -1;
}

// The code is the string "200", not a number, and ordered_json keeps head before data.
std::string ContentServer::UpdateUrlAnswer(std::string_view baseUrl) {
  const nlohmann::ordered_json answer = {{"head", {{"code", "200"}}}, {"data", {{"url", baseUrl}}}};
  return answer.dump();
}

// The names come from fixed tables because strftime would follow the process locale. Time 0 gives
// "Thu, 01 Jan 1970 00:00:00 GMT".
std::string ContentServer::HttpDate(std::time_t time) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm utc{};
  // gmtime_r fills a local struct, whereas gmtime's shared one could be overwritten by another
  // connection thread.
  gmtime_r(&time, &utc);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday % 7], utc.tm_mday,
                kMonths[utc.tm_mon % 12], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

void ContentServer::State::AcceptLoop() {
  for (;;) {
    // Clears finished connections before counting, so their slots are free for the test below.
    Reap(false);
    const bool full = static_cast<int>(connections.size()) >= kMaxConnections;
    pollfd fds[2] = {{wake[0], POLLIN, 0}, {listenFd, POLLIN, 0}};
    // When full, only the pipe is watched; a waiting client would otherwise make poll return at
    // once, over and over. The timeout of one second lets Reap run even when nobody connects.
    const int ready = ::poll(fds, full ? 1 : 2, 1000);
    if (ready < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) return;
    if (full || (fds[1].revents & POLLIN) == 0) continue;
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // A std::list keeps its elements in place, so the reference held by the thread survives other
    // insertions and removals. The descriptor is set before the thread that reads it starts.
    Connection& connection = connections.emplace_back();
    connection.fd = fd;
    connection.thread = std::thread([this, &connection] {
      Serve(connection.fd);
      ::shutdown(connection.fd, SHUT_RDWR);  // the client sees the end now; the descriptor closes when reaped
      connection.done = true;
    });
  }
}

// With all set, connections still at work are ended too: the shutdown wakes a thread blocked on
// its socket, so join need not wait out the idle time.
void ContentServer::State::Reap(bool all) {
  for (auto it = connections.begin(); it != connections.end();) {
    if (!all && !it->done) {
      ++it;
      continue;
    }
    ::shutdown(it->fd, SHUT_RDWR);
    it->thread.join();
    ::close(it->fd);
    it = connections.erase(it);
  }
}

void ContentServer::State::Serve(int fd) {
  // Kept across requests: bytes received beyond one request are the start of the next, so a client
  // may send several at once.
  std::string buffer;
  for (;;) {
    std::size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (buffer.size() > kMaxHeadBytes) {
        Send(fd, Request{}, Reply::Text(400), false, false);
        return;
      }
      if (!ReceiveMore(fd, buffer)) return;
    }
    // Needed besides the check in the loop, because one receive can bring both the excess and the
    // blank line: from 16000 bytes, another 4096 may put the end of the head at 18000.
    if (headEnd > kMaxHeadBytes) {
      Send(fd, Request{}, Reply::Text(400), false, false);
      return;
    }
    Request request;
    const bool parsed = ParseHead(std::string_view(buffer).substr(0, headEnd), request);
    // Drops the head and its 4 closing bytes. The request holds copies of its strings, so it stays
    // valid.
    buffer.erase(0, headEnd + 4);
    // A transfer-encoded body is not decoded, so where the next request starts is unknown and the
    // connection has to close.
    if (!parsed || request.Has("transfer-encoding")) {
      Send(fd, request, Reply::Text(400), false, false);
      return;
    }
    // A body is not asked for; it is read past so that the next request is found.
    if (const std::string_view declared = request.Header("content-length"); !declared.empty()) {
      const auto length = Decimal(declared);
      // A length that is no decimal number gives 400, one above the limit 413. Both close the
      // connection, since the body stays unread.
      if (!length || *length > kMaxIgnoredBody) {
        Send(fd, request, Reply::Text(length ? 413 : 400), false, false);
        return;
      }
      while (static_cast<std::int64_t>(buffer.size()) < *length) {
        if (!ReceiveMore(fd, buffer)) return;
      }
      buffer.erase(0, static_cast<std::size_t>(*length));
    }
    const std::string connection = Lower(request.Header("connection"));
    // HTTP/1.1 stays open unless the client says close; other versions close unless it says
    // keep-alive.
    const bool keepAlive = request.version == "HTTP/1.1" ? connection.find("close") == std::string::npos
                                                         : connection.find("keep-alive") != std::string::npos;
    if (!Answer(fd, request, keepAlive) || !keepAlive) return;
  }
}

bool ContentServer::State::Answer(int fd, const Request& request, bool keepAlive) {
  const bool head = request.method == "HEAD";
  if (!head && request.method != "GET") {
    Reply reply = Reply::Text(405);
    reply.headers.emplace_back("Allow", "GET, HEAD");
    return Send(fd, request, reply, false, keepAlive);
  }
  // The query is cut off before decoding, so "/a.json?v=3" names /a.json while an encoded "%3F"
  // remains part of the file name.
  const std::string_view target = std::string_view(request.target).substr(0, request.target.find('?'));
  const auto path = target.starts_with('/') ? PercentDecode(target) : std::nullopt;
  // Also covers targets without a leading slash. This answer closes the connection even if the
  // client asked to keep it.
  if (!path) return Send(fd, request, Reply::Text(400), head, false);
  Reply reply;
  // Tested before the directory, so a file named updateurl in the root is not reachable.
  if (*path == "/updateurl") {
    reply.type = "application/json";
    reply.body = UpdateUrlAnswer(baseUrl);
    return Send(fd, request, reply, head, keepAlive);
  }
  fs::path file;
  switch (Resolve(root, *path == "/" ? "/index.html" : *path, file)) {
    case Lookup::kBadPath: return Send(fd, request, Reply::Text(400), head, keepAlive);
    case Lookup::kNotFound: return Send(fd, request, Reply::Text(404), head, keepAlive);
    case Lookup::kFound:
      break;
  }
  // Resolve returned a path free of links, so O_NOFOLLOW refuses a final component that has become
  // a link since then.
  FileHandle handle{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
  struct stat info{};
  // Type and size are taken from the open descriptor, so they belong to the very file that is
  // sent.
  if (handle.fd < 0 || ::fstat(handle.fd, &info) != 0 || !S_ISREG(info.st_mode))
    return Send(fd, request, Reply::Text(404), head, keepAlive);
  const std::int64_t size = info.st_size;
  reply.type = ContentType(file);
  reply.headers.emplace_back("Accept-Ranges", "bytes");
  const Range range = request.Has("range") ? ParseRange(request.Header("range"), size) : Range{};
  switch (range.kind) {
    case Range::kUnsatisfiable:
      // Replaces the whole reply, so the file's content type and Accept-Ranges are gone and a
      // short text is sent.
      reply = Reply::Text(416);
      reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
      return Send(fd, request, reply, head, keepAlive);
    case Range::kPart:
      reply.status = 206;
      reply.from = range.from;
      // Both ends are inclusive: 800 to 999 is 200 bytes.
      reply.length = range.to - range.from + 1;
      reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.from) + "-" +
                                                      std::to_string(range.to) + "/" + std::to_string(size));
      break;
    case Range::kWhole:
      reply.length = size;
      break;
  }
  reply.file = handle.fd;
  return Send(fd, request, reply, head, keepAlive);
}

bool ContentServer::State::Send(int fd, const Request& request, const Reply& reply, bool head, bool keepAlive) {
  // A HEAD answer announces this length as GET would, but sends no body and is logged with 0
  // bytes.
  const std::int64_t length = reply.file >= 0 ? reply.length : static_cast<std::int64_t>(reply.body.size());
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + std::string(Reason(reply.status)) + "\r\n";
  out += "Date: " + ContentServer::HttpDate(std::time(nullptr)) + "\r\n";
  out += "Server: vantu-content\r\n";
  out += "Content-Type: " + reply.type + "\r\n";
  out += "Content-Length: " + std::to_string(length) + "\r\n";
  for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
  if (!keepAlive) out += "Connection: close\r\n";
  out += "\r\n";
  std::int64_t sent = 0;
  bool ok = SendAll(fd, out);
  if (ok && !head && reply.file < 0) {
    ok = SendAll(fd, reply.body);
    if (ok) sent = length;
  } else if (ok && !head) {
    std::vector<char> chunk(kChunk);
    while (ok && sent < length) {
      // 150000 bytes go out in pieces of 65536, 65536 and 18928.
      const auto want = static_cast<std::size_t>(std::min<std::int64_t>(length - sent, kChunk));
      // Reads at an explicit offset, so a short read simply continues at from + sent.
      const ssize_t got = ::pread(reply.file, chunk.data(), want, reply.from + sent);
      if (got < 0 && errno == EINTR) continue;
      // A file cut short while it is sent cannot keep the length promised: the connection closes.
      ok = got > 0 && SendAll(fd, std::string_view(chunk.data(), static_cast<std::size_t>(got)));
      if (ok) sent += got;
    }
  }
  // Logged even when sending failed. A dash stands in for the method or target of a request that
  // was turned away before parsing.
  Log(request.method.empty() ? "-" : request.method, request.target.empty() ? "-" : request.target, reply.status,
      sent);
  return ok;
}

void ContentServer::State::Log(std::string_view method, std::string_view target, int status, std::int64_t bytes) {
  if (!log) return;
  std::string line;
  line.reserve(method.size() + target.size() + 24);
  line.append(method).append(" ").append(target).append(" ").append(std::to_string(status)).append(" ").append(
      std::to_string(bytes));
  // Connection threads share the callback, so it runs for one line at a time, such as "GET /a.json
  // 200 512". It must not call Stop, which would wait for the very thread it runs on.
  const std::lock_guard<std::mutex> guard(logLock);
  log(line);
}

}  // namespace tools::content
