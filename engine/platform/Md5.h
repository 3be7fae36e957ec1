#pragma once
// MD5 digests as the song list, its version files and the downloads compare them: 32 lower-case
// hexadecimal digits, two per byte.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// The MD5 of `bytes`.
std::string Md5Hex(std::string_view bytes);
/// The MD5 of a file's bytes, read `readLength` bytes at a time; empty when it cannot be read.
std::string Md5HexOfFile(const std::filesystem::path& path, std::size_t readLength = 16384);

}  // namespace engine
