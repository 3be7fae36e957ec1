// The content server as a client sees it over a real socket: raw requests (so that paths reach it
// exactly as written, "..", escapes and all), status lines, headers and bodies.
#include "tools/content/ContentServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using tools::content::ContentServer;

// Starts a real content server on a temporary tree and talks to it over loopback sockets. A test's
// request goes through Get, or as raw text through Exchange, which collects bytes until the server
// closes; Parse then cuts them into responses by their content-length. The server's log callback
// and the tests share the collected lines under one mutex. Since reading ends only at the close, a
// request must ask for it or be one that the server closes after.
struct Response {
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
};

// Returns an open descriptor that the caller has to close, or -1 when nobody accepts on the
// loopback port.
int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends `request` as written and reads until the server closes the connection.
std::string Exchange(int port, const std::string& request) {
  const int fd = Connect(port);
  if (fd < 0) return {};
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string out;
  char chunk[4096];
  // recv gives 0 at the close and -1 on an error, and either ends the loop; what arrived before is
  // still returned.
  for (ssize_t got; (got = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) out.append(chunk, static_cast<std::size_t>(got));
  ::close(fd);
  return out;
}

// Splits the bytes of one or more responses; `heads` tells which were answers to HEAD (no body).
std::vector<Response> Parse(std::string bytes, const std::vector<bool>& heads) {
  std::vector<Response> out;
  // Stops at the first response whose head is incomplete, so the size of the result tells how many
  // responses arrived.
  for (const bool head : heads) {
    const std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) break;
    Response r;
    std::string_view lines(bytes.data(), end);
    // The code follows the nine characters of "HTTP/1.1 ".
    r.status = std::stoi(std::string(lines.substr(9, 3)));
    // at stands on the line break before a field. The last field has no break after it, because
    // lines ends before the blank line, so next becomes npos and ends the loop.
    for (std::size_t at = lines.find("\r\n"); at != std::string_view::npos;) {
      const std::size_t next = lines.find("\r\n", at + 2);
      const std::string_view field = lines.substr(at + 2, next == std::string_view::npos ? next : next - at - 2);
      const std::size_t colon = field.find(':');
      std::string name(field.substr(0, colon));
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      r.headers[name] = std::string(field.substr(colon + 2));
      at = next;
    }
    // An answer to HEAD announces the length of a body it does not send; taking that many bytes
    // would swallow the start of the next response.
    const std::size_t length = head ? 0 : std::stoul(r.headers["content-length"]);
    r.body = bytes.substr(end + 4, length);
    // substr clips at the end of the data, so a body cut short is erased by its real size.
    bytes.erase(0, end + 4 + r.body.size());
    out.push_back(std::move(r));
  }
  return out;
}

class ContentServerTest : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path& root = tree_.path();
    Write(root / "a.bin", "0123456789");
    Write(root / "index.html", "<p>front</p>");
    Write(root / "empty", "");
    Write(root / "sub/b.json", "{}");
    Write(outside_.path() / "secret.txt", "secret");
    fs::create_symlink(outside_.path() / "secret.txt", root / "out");
    fs::create_directory_symlink(outside_.path(), root / "outdir");
    fs::create_symlink(root / "sub/b.json", root / "inside");
    // Port 0 lets the system pick a free port, which the tests read back through Port().
    ASSERT_TRUE(server_.Start(root, 0, [this](std::string_view line) {
      const std::lock_guard<std::mutex> guard(lock_);
      lines_.emplace_back(line);
    }).ok());
  }

  static void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }

  // headers holds complete lines, each ending in a line break. Connection: close is added so that
  // Exchange can finish, and a failed exchange gives a Response with status 0.
  Response Get(const std::string& target, const std::string& headers = "", const std::string& method = "GET") {
    const auto responses = Parse(Exchange(server_.Port(), method + " " + target + " HTTP/1.1\r\nHost: x\r\n" + headers +
                                                              "Connection: close\r\n\r\n"),
                                 {method == "HEAD"});
    return responses.empty() ? Response{} : responses[0];
  }

  std::vector<std::string> Lines() {
    // The copy is made under the lock that the log callback takes, so a line added meanwhile
    // cannot disturb it.
    const std::lock_guard<std::mutex> guard(lock_);
    return lines_;
  }

  TempDir tree_, outside_;
  std::mutex lock_;
  std::vector<std::string> lines_;
  ContentServer server_;  // last, so that it stops before what its log writes to goes
};

