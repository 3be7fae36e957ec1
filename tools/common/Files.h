#pragma once
// Reading and writing whole files for the content generators; errors come back as text.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

/// The whole file as bytes, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);
/// Writes the bytes, creating parent folders; returns an error text, empty on success.
std::string WriteFile(const std::filesystem::path& path, std::string_view bytes);
/// Parses a JSON file; on failure returns nothing and sets `error` (path and parser message).
std::optional<nlohmann::ordered_json> ReadJsonFile(const std::filesystem::path& path, std::string& error);
/// Writes JSON with a final newline, indented by `indent` spaces (−1: on one line); returns an
/// error text, empty on success.
std::string WriteJsonFile(const std::filesystem::path& path, const nlohmann::ordered_json& value, int indent = 2);

}  // namespace tools
