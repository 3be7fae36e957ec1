#pragma once
// The built-in song list and its version file, taken from the catalogue in assets/songs/catalogue.json.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tools::music {

/// The twelve keys every song-list entry carries, in the order they are written.
inline constexpr const char* kSongListKeys[] = {"id",       "scene",    "player2", "player1",    "song",       "isHot",
                                                "isNew",    "heroSkin", "mateSkin", "tag",       "unlockType", "unlockNum"};

/// The entries of `catalogue` (an array of entries with the twelve keys and "lists": "both" or
/// "server") whose lists include `list` ("both" for the built-in list, "server" for every song),
/// in catalogue order, with exactly the twelve keys. Nothing and `error` set on a bad entry
/// (missing key, tag or unlock type not a string, repeated id, song name not lower-case letters).
std::optional<nlohmann::ordered_json> SongListFor(const nlohmann::ordered_json& catalogue, std::string_view list,
                                                  std::string& error);

/// The bytes a list is written as (the built-in list and the content server's alike): indented
/// JSON with a final newline. Version files carry the MD5 of exactly these bytes.
std::string SongListText(const nlohmann::ordered_json& list);

/// The version file of a list: {"VersionMd5": MD5 of the list's bytes, "priority": priority}.
nlohmann::ordered_json VersionFile(std::string_view listBytes, int priority);

}  // namespace tools::music
