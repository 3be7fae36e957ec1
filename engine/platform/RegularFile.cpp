/*
 * Opens a path, keeps the descriptor only for a regular file, and reads whole files through it
 * into bytes or text. The object owns its descriptor: moving passes it on, and the destructor
 * closes whatever is still held. Failures come back as error values with a message.
 */
#include "engine/platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace engine {
namespace {

template <class Container>
Result<Container> ReadWhole(const std::filesystem::path& path, std::uint64_t maxBytes) {
  auto file = RegularFile::Open(path);
  if (!file) return file.error();
  if (file->size() > maxBytes)
    return Error{path.string() + " is " + std::to_string(file->size()) + " bytes, more than the " +
                 std::to_string(maxBytes) + " allowed"};
  // The size taken at opening fixes how much is read; bytes appended later are left out.
  Container content(static_cast<std::size_t>(file->size()), {});
  std::size_t got = 0;
  while (got < content.size()) {
    const ssize_t n = ::read(file->descriptor(), content.data() + got, content.size() - got);
    // A signal interrupted the read before any data came, so it is tried again.
    if (n < 0 && errno == EINTR) continue;
    // Zero here means the file ended before its recorded size, which is an error without an errno
    // text.
    if (n <= 0) return Error{"cannot read " + path.string() + (n < 0 ? std::string(": ") + std::strerror(errno) : "")};
    got += static_cast<std::size_t>(n);
  }
  return content;
}

}  // namespace

Result<RegularFile> RegularFile::Open(const std::filesystem::path& path) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Error{"cannot open " + path.string() + ": " + std::strerror(errno)};
  struct stat info {};
  // Checking the descriptor and not the path ties the answer to the file that will be read, even
  // if the path is replaced meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Error{path.string() + " is not a regular file"};
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return RegularFile(fd, static_cast<std::uint64_t>(info.st_size));
}

Result<std::vector<std::uint8_t>> RegularFile::ReadBytes(const std::filesystem::path& path, std::uint64_t maxBytes) {
  return ReadWhole<std::vector<std::uint8_t>>(path, maxBytes);
}

Result<std::string> RegularFile::ReadText(const std::filesystem::path& path, std::uint64_t maxBytes) {
  return ReadWhole<std::string>(path, maxBytes);
}

int RegularFile::Release() { return std::exchange(fd_, -1); }

// Release leaves -1 in the source, so its destructor closes nothing.
RegularFile::RegularFile(RegularFile&& other) noexcept : fd_(other.Release()), size_(other.size_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  // Without this test a self-move would close the descriptor it is meant to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
    size_ = other.size_;
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
