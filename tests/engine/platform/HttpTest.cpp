/*
 * Runs the HTTP client against a local server whose routes answer properly, late, partly or not to
 * the end. The fixture registers the routes and starts the server, and tests build requests from
 * its base URL. They cover blocking fetches, streaming into a sink, a check on the reply's head,
 * and a background task that is polled until done. Failures come back as an error in the result,
 * while an HTTP status such as 404 still counts as a response. The last test sets up its own TLS
 * server with a self-signed certificate.
 */
#include "engine/platform/Http.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

#include "engine/core/Transfers.h"
#include "tests/support/HttpTestServer.h"

namespace {

using engine::HttpFetch;
using engine::HttpRequest;

const std::string kDigits = "0123456789";

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.raw().Get("/digits", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kDigits, "text/plain");
    });
    // Declares 100 bytes, sends 10 and hangs up.
    server.raw().Get("/cut", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(100, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
        // httplib calls the provider again while declared bytes are outstanding. The second call
        // comes with offset 10, and returning false there ends the connection 90 bytes short.
        if (offset > 0) return false;
        sink.write(kDigits.data(), kDigits.size());
        return true;
      });
    });
    // Headers after a long wait.
    server.raw().Get("/late", [this](const httplib::Request&, httplib::Response& res) {
      server.Nap(3000);
      res.set_content(kDigits, "text/plain");
    });
    // Headers at once, then the body stops after one piece.
    server.raw().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(20, "text/plain", [this](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) {
          // The pause comes after the headers and 10 of 20 bytes, so a client sees a good start
          // and then silence.
          server.Nap(3000);
          return false;
        }
        sink.write(kDigits.data(), kDigits.size());
        return true;
      });
    });
    // Echoes a posted body with its type.
    server.raw().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // Type and body share one reply, so a single comparison covers both.
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    ASSERT_TRUE(server.Start());
  }

  HttpRequest Request(const std::string& path) const {
    HttpRequest request;
    request.url = server.BaseUrl() + path;
    return request;
  }

  HttpTestServer server;
};

TEST_F(HttpTest, GetGivesStatusHeadersAndBody) {
  auto got = HttpFetch(Request("/digits"));
  ASSERT_TRUE(got.ok()) << got.error().message;
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->contentLength, 10);
  // Looked up in lower case, so the caller need not know how the server spelled the name.
  EXPECT_EQ(got->Header("content-type"), "text/plain");
  EXPECT_EQ(got->body, kDigits);

  auto missing = HttpFetch(Request("/nothing-here"));
  ASSERT_TRUE(missing.ok()) << "a status is a response";
  EXPECT_EQ(missing->status, 404);
}

TEST_F(HttpTest, PostSendsItsBodyWithItsType) {
  HttpRequest request = Request("/echo");
  request.method = "POST";
  request.contentType = "application/x-ndjson";
  // The explicit length keeps the zero byte, where a plain C string would end. The lines are 8 and
  // 10 bytes long, 18 together.
  request.body = std::string("{\"a\":1}\n{\"b\":\"\0\"}\n", 18);
  const auto response = HttpFetch(request);
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response.value().status, 200);
  EXPECT_EQ(response.value().body, "application/x-ndjson|" + request.body);
}

TEST_F(HttpTest, SinkTakesTheBodyAndCanStopIt) {
  std::string taken;
  auto got = HttpFetch(Request("/digits"), [&](std::string_view piece) {
    taken += piece;
    return true;
  });
  ASSERT_TRUE(got.ok()) << got.error().message;
  EXPECT_EQ(taken, kDigits);
  // With a sink the pieces go there and are not also stored in the response.
  EXPECT_TRUE(got->body.empty());

  // A sink that returns false aborts the transfer, and the caller sees that as an error, not as a
  // short success.
  EXPECT_FALSE(HttpFetch(Request("/digits"), [](std::string_view) { return false; }).ok());
}

TEST_F(HttpTest, HeadAndHeadersOnlyGiveTheSizeWithoutTheBody) {
  HttpRequest head = Request("/digits");
  head.method = "HEAD";
  auto got = HttpFetch(head);
  ASSERT_TRUE(got.ok()) << got.error().message;
  EXPECT_EQ(got->status, 200);
  // The length comes from the header, since a HEAD reply carries no body to measure.
  EXPECT_EQ(got->contentLength, 10);
  EXPECT_TRUE(got->body.empty());

  // A probe of a body that would stall returns as soon as the headers are in.
  HttpRequest probe = Request("/stall");
  // Without this the fetch would wait for the rest of the body, which the route holds back for 3
  // s.
  probe.headersOnly = true;
  auto probed = HttpFetch(probe);
  ASSERT_TRUE(probed.ok()) << probed.error().message;
  EXPECT_EQ(probed->contentLength, 20);
}

TEST_F(HttpTest, RangeAsksForTheRestOfTheBody) {
  HttpRequest request = Request("/digits");
  // Starting at offset 3 leaves bytes 3 to 9, so the length is 7, the size of the part. The full
  // size of 10 appears in the content-range header.
  request.rangeFrom = 3;
  auto got = HttpFetch(request);
  ASSERT_TRUE(got.ok()) << got.error().message;
  EXPECT_EQ(got->status, 206);
  EXPECT_EQ(got->body, "3456789");
  EXPECT_EQ(got->contentLength, 7);
  EXPECT_EQ(got->Header("content-range"), "bytes 3-9/10");
}

