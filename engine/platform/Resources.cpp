/*
 * Maps relative resource paths to regular files under one root folder shared by the whole class,
 * and loads them as text or bytes. Lookups and loads go through the same path resolution, so
 * containment is checked before the file system is touched. Changing the root affects later
 * lookups only; paths already returned stay as they were.
 */
#include "engine/platform/Resources.h"

#include <system_error>

#include "engine/platform/RegularFile.h"

namespace engine {
namespace {

std::filesystem::path& CurrentRoot() {
  static std::filesystem::path root = VANTU_RESOURCE_DIR;
  return root;
}

// A resource path stays inside the root: relative, and no component is "..".
bool IsContained(std::string_view path) {
  // A NUL is refused because C file calls would stop at it and see a shorter path than the one
  // checked.
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
  const std::filesystem::path relative(path);
  if (relative.has_root_path()) return false;
  // Whole components are compared: "a..b" passes, while "a/../b" is refused even though it would
  // stay inside the root.
  for (const auto& part : relative)
    if (part == "..") return false;
  return true;
}

bool IsFile(const std::filesystem::path& file) {
  // The error_code overload turns a failed lookup into false instead of an exception.
  std::error_code error;
  return std::filesystem::is_regular_file(file, error);
}

}  // namespace

void Resources::SetRoot(std::filesystem::path root) { CurrentRoot() = std::move(root); }

const std::filesystem::path& Resources::Root() { return CurrentRoot(); }

std::optional<std::filesystem::path> Resources::FullPath(std::string_view path,
                                                         std::span<const std::string_view> extensions) {
  if (!IsContained(path)) return std::nullopt;
  std::filesystem::path file = CurrentRoot() / std::filesystem::path(path);
  if (IsFile(file)) return file;
  for (std::string_view extension : extensions) {
    // Each try starts from a fresh copy and appends, so "Songs/a.b" becomes "Songs/a.b.json", then
    // "Songs/a.b.txt".
    std::filesystem::path candidate = file;
    candidate += extension;
    if (IsFile(candidate)) return candidate;
  }
  return std::nullopt;
}

bool Resources::Exists(std::string_view path) { return FullPath(path).has_value(); }

std::optional<std::string> Resources::LoadText(std::string_view path) {
  const auto file = FullPath(path);
  if (!file) return std::nullopt;
  auto text = RegularFile::ReadText(*file);
  return text ? std::optional(std::move(text).value()) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view path,
                                                              std::span<const std::string_view> extensions) {
  const auto file = FullPath(path, extensions);
  if (!file) return std::nullopt;
  auto bytes = RegularFile::ReadBytes(*file);
  return bytes ? std::optional(std::move(bytes).value()) : std::nullopt;
}

void Resources::ResetClassState() { CurrentRoot() = VANTU_RESOURCE_DIR; }

}  // namespace engine
