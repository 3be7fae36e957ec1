#pragma once
// An HTTP server on 127.0.0.1 for one test, on a free port and its own threads. Handlers are set on
// raw() before Start(); slow handlers should give up once Stopping() holds, so Stop() is quick.
//   HttpTestServer server;
//   server.raw().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
//   server.Start();
//   Fetch(server.BaseUrl() + "/x");
#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class HttpTestServer {
 public:
  /// `threads`: requests served at once.
  explicit HttpTestServer(int threads = 64) {
    server_.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  }
  ~HttpTestServer() { Stop(); }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  httplib::Server& raw() { return server_; }

  /// Binds a free port and serves until Stop(); false when no port could be bound.
  bool Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    server_.WidenBacklog();
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server that is already listening.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }
  /// Stops listening and waits for the requests being served.
  void Stop() {
    stopping_ = true;
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }

  int Port() const { return port_; }
  /// "http://127.0.0.1:PORT"
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  /// True once Stop() began: a slow handler returns.
  bool Stopping() const { return stopping_; }
  /// Sleeps `ms` milliseconds, or less once Stop() began.
  void Nap(int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping_ && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

 private:
  // The library listens with a backlog of 5: a burst of connections beyond it waits a second for
  // the kernel to retry, so the socket is listened on again with the system's largest backlog.
  class Server : public httplib::Server {
   public:
    void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
  };

  Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
};
