/*
 * Hands a web address to an external program. Open checks the scheme, reads the program's name
 * from the settings, spawns it with redirected streams and leaves a detached thread to collect its
 * exit status. Failures come back as an error result, and the caller does not wait for the
 * program.
 */
#include "game/services/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"

extern char** environ;

namespace game {
namespace {

// Lowers the case of the text but not of the prefix, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // The cast matters: std::tolower is undefined for negative values other than EOF, which a
    // plain char can hold for non-ASCII bytes.
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

void Reap(pid_t pid) {
  int status = 0;
  // A signal can interrupt waitpid before the child ends; only that case is retried.
  while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
  }
}

}  // namespace

bool UrlOpener::IsWebAddress(std::string_view url) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (StartsWithNoCase(url, scheme) && url.size() > scheme.size()) return true;
  }
  return false;
}

engine::Result<pid_t> UrlOpener::Open(std::string_view url) {
  if (!IsWebAddress(url)) return engine::Error{"URL opener: refused \"" + std::string(url) + "\", not an http or https address"};
  std::string opener = engine::Settings::GetString("url_opener");
  if (opener.empty()) return engine::Error{"URL opener: no program set (url_opener)"};
  // An owned copy, because argv needs writable, null-terminated text and a string_view promises
  // neither.
  std::string address(url);
  char* argv[] = {opener.data(), address.data(), nullptr};
  pid_t pid = 0;
  // The opener reads nothing and writes nothing to the game's standard output, which headless runs
  // keep for their results record; its messages still reach standard error.
  posix_spawn_file_actions_t streams;
  posix_spawn_file_actions_init(&streams);
  posix_spawn_file_actions_addopen(&streams, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&streams, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // posix_spawnp returns the error number itself instead of setting errno, hence strerror(failed)
  // below.
  const int failed = posix_spawnp(&pid, opener.c_str(), &streams, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&streams);
  if (failed != 0) return engine::Error{"URL opener: cannot start \"" + opener + "\": " + std::strerror(failed)};
  try {
    // If no thread can be made, the opener is already running, so this is just a warning and the
    // process id is still returned.
    std::thread(Reap, pid).detach();
  } catch (const std::system_error& error) {
    engine::Log::Warning(std::string("URL opener: no reaper for \"") + opener + "\": " + error.what());
  }
  return pid;
}

}  // namespace game