TEST_F(ContentServerTest, ServesFilesWithTheirLengthAndAnImfFixdate) {
  const Response get = Get("/a.bin");
  EXPECT_EQ(get.status, 200);
  EXPECT_EQ(get.body, "0123456789");
  EXPECT_EQ(get.headers.at("content-length"), "10");
  EXPECT_EQ(get.headers.at("accept-ranges"), "bytes");

  const Response head = Get("/a.bin", "", "HEAD");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.headers.at("content-length"), "10");

  EXPECT_EQ(Get("/").body, "<p>front</p>");
  EXPECT_EQ(Get("/empty").headers.at("content-length"), "0");
  EXPECT_EQ(Get("/a.bin?v=2").status, 200);

  // Every answer carries the date, errors too, as an IMF-fixdate close to now.
  for (const std::string target : {"/a.bin", "/missing", "/updateurl"}) {
    // operator[] turns a missing date into an empty string, which fails the match below with a
    // message where at() would throw.
    const std::string date = Get(target).headers["date"];
    ASSERT_TRUE(std::regex_match(date, std::regex(R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d GMT)")))
        << target << ": " << date;
    std::tm parsed{};
    ASSERT_NE(strptime(date.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parsed), nullptr);
    // timegm reads the fields as UTC, as the GMT text requires; mktime would shift them by the
    // local zone.
    EXPECT_LT(std::abs(static_cast<long>(timegm(&parsed) - std::time(nullptr))), 60L) << date;
  }
  EXPECT_EQ(ContentServer::HttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
}

TEST_F(ContentServerTest, AnswersRangesWithTheirPartOrRefusesThosePastTheEnd) {
  struct Case {
    const char* range;
    int status;
    const char* contentRange;  // "" when none is sent
    const char* body;
  };
  // The file has ten bytes, 0 to 9. A suffix of 3 starts at 10 - 3 = 7, an end of 100 is cut to 9,
  // and a suffix of 20 gives the whole file, still as a 206. A start of 10 or an empty suffix
  // matches no byte and gives 416.
  const Case cases[] = {
      {"bytes=0-3", 206, "bytes 0-3/10", "0123"},
      {"bytes=4-", 206, "bytes 4-9/10", "456789"},
      {"bytes=-3", 206, "bytes 7-9/10", "789"},
      {"bytes=8-100", 206, "bytes 8-9/10", "89"},
      {"bytes=-20", 206, "bytes 0-9/10", "0123456789"},
      {"bytes=10-", 416, "bytes */10", nullptr},
      {"bytes=25-30", 416, "bytes */10", nullptr},
      {"bytes=-0", 416, "bytes */10", nullptr},
      // Ranges that are malformed or several are ignored: the whole file.
      {"bytes=5-2", 200, "", "0123456789"},
      {"bytes=0-1,4-5", 200, "", "0123456789"},
      {"pages=1-2", 200, "", "0123456789"},
  };
  for (const Case& c : cases) {
    const Response r = Get("/a.bin", std::string("Range: ") + c.range + "\r\n");
    EXPECT_EQ(r.status, c.status) << c.range;
    EXPECT_EQ(r.headers.contains("content-range") ? r.headers.at("content-range") : "", c.contentRange) << c.range;
    // A 416 leaves its body text open; only its length is checked, below.
    if (c.body) {
      EXPECT_EQ(r.body, c.body) << c.range;
    }
    EXPECT_EQ(r.headers.at("content-length"), std::to_string(r.body.size())) << c.range;
  }
  const Response head = Get("/a.bin", "Range: bytes=2-5\r\n", "HEAD");
  EXPECT_EQ(head.status, 206);
  EXPECT_EQ(head.headers.at("content-length"), "4");
  // An empty file has no byte 0, so even a range over everything starts past its end.
  EXPECT_EQ(Get("/empty", "Range: bytes=0-\r\n").status, 416);
}

TEST_F(ContentServerTest, ServesOnlyRegularFilesInsideTheTree) {
  // 400 goes to targets refused by their form: a ".." step is refused in its escaped spelling too,
  // and even where it would end inside the tree, as in /sub/../a.bin. 404 goes to well-formed
  // targets that lead to no regular file of the tree, so a link to the outside looks the same as a
  // missing file.
  const std::pair<const char*, int> cases[] = {
      {"/sub/b.json", 200},
      {"/inside", 200},                  // a link that stays inside the tree
      {"//sub//./b.json", 200},
      {"/../secret.txt", 400},
      {"/sub/../a.bin", 400},
      {"/%2e%2e/secret.txt", 400},
      {"/%2E%2e%2fsecret.txt", 400},
      {"/sub/%2e%2e/%2e%2e/secret.txt", 400},
      {"/a.bin%00.html", 400},
      {"/%zz", 400},
      {"a.bin", 400},
      {"/out", 404},                     // a link to a file outside
      {"/outdir/secret.txt", 404},       // through a linked folder outside
      {"/sub", 404},                     // a folder
      {"/sub/", 404},
      {"/missing", 404},
  };
  for (const auto& [target, status] : cases) {
    const Response r = Get(target);
    EXPECT_EQ(r.status, status) << target;
    EXPECT_EQ(r.body.find("secret"), std::string::npos) << target;
  }
  EXPECT_EQ(Get("/a.bin", "", "POST").status, 405);
  EXPECT_EQ(Get("/a.bin", "", "DELETE").headers["allow"], "GET, HEAD");
}

TEST_F(ContentServerTest, AnswersMalformedRequestsWith400AndCloses) {
  const std::string requests[] = {
      "GARBAGE\r\n\r\n",
      "GET /a.bin HTTP/2\r\n\r\n",
      "GET /a.bin HTTP/1.1\r\nno colon here\r\n\r\n",
      "GET /a.bin HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
      "GET /a.bin HTTP/1.1\r\nX-Long: " + std::string(20000, 'x') + "\r\n\r\n",
  };
  for (const std::string& request : requests) {
    // None of the requests asks for a close, so Exchange returns only because the server closes by
    // itself.
    const auto responses = Parse(Exchange(server_.Port(), request), {false});
    ASSERT_EQ(responses.size(), 1u) << request.substr(0, 40);
    EXPECT_EQ(responses[0].status, 400) << request.substr(0, 40);
    EXPECT_EQ(responses[0].headers.at("connection"), "close") << request.substr(0, 40);
  }
  // A body the request did not need is read past, and the next request is answered.
  const auto responses = Parse(Exchange(server_.Port(), "GET /a.bin HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello"
                                                        "GET /sub/b.json HTTP/1.1\r\nConnection: close\r\n\r\n"),
                               {false, false});
  // Were the five bytes left in the stream, the second request would begin with "helloGET".
  ASSERT_EQ(responses.size(), 2u);
  EXPECT_EQ(responses[1].body, "{}");
}

TEST_F(ContentServerTest, AnswersUpdateUrlWithItsOwnAddress) {
  const Response r = Get("/updateurl");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, R"({"head":{"code":"200"},"data":{"url":"http://127.0.0.1:)" + std::to_string(server_.Port()) + R"("}})");
  EXPECT_EQ(server_.BaseUrl(), "http://127.0.0.1:" + std::to_string(server_.Port()));
  EXPECT_EQ(r.headers.at("content-type"), "application/json");
}

TEST_F(ContentServerTest, LogsEachRequestOnOneLine) {
  Get("/a.bin");
  Get("/a.bin", "", "HEAD");
  Get("/a.bin", "Range: bytes=6-\r\n");
  Get("/%2e%2e/x");
  Get("/missing");
  // The last number is the size of the body sent: 0 for HEAD, and 4 for bytes 6 to 9. The target
  // is logged as it was written, escapes included. Each line has to be logged by the time its
  // client sees the close, as the list is read right after the last Get.
  const std::vector<std::string> expected = {"GET /a.bin 200 10", "HEAD /a.bin 200 0", "GET /a.bin 206 4",
                                             "GET /%2e%2e/x 400 16", "GET /missing 404 14"};
  EXPECT_EQ(Lines(), expected);
}

TEST_F(ContentServerTest, KeepsAConnectionOpenForTheNextRequest) {
  // All three requests are sent at once, so the server must not lose what arrives behind the first
  // and has to answer in order.
  const std::string bytes = Exchange(server_.Port(),
                                     "HEAD /a.bin HTTP/1.1\r\n\r\n"
                                     "GET /sub/b.json HTTP/1.1\r\n\r\n"
                                     "GET /a.bin HTTP/1.1\r\nRange: bytes=0-0\r\nConnection: close\r\n\r\n");
  const auto responses = Parse(bytes, {true, false, false});
  ASSERT_EQ(responses.size(), 3u) << bytes;
  EXPECT_EQ(responses[0].headers.at("content-length"), "10");
  EXPECT_EQ(responses[1].body, "{}");
  EXPECT_EQ(responses[2].body, "0");
  EXPECT_EQ(responses[2].headers.at("connection"), "close");
}

TEST_F(ContentServerTest, StopsWithAnIdleConnectionOpenAndRefusesABusyPort) {
  const int idle = Connect(server_.Port());
  ASSERT_GE(idle, 0);
  ContentServer second;
  const auto taken = second.Start(tree_.path(), server_.Port());
  ASSERT_FALSE(taken.ok());
  EXPECT_NE(taken.error().Message().find(std::to_string(server_.Port())), std::string::npos);
  // Port 0 leaves the missing folder as the reason to fail, now that the busy port is out of the
  // way.
  EXPECT_FALSE(second.Start(tree_.path() / "missing", 0).ok());

  server_.Stop();  // returns although the idle connection never sends a request
  char byte;
  EXPECT_LE(::recv(idle, &byte, 1, 0), 0);  // closed (or reset, when Stop came before the accept)
  ::close(idle);
  // The listening socket has to be gone too, so a new connection is refused.
  EXPECT_LT(Connect(server_.Port()), 0);
}

}  // namespace