TEST_F(HttpTest, SlowRepliesAndCutBodiesAreErrors) {
  struct Case {
    const char* path;
    int connectMs, stallMs, totalMs;
    const char* says;
  };
  // Each row lets one cause strike first and keeps the other limits far off, so the message
  // identifies it. The connect limit also covers the wait for headers: /late accepts the
  // connection and still fails at 150 ms. A total of 0 sets no overall limit.
  const Case cases[] = {
      {"/late", 150, 5000, 0, "no reply within 150 ms"},
      {"/stall", 5000, 150, 0, "no data for 150 ms"},
      {"/stall", 5000, 5000, 200, "not done within 200 ms"},
      {"/cut", 5000, 5000, 0, "the body ended after 10 of the 100 bytes declared"},
  };
  for (const Case& c : cases) {
    HttpRequest request = Request(c.path);
    request.connectTimeoutMs = c.connectMs;
    request.stallTimeoutMs = c.stallMs;
    request.totalTimeoutMs = c.totalMs;
    auto got = HttpFetch(request);
    ASSERT_FALSE(got.ok()) << c.path;
    EXPECT_NE(got.error().message.find(c.says), std::string::npos) << got.error().message;
  }
}

TEST(HttpUrlTest, OnlyHttpAndHttpsUrlsAreFetched) {
  // Other schemes, a missing scheme and a missing host must all fail, so a URL cannot be used to
  // read a local file.
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "127.0.0.1/x", "",
                          "http://"}) {
    HttpRequest request;
    request.url = url;
    auto got = HttpFetch(request);
    EXPECT_FALSE(got.ok()) << url;
  }
  HttpRequest post;
  post.url = "http://127.0.0.1:1/";
  post.method = "POST";
  EXPECT_FALSE(HttpFetch(post).ok());
}

TEST_F(HttpTest, TaskRunsOnItsThreadAndCountsAsInFlight) {
  auto task = engine::HttpTask::Start(Request("/digits"));
  EXPECT_GT(engine::Transfers::InFlight(), 0);
  while (!task->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The outcome is read after IsDone has turned true, because the task's own thread produces it.
  ASSERT_TRUE(task->Outcome().ok()) << task->Outcome().error().message;
  EXPECT_EQ(task->Outcome()->body, kDigits);
  // The count is compared with 0 once the task object is gone, so the check does not depend on
  // when a finished but living task stops counting.
  task.reset();
  EXPECT_EQ(engine::Transfers::InFlight(), 0);

  // A cancelled task ends with an error long before its reply would have come.
  auto late = engine::HttpTask::Start(Request("/late"));
  // The route waits 3 s before it answers, so a quick end can only come from the cancel.
  late->Cancel();
  while (!late->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(late->Outcome().ok());
}

TEST_F(HttpTest, CheckSeesTheReplyBeforeTheBody) {
  int seen = 0;
  std::string taken;
  HttpRequest request = Request("/digits");
  // The range makes the server answer 206, which the check below turns down because it accepts 200
  // alone.
  request.rangeFrom = 4;
  auto refused = engine::HttpFetchChecked(
      request,
      [&](const engine::HttpResponse& head) {
        seen = head.status;
        return head.status == 200;
      },
      [&](std::string_view piece) {
        taken += piece;
        return true;
      });
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(seen, 206);
  EXPECT_TRUE(taken.empty()) << "a refused reply's body never reaches the sink";
}

// A server whose certificate signs itself: no authority the system trusts vouches for it.
TEST(HttpsTest, AnUntrustedCertificateFailsTheRequest) {
  // OpenSSL objects need their own free functions, so the pointers carry them and release both on
  // an early return as well.
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(EVP_RSA_gen(2048), &EVP_PKEY_free);
  std::unique_ptr<X509, void (*)(X509*)> cert(X509_new(), &X509_free);
  ASSERT_TRUE(key && cert);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Valid from now for one hour, so the certificate is in date and expiry is not what makes the
  // request fail.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same name and the certificate is signed with its own key, which
  // makes it self-signed.
  X509_set_issuer_name(cert.get(), name);
  ASSERT_GT(X509_sign(cert.get(), key.get(), EVP_sha256()), 0);

  httplib::SSLServer server(cert.get(), key.get());
  ASSERT_TRUE(server.is_valid());
  server.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
  // Binding comes before the thread starts, so the port the system picked is known when the URL is
  // built.
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread listener([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  HttpRequest request;
  request.url = "https://127.0.0.1:" + std::to_string(port) + "/x";
  auto got = HttpFetch(request);
  // The server is stopped and its thread joined before the assertions. A failed ASSERT returns at
  // once, and destroying a thread that is still joinable ends the program.
  server.stop();
  listener.join();
  ASSERT_FALSE(got.ok()) << "the reply of a server nobody vouches for was taken";
  // The message has to name the certificate, otherwise a refused connection would pass this test
  // as well.
  EXPECT_NE(got.error().message.find("certificate"), std::string::npos) << got.error().message;
}

}  // namespace
