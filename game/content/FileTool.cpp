/*
 * Both routines start an HttpTask, wait in engine::Until for it to finish and turn its outcome
 * into one failure text through FailureOf, where empty means success. DownLoadFile then has the
 * whole body in memory and spreads only the disk writing over frames. IEGetSprite2dFromUrl gets
 * its bytes from the network or from disk, and both ways end in PassSprite, which decodes them.
 */
#include "game/content/FileTool.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/Http.h"
#include "engine/platform/RegularFile.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace game {
namespace {

// The error text of a finished request: the network error, or the HTTP status of a failed answer;
// empty when it succeeded.
std::string FailureOf(const engine::Result<engine::HttpResponse>& outcome) {
  if (!outcome) return outcome.error().Message();
  // Any status below 400 counts as success: 404 gives "HTTP 404", while 204 gives an empty text.
  if (outcome->status >= 400) return "HTTP " + std::to_string(outcome->status);
  return {};
}

void PassSprite(std::span<const std::uint8_t> bytes, const std::string& name,
                const std::function<void(std::shared_ptr<engine::Sprite>)>& callback) {
  std::shared_ptr<engine::Texture> texture = engine::Texture::FromMemory(bytes, name);
  if (!texture) {
    engine::Log::Error("==error message the picture at " + name + " cannot be decoded");
    return;
  }
  if (callback) callback(engine::Sprite::Whole(std::move(texture), name));
}

}  // namespace

void FileTool::CreatFilePath(const std::string& path) {
  // A bare name such as "a.png" has an empty parent and needs no folder. The error_code overloads
  // keep a failure from throwing; it goes unreported here and shows up in DownLoadFile when fopen
  // fails.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  if (!folder.empty() && !std::filesystem::exists(folder, error)) std::filesystem::create_directories(folder, error);
}

engine::Routine FileTool::DownLoadFile(std::string url, std::string savePath, std::function<void(bool)> complete,
                                       std::function<void(float)> progress, std::int64_t maxBytes) {
  CreatFilePath(savePath);
  engine::HttpRequest request;
  // Copied, not moved, because the failure logs below still need url.
  request.url = url;
  request.totalTimeoutMs = timeoutMs;
  request.maxBodyBytes = maxBytes;
  const std::shared_ptr<engine::HttpTask> task = engine::HttpTask::Start(std::move(request));
  co_await engine::Until([&task] { return task->IsDone(); });
  std::string failure = FailureOf(task->Outcome());
  // Closed also when the routine is dropped between two pieces.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, &std::fclose);
  // The file is opened only once the request has succeeded, since "wb" empties an existing file: a
  // failed request leaves the old one untouched.
  if (failure.empty()) {
    file.reset(std::fopen(savePath.c_str(), "wb"));
    if (!file) failure = "cannot write " + savePath;
  }
  if (!failure.empty()) {
    engine::Log::Error("down fail:" + url + "   " + failure);
    if (complete) complete(false);
    co_return;
  }
  const std::string& body = task->Outcome()->body;
  std::size_t written = 0;
  bool ok = true;
  // A body of 50000 bytes goes out as 20480, 20480 and 9040, with progress 0.4096, 0.8192 and 1.
  // There is no wait after the last piece, so complete follows in the same frame.
  while (ok && written < body.size()) {
    const std::size_t piece = std::min(kPieceBytes, body.size() - written);
    ok = std::fwrite(body.data() + written, 1, piece, file.get()) == piece;
    written += piece;
    if (ok && progress) progress(static_cast<float>(written) / static_cast<float>(body.size()));
    if (ok && written < body.size()) co_await engine::NextFrame();
  }
  // release() stops the deleter from closing the file a second time. fclose flushes buffered
  // bytes, so a full disk may show only here; it stands left of && so that it also runs after a
  // failed write.
  ok = std::fclose(file.release()) == 0 && ok;
  if (!ok) engine::Log::Error("down fail:" + url + "   cannot write " + savePath);
  if (complete) complete(ok);
}

engine::Routine FileTool::IEGetSprite2dFromUrl(std::string url,
                                               std::function<void(std::shared_ptr<engine::Sprite>)> callback) {
  if (url.empty()) {
    engine::Log::Warning("URL is nothing.");
    co_return;
  }
  // The test is case-sensitive, and whatever does not start with "http" is looked up as a local
  // path.
  if (!url.starts_with("http")) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(url, error)) {
      engine::Log::Warning("URL is not Exists. " + url);
      co_return;
    }
    const auto bytes = engine::RegularFile::ReadBytes(url);
    if (!bytes) {
      engine::Log::Error("==error message" + bytes.error().Message());
      co_return;
    }
    PassSprite(bytes.value(), url, callback);
    co_return;
  }
  // timeoutMs is not applied here, so the request keeps its default limits.
  engine::HttpRequest request;
  request.url = url;
  const std::shared_ptr<engine::HttpTask> task = engine::HttpTask::Start(std::move(request));
  co_await engine::Until([&task] { return task->IsDone(); });
  if (const std::string failure = FailureOf(task->Outcome()); !failure.empty()) {
    engine::Log::Error("==error message" + failure);
    co_return;
  }
  const std::string& body = task->Outcome()->body;
  PassSprite({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()}, url, callback);
}

}  // namespace game
