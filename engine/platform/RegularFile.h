#pragma once
// Reading a file named by path, only when it is a regular file: a FIFO, device or folder named
// where a file is expected (settings.json, a sprite, a bundle) is refused at once instead of
// blocking the program or reading without end. Every file the engine reads by path opens here.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

class RegularFile {
 public:
  /// No limit on the size of what ReadBytes/ReadText read.
  static constexpr std::uint64_t kAnySize = std::numeric_limits<std::uint64_t>::max();

  /// Opens `path` for reading without waiting on it (a FIFO with no writer does not block), then
  /// keeps it only if it is a regular file; the error says why not.
  static Result<RegularFile> Open(const std::filesystem::path& path);
  /// The whole file, at most `maxBytes` long (a longer file is refused); the error says why it
  /// cannot be opened as above or read.
  static Result<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path,
                                                     std::uint64_t maxBytes = kAnySize);
  /// ReadBytes as text.
  static Result<std::string> ReadText(const std::filesystem::path& path, std::uint64_t maxBytes = kAnySize);

  /// The open descriptor (blocking reads again); owned by this object until Release.
  int descriptor() const { return fd_; }
  /// The size in bytes when it was opened.
  std::uint64_t size() const { return size_; }
  /// Hands the descriptor over to the caller, who closes it from now on.
  int Release();

  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

 private:
  RegularFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace engine
