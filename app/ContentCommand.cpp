// `vantu content build [--out DIR]`: writes the content-server tree from the build's outputs (the
// song list of every song, its version file, the stage, music, skin and cover bundles, the pages),
// copying only what changed. `vantu content serve [--dir DIR] [--port N]`: serves that tree on
// 127.0.0.1 until Ctrl-C or SIGTERM; the first line on standard output is its address, then one
// line per request.
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/Command.h"
#include "tools/content/ContentServer.h"
#include "tools/content/ContentTree.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using tools::content::ItemChange;

constexpr std::string_view kUsage =
    "build [--out DIR] [--from CONTENT_TREE] [--assets DIR] | serve [--dir DIR] [--port N]";
constexpr int kDefaultPort = 8642;
constexpr int kCannotServe = 2;

// Where this build keeps its tree and reads the tree's sources.
const fs::path kDefaultTree = fs::path(VANTU_BUILD_DIR) / "content-server";
const fs::path kBuildContent = VANTU_CONTENT_TREE;
const fs::path kAssets = fs::path(VANTU_SOURCE_DIR) / "assets";

int WrongArguments(std::string_view why) {
  std::cerr << "vantu content: " << why << "\nusage: vantu content " << kUsage << "\n";
  return 1;
}

// Reads "--name value" pairs among `names`; the exit status when the arguments are wrong.
std::optional<int> Options(std::span<const std::string_view> args, std::span<const std::string_view> names,
                           std::span<std::string> values) {
  for (std::size_t i = 0; i < args.size(); i += 2) {
    std::size_t k = 0;
    while (k < names.size() && names[k] != args[i]) ++k;
    if (k == names.size()) return WrongArguments("unknown argument " + std::string(args[i]));
    if (i + 1 >= args.size()) return WrongArguments(std::string(args[i]) + " needs a value");
    values[k] = args[i + 1];
  }
  return std::nullopt;
}

std::string Size(std::uintmax_t bytes) {
  char text[32];
  if (bytes >= 1024 * 1024) std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024 * 1024));
  else if (bytes >= 1024) std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1024);
  else std::snprintf(text, sizeof text, "%ju B", bytes);
  return text;
}

int Build(std::span<const std::string_view> args) {
  constexpr std::string_view names[] = {"--out", "--from", "--assets"};
  std::string values[] = {kDefaultTree.string(), kBuildContent.string(), kAssets.string()};
  if (const auto status = Options(args, names, values)) return *status;
  const fs::path out = values[0];
  const auto items = tools::content::ContentTreeItems(tools::content::ContentSourcesOf(values[2], values[1]));
  if (!items) {
    std::cerr << "vantu content build: " << items.error().Message() << "\n";
    return kCannotServe;
  }

  // Written and removed files get a line each; on a terminal one progress line counts the rest.
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  std::size_t done = 0;
  const auto progress = [&](std::string_view path, ItemChange change, std::uintmax_t bytes) {
    ++done;
    if (terminal) std::printf("\r\x1b[K");
    if (change != ItemChange::kUnchanged)
      std::printf("%-9s %.*s (%s)\n", change == ItemChange::kWritten ? "written" : "removed",
                  static_cast<int>(path.size()), path.data(), Size(bytes).c_str());
    if (terminal) std::printf("[%zu/%zu] %.*s", done, items->size(), static_cast<int>(path.size()), path.data());
    std::fflush(stdout);
  };
  const auto report = tools::content::BuildContentTree(items.value(), out, progress);
  if (terminal) std::printf("\r\x1b[K");
  if (!report) {
    std::fflush(stdout);
    std::cerr << "vantu content build: " << report.error().Message() << "\n";
    return kCannotServe;
  }
  std::printf("content-server tree %s: %zu files, %d written, %d unchanged, %d removed\n", out.c_str(), items->size(),
              report->written, report->unchanged, report->removed);
  return 0;
}

int Serve(std::span<const std::string_view> args) {
  constexpr std::string_view names[] = {"--dir", "--port"};
  std::string values[] = {kDefaultTree.string(), std::to_string(kDefaultPort)};
  if (const auto status = Options(args, names, values)) return *status;
  int port = -1;
  const std::string& portText = values[1];
  const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  if (error != std::errc() || end != portText.data() + portText.size() || port < 0 || port > 65535)
    return WrongArguments("--port takes a number from 0 (a free port) to 65535");
  if (!fs::is_directory(values[0])) {
    std::cerr << "vantu content serve: no content-server tree in " << values[0]
              << " (`vantu content build` writes it)\n";
    return kCannotServe;
  }

  // Ctrl-C and SIGTERM are taken by this thread alone (the server's threads inherit the mask), and a
  // client that hangs up never stops the program.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  signal(SIGPIPE, SIG_IGN);

  tools::content::ContentServer server;
  const auto started = server.Start(values[0], port, [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  });
  if (!started) {
    std::cerr << "vantu content serve: " << started.error().Message() << "\n";
    return kCannotServe;
  }
  std::printf("%s\n", server.BaseUrl().c_str());
  std::fflush(stdout);
  std::cerr << "vantu content serve: serving " << fs::absolute(values[0]).string() << " at " << server.BaseUrl()
            << " (Ctrl-C stops)\n";
  int stop = 0;
  sigwait(&stops, &stop);
  server.Stop();
  std::cerr << "vantu content serve: stopped\n";
  return 0;
}

int RunContent(std::span<const std::string_view> args) {
  if (args.empty()) return WrongArguments("build or serve?");
  if (args[0] == "build") return Build(args.subspan(1));
  if (args[0] == "serve") return Serve(args.subspan(1));
  return WrongArguments("unknown subcommand " + std::string(args[0]));
}

}  // namespace

constinit const Command kContentCommand{"content", kUsage, &RunContent};

}  // namespace app
