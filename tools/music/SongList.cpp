/*
 * Builds a song list from the catalogue, along with its file text and a version record.
 * SongListFor checks each entry, copies the listed keys and keeps those meant for the requested
 * list, stopping at the first bad entry. SongListText gives the bytes that VersionFile can then
 * hash.
 */
#include "tools/music/SongList.h"

#include "engine/platform/Md5.h"

#include <algorithm>
#include <set>

namespace tools::music {
namespace {

using Json = nlohmann::ordered_json;

// Strings are taken without JSON quotes, so the id 7 and the id "7" count as the same one.
std::string IdText(const Json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

bool LowerCaseLetters(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

std::optional<nlohmann::ordered_json> SongListFor(const nlohmann::ordered_json& catalogue, std::string_view list,
                                                  std::string& error) {
  if (!catalogue.is_array()) {
    error = "the catalogue must be an array";
    return std::nullopt;
  }
  Json out = Json::array();
  std::set<std::string> ids;
  for (const Json& entry : catalogue) {
    const std::string where = entry.contains("id") ? "entry " + IdText(entry["id"]) : "an entry without \"id\"";
    Json written = Json::object();
    for (const char* key : kSongListKeys) {
      if (!entry.contains(key)) {
        error = where + " lacks \"" + key + "\"";
        return std::nullopt;
      }
      written[key] = entry[key];
    }
    if (!written["tag"].is_string() || !written["unlockType"].is_string() || !written["song"].is_string()) {
      error = where + ": \"song\", \"tag\" and \"unlockType\" must be strings";
      return std::nullopt;
    }
    if (!LowerCaseLetters(written["song"].get<std::string>())) {
      error = where + ": song names are lower-case letters only, since they become file and bundle names";
      return std::nullopt;
    }
    if (!ids.insert(IdText(written["id"])).second) {
      error = where + " repeats its id";
      return std::nullopt;
    }
    const std::string lists = entry.value("lists", std::string());
    if (lists != "both" && lists != "server") {
      error = where + ": \"lists\" must be \"both\" or \"server\"";
      return std::nullopt;
    }
    // The server's list takes entries of both kinds; "both" takes only those marked so. The checks
    // come first, so an entry that is left out must still be valid.
    if (list == "server" || lists == list) out.push_back(std::move(written));
  }
  return out;
}

std::string SongListText(const nlohmann::ordered_json& list) { return list.dump(2) + "\n"; }

// The digest depends on the exact bytes, so pass the text as written, including indentation and
// the final newline.
nlohmann::ordered_json VersionFile(std::string_view listBytes, int priority) {
  return {{"VersionMd5", engine::Md5Hex(listBytes)}, {"priority", priority}};
}

}  // namespace tools::music
