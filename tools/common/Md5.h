#pragma once
// MD5 of raw bytes as 32 lower-case hexadecimal digits (the song-list version files use it).
#include <string>
#include <string_view>

namespace tools {

/// MD5 of `bytes`, two lower-case hex digits per byte.
std::string Md5Hex(std::string_view bytes);

}  // namespace tools
