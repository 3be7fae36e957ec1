#pragma once
// Whole-file downloads and pictures loaded from an address or a local file: timed routines on the
// main thread, started by the caller on its own component.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Routine.h"

namespace engine {
struct Sprite;
}

namespace game {

class FileTool {
 public:
  /// Bytes written to the file per frame.
  static constexpr std::size_t kPieceBytes = 20480;

  /// Fetches `url` (a `timeoutMs` limit on the whole transfer) and writes its body to `savePath`,
  /// one piece per frame, calling `progress` with the fraction written after each piece; then
  /// `complete(true)`. A failed request or an unwritable file logs "down fail:" and calls
  /// `complete(false)`. An empty body makes an empty file without a progress call. With `maxBytes`
  /// above 0 a longer body is a failed request and no file is written.
  static engine::Routine DownLoadFile(std::string url, std::string savePath, std::function<void(bool)> complete,
                                      std::function<void(float)> progress = {}, std::int64_t maxBytes = 0);
  /// Loads a PNG from an http(s) address or a local path into a sprite of the whole picture with a
  /// centred pivot and passes it to `callback`; nothing is called back when the address is empty,
  /// the file is missing, or the request or the picture fails (each logged).
  static engine::Routine IEGetSprite2dFromUrl(std::string url,
                                              std::function<void(std::shared_ptr<engine::Sprite>)> callback);
  /// Creates the folder of the file path `path` when it is missing.
  static void CreatFilePath(const std::string& path);

  /// The whole-transfer limit of DownLoadFile in ms; shortened by tests.
  static inline int timeoutMs = 30000;
  static void ResetClassState() { timeoutMs = 30000; }
};

}  // namespace game
