/*
 * Moves whole files between disk and memory in binary mode, so the bytes pass unchanged. The JSON
 * pair is built on the byte pair and adds parsing or dumping.
 */
#include "tools/common/Files.h"

#include <fstream>
#include <system_error>

namespace tools {

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  // The last read usually falls short and fails, yet gcount() still holds its bytes: a 70000-byte
  // file arrives as 65536 and then 4464.
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) bytes.append(chunk, static_cast<size_t>(in.gcount()));
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::string WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return "cannot create " + path.parent_path().string() + ": " + ec.message();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late failure such as a full disk shows in the test below.
  out.close();
  if (!out) return "cannot write " + path.string();
  return {};
}

std::optional<nlohmann::ordered_json> ReadJsonFile(const std::filesystem::path& path, std::string& error) {
  const auto text = ReadFile(path);
  if (!text) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  try {
    return nlohmann::ordered_json::parse(*text);
  } catch (const nlohmann::json::exception& e) {
    error = path.string() + ": " + e.what();
    return std::nullopt;
  }
}

std::string WriteJsonFile(const std::filesystem::path& path, const nlohmann::ordered_json& value, int indent) {
  return WriteFile(path, value.dump(indent) + "\n");
}

}  // namespace tools
