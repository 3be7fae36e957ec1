/*
 * Makes one attempt at fetching a file over HTTP into a temporary file beside its final path, then
 * checks it and moves it into place. RunAttempt drives the steps: ProbeSize when the size is not
 * known, Download, CheckMd5, and one more round of the last two after a hash mismatch. Sizes and
 * state are atomics that other threads can read during the attempt, while Fail records the error
 * text. A transfer that breaks off leaves the temporary file behind, and the next attempt resumes
 * from its length.
 */
#include "game/content/DownloadFileMac.h"


#include <charconv>
#include <filesystem>
#include <limits>
#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Http.h"
#include "engine/platform/Md5.h"

namespace game {
namespace {

namespace fs = std::filesystem;

/// The first byte of a "bytes FROM-TO/ALL" range, or -1.
std::int64_t RangeStart(const std::string& contentRange) {
  constexpr std::string_view kUnit = "bytes ";
  if (contentRange.rfind(kUnit, 0) != 0) return -1;
  std::int64_t from = -1;
  const char* begin = contentRange.data() + kUnit.size();
  const auto [end, error] = std::from_chars(begin, contentRange.data() + contentRange.size(), from);
  return error == std::errc() && end != begin && *end == '-' ? from : -1;
}

std::int32_t ToSize(std::int64_t bytes) {
  // Sizes are kept in 32 bits, so larger ones saturate: 3000000000 bytes become 2147483647 instead
  // of wrapping to a negative number.
  return bytes > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                          : static_cast<std::int32_t>(bytes);
}

}  // namespace

std::string_view StateName(DownloadMacState state) {
  switch (state) {
    case DownloadMacState::None: return "None";
    case DownloadMacState::ResetSize: return "ResetSize";
    case DownloadMacState::Download: return "Download";
    case DownloadMacState::Md5: return "Md5";
    case DownloadMacState::Complete: return "Complete";
    case DownloadMacState::Error: return "Error";
  }
  return "None";
}

// The unit must not be null. _downUnit is declared before the two paths, so it is already set when
// they are built from it.
DownloadFileMac::DownloadFileMac(std::shared_ptr<DownloadUnit> unit)
    : _downUnit(std::move(unit)), savePath_(_downUnit->savePath), tempPath_(savePath_ + ".temp") {}

DownloadMacState DownloadFileMac::RunAttempt(const DownloadTimeouts& timeouts, const std::atomic<bool>& stop) {
  _state = DownloadMacState::ResetSize;
  ++_tryCount;
  // Zero or less means the size is not known. A -1 left by an earlier probe is therefore asked for
  // again on each attempt.
  if (_downUnit->size <= 0) {
    if (!ProbeSize(timeouts, stop)) return _state;
    // A reported length of zero ends the attempt in ResetSize without an error text. A size of -1
    // goes on, and Download then skips its length checks.
    if (_downUnit->size == 0) return _state;
  }
  _curSize = 0;
  _allSize = _downUnit->size.load();
  _state = DownloadMacState::Download;
  if (!Download(timeouts, stop)) return _state;
  _state = DownloadMacState::Md5;
  if (!CheckMd5()) {
    // CheckMd5 has removed the bad file and set the state to Error, so the state is put back and
    // the second Download really fetches again. A second mismatch ends the attempt.
    _state = DownloadMacState::Download;
    if (!Download(timeouts, stop)) return _state;
    _state = DownloadMacState::Md5;
    if (!CheckMd5()) return _state;
  }
  _state = DownloadMacState::Complete;
  return _state;
}

bool DownloadFileMac::ProbeSize(const DownloadTimeouts& timeouts, const std::atomic<bool>& stop) {
  engine::HttpRequest request;
  request.url = _downUnit->downUrl;
  request.connectTimeoutMs = timeouts.timeOutWait;
  request.stallTimeoutMs = timeouts.readWriteTimeOut;
  request.headersOnly = true;
  // Only the file's own reply tells its size; an error page's length is not it.
  std::string refusal;
  auto reply = engine::HttpFetchChecked(
      request,
      [&](const engine::HttpResponse& head) {
        if (head.status == 200) return true;
        // Returning false below makes the fetch fail, so the reason is kept here and preferred to
        // the generic message of the reply.
        refusal = "the server answered " + std::to_string(head.status) + " to GET " + request.url;
        return false;
      },
      {}, &stop);
  if (!reply) {
    _downUnit->size = 0;
    return Fail("Request File Length Error " + (refusal.empty() ? reply.error().message : refusal));
  }
  _downUnit->size = reply->contentLength < 0 ? -1 : ToSize(reply->contentLength);
  return true;
}

bool DownloadFileMac::Download(const DownloadTimeouts& timeouts, const std::atomic<bool>& stop) {
  std::error_code error;
  const std::int32_t size = _downUnit->size;
  // A file already at the final path ends the download without a request; its content is judged
  // only by the MD5 check that follows.
  if (fs::exists(savePath_, error)) {
    engine::Log::Info("File is Exists " + savePath_);
    _curSize = size;
    return true;
  }
  std::int64_t offset = 0;
  std::FILE* file = nullptr;
  if (fs::exists(tempPath_, error)) {
    // Append mode keeps the bytes of an earlier attempt and writes after them, so `offset` has to
    // equal the file's length.
    file = std::fopen(tempPath_.c_str(), "ab");
    const std::uintmax_t length = fs::file_size(tempPath_, error);
    if (!file || error) {
      if (file) std::fclose(file);
      engine::Log::Warning("Download: cannot open " + tempPath_);
      // Returns without Fail: the state stays Download, so the manager logs the state and puts the
      // job back without reporting an error.
      return false;
    }
    offset = static_cast<std::int64_t>(length);
    // An earlier attempt got every byte but did not move the file. Only the move is left, and a
    // range starting at the end would have nothing to fetch.
    if (size > 0 && offset == size) {
      std::fclose(file);
      if (!MoveIntoPlace()) return Fail("Download Error cannot move " + tempPath_ + " to " + savePath_);
      _curSize = size;
      engine::Log::Info("File is download done " + savePath_);
      return true;
    }
    if (size > 0 && offset > size) {
      // Longer than the whole file: not a piece of it, so the file is fetched again from the start.
      file = std::freopen(tempPath_.c_str(), "wb", file);
      offset = 0;
      if (!file) return Fail("Download Error cannot write " + tempPath_);
    }
  } else {
    // The error is not looked at here, because a missing folder shows up when fopen fails.
    fs::create_directories(fs::path(tempPath_).parent_path(), error);
    file = std::fopen(tempPath_.c_str(), "wb");
    if (!file) return Fail("Download Error cannot create " + tempPath_);
  }

  engine::HttpRequest request;
  request.url = _downUnit->downUrl;
  // With 4096 bytes on disk the request starts at byte 4096; with none the whole file is asked
  // for.
  request.rangeFrom = offset > 0 ? offset : -1;
  request.connectTimeoutMs = timeouts.timeOutWait;
  request.stallTimeoutMs = timeouts.timeOutWait;
  std::string refusal;
  bool overrun = false;
  bool writeFailed = false;
  // The reply's status decides where its body goes before any of it is written: from zero for a
  // 200, after the bytes already here for a 206 that starts there, nowhere for anything else.
  const auto check = [&](const engine::HttpResponse& head) {
    if (head.status == 206 && offset > 0) {
      // The body is appended at `offset`, so a range starting elsewhere would corrupt the file. An
      // unreadable header gives -1, which never matches because offset is above zero here.
      const std::int64_t from = RangeStart(head.Header("content-range"));
      if (from == offset) return true;
      refusal = "the server answered 206 from byte " + std::to_string(from) + " to a request from byte " +
                std::to_string(offset) + " (GET " + request.url + ")";
      return false;
    }
    if (head.status == 200) {
      if (offset > 0) {
        // The whole file instead of the rest: it replaces the partial one.
        file = std::freopen(tempPath_.c_str(), "wb", file);
        offset = 0;
        _curSize = 0;
        // freopen closes the old stream even when it fails, so `file` is then null and must not be
        // closed again; the test of `file` after the fetch sees to that.
        if (!file) {
          writeFailed = true;
          return false;
        }
      }
      return true;
    }
    refusal = "the server answered " + std::to_string(head.status) + " to GET " + request.url;
    return false;
  };
  const auto sink = [&](std::string_view piece) {
    if (stop.load(std::memory_order_acquire)) return false;
    // Checked before writing, so no byte beyond the size reaches the file: with size 1000 and
    // offset 900, a piece of 200 is refused.
    if (size > 0 && offset + static_cast<std::int64_t>(piece.size()) > size) {
      overrun = true;
      return false;
    }
    if (std::fwrite(piece.data(), 1, piece.size(), file) != piece.size()) {
      writeFailed = true;
      return false;
    }
    offset += static_cast<std::int64_t>(piece.size());
    _curSize = ToSize(offset);
    return true;
  };
  auto reply = engine::HttpFetchChecked(request, check, sink, &stop);
  // fclose flushes the buffered bytes, so a full disk may show only here; a failed close therefore
  // counts as a failed write.
  const bool closed = file && std::fclose(file) == 0;
  // Tested first, because a stop also cuts the transfer short and would otherwise read as a server
  // error. The partial file stays for a later resume.
  if (stop.load(std::memory_order_acquire)) return Fail("Download Error stopped");

  std::string message;
  // The specific causes come before `!reply`, since a callback that returns false makes the reply
  // fail as well and its own reason would be lost.
  if (overrun) {
    // The server's file is not the one asked for: none of it is kept.
    fs::remove(tempPath_, error);
    message = "the reply runs past the file's size of " + std::to_string(size) + " bytes (GET " + request.url + ")";
  } else if (writeFailed || !closed) {
    message = "cannot write " + tempPath_;
  } else if (!reply) {
    message = refusal.empty() ? reply.error().message : refusal;
  } else if (size > 0 && offset < size) {
    // The partial file is kept: a reply that ended at byte 600 of 1000 is resumed from byte 600 by
    // the next attempt.
    message = "the reply ended at byte " + std::to_string(offset) + " of " + std::to_string(size) + " (GET " +
              request.url + ")";
  }
  if (!message.empty()) {
    engine::Log::Error("Download Error " + message);
    return Fail("Download Error " + message);
  }
  if (!MoveIntoPlace()) return Fail("Download Error cannot move " + tempPath_ + " to " + savePath_);
  _curSize = ToSize(offset);
  return true;
}

bool DownloadFileMac::CheckMd5() {
  // Without an expected hash there is nothing to compare, and the file is accepted.
  if (_downUnit->md5.empty()) return true;
  const std::string local = engine::Md5HexOfFile(savePath_, Md5ReadLen);
  // This is a plain text comparison, so the expected hash must use the same letter case as
  // Md5HexOfFile.
  if (local == _downUnit->md5) return true;
  std::error_code error;
  // Must go, or the next Download would find the file at its final path and take it as finished.
  fs::remove(savePath_, error);
  engine::Log::Warning("Check MD5 Error " + savePath_ + ": local " + local + ", expected " + _downUnit->md5);
  return Fail("Check MD5 Error ");
}

// Always returns false, so a step can record its error and leave in one statement.
bool DownloadFileMac::Fail(std::string text) {
  _error = std::move(text);
  _state = DownloadMacState::Error;
  return false;
}

bool DownloadFileMac::MoveIntoPlace() {
  // Both paths lie in the same folder, so the rename does not have to cross file systems.
  std::error_code error;
  fs::rename(tempPath_, savePath_, error);  // replaces a final file in one step
  return !error;
}

}  // namespace game
