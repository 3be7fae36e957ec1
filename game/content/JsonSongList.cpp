// The song catalogue: reads the song list into the catalogue collections and the saved per-song
// records.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Md5.h"
#include "engine/platform/Resources.h"
#include "game/content/SongRules.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/content/JsonSong.h"

namespace game {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kBuiltInList = "GameData/SongList";
constexpr std::string_view kDownloadedList = "SongList";

// A fault of the entry being read; thrown inside this file only.
struct EntryFault {
  std::string key;
  std::string reason;
  bool badName = false;  // a name that breaks the content-name rule
};

// The whole file's bytes; nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[8192];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

[[noreturn]] void Fail(std::string key, std::string reason) { throw EntryFault{std::move(key), std::move(reason)}; }

const Json& Member(const Json& entry, const char* key) {
  const auto found = entry.find(key);
  if (found == entry.end()) Fail(key, "is missing");
  return *found;
}

std::string StringOf(const Json& entry, const char* key) {
  const Json& value = Member(entry, key);
  if (!value.is_string()) Fail(key, "is not a string");
  return value.get<std::string>();
}

// Names that become parts of cache paths and content addresses: 1 to 64 characters of a-z (A-Z too
// where `upperAllowed`), 0-9, '_' and '-'. Checked on the text as the list writes it.
bool IsContentName(std::string_view text, bool upperAllowed) {
  if (text.empty() || text.size() > 64) return false;
  return std::all_of(text.begin(), text.end(), [upperAllowed](char c) {
    return (c >= 'a' && c <= 'z') || (upperAllowed && c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A content name of the entry; a name that breaks the rule is a fault of the entry.
std::string NameOf(const Json& entry, const char* key, bool upperAllowed) {
  std::string text = StringOf(entry, key);
  if (!IsContentName(text, upperAllowed)) {
    const std::string shown = text.size() > 64 ? text.substr(0, 64) + "..." : text;
    throw EntryFault{key,
                     "\"" + shown + "\" is not a name of 1 to 64 characters " +
                         (upperAllowed ? "of letters, digits, '_' and '-'" : "of a-z, 0-9, '_' and '-'"),
                     true};
  }
  return text;
}

// The value's text, as the list writes it: a string as is, a number in its shortest form.
std::string TextOf(const Json& value, const char* key) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) return value.dump();
  Fail(key, "is not a number or a numeric string");
}

float FloatOf(const Json& entry, const char* key) {
  const Json& value = Member(entry, key);
  if (value.is_number()) return value.get<float>();
  const std::string text = TextOf(value, key);
  float result = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    Fail(key, "does not parse as a number");
  return result;
}

std::int32_t Int32Of(const Json& value, const char* key) {
  if (value.is_number_float()) Fail(key, "is not a whole number");
  const std::string text = TextOf(value, key);
  std::int32_t result = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    Fail(key, "does not parse as a 32-bit integer");
  return result;
}

// Applies the list's unlock rule to the saved record of a song (creating it when missing). A song
// free to play is unlocked again at every read, whatever was saved.
void ApplyUnlock(const std::string& id, const std::string& unlockType) {
  std::map<std::string, SongInfo>& infos = SaveData::Instance().songInfo;
  const auto found = infos.find(id);
  if (found == infos.end()) {
    SongInfo info;
    info.isUnlock = unlockType.empty();
    info.onlyVideo = unlockType == "video";
    infos.emplace(id, info);
  } else if (unlockType.empty()) {
    found->second.isUnlock = true;
  } else if (unlockType == "video") {
    found->second.onlyVideo = true;
  }
}

// Reads one list entry into a new record; throws EntryFault. `id` is filled as soon as it is read.
std::shared_ptr<SongData> ReadEntry(const Json& entry, std::string& id, std::int32_t& numericId) {
  if (!entry.is_object()) Fail("", "is not an object");
  auto song = std::make_shared<SongData>();
  const Json& idValue = Member(entry, "id");
  numericId = Int32Of(idValue, "id");
  id = TextOf(idValue, "id");
  song->SongID = id;
  song->SongScene = NameOf(entry, "scene", true);
  song->Player2 = Lower(NameOf(entry, "player2", true));
  song->Player1 = Lower(NameOf(entry, "player1", true));
  song->SongName = NameOf(entry, "song", false);

  const std::map<std::string, SongDiff>& diffs = SaveData::Instance().songDiff;
  const auto diff = diffs.find(id);
  song->Difficulty = SaveData::Diff(diff != diffs.end() ? diff->second.DiffValu : 0);
  song->SongJsonName = song->SongName + song->Difficulty;

  song->isHot = FloatOf(entry, "isHot");
  song->isNew = FloatOf(entry, "isNew");
  song->IsBgskin = FloatOf(entry, "heroSkin");
  song->IsMateskin = FloatOf(entry, "mateSkin");
  song->tag = StringOf(entry, "tag");
  song->unlockType = StringOf(entry, "unlockType");
  song->unlockNum = Int32Of(Member(entry, "unlockNum"), "unlockNum");
  return song;
}

}  // namespace

std::string SongListError::Message() const {
  std::string line = entry < 0 ? std::string("song list") : "song list entry " + std::to_string(entry);
  if (!id.empty()) line += " (id " + id + ")";
  line += ": ";
  if (!key.empty()) line += "\"" + key + "\" ";
  return line + reason;
}

std::string JsonSong::GetMD5Hash(const std::string& path) { return engine::Md5HexOfFile(path); }

std::optional<std::string> JsonSong::ReadSongListData() {
  const SaveData& save = SaveData::Instance();
  if (!DataManager::abBundlePath.empty() && !save.NewSongListMd5.empty() &&
      save.NewOnlineMd5_Priority > save.CurclientMd5_Priority) {
    const std::string downloaded = DataManager::abBundlePath + "/" + std::string(kDownloadedList);
    if (GetMD5Hash(downloaded) == save.NewSongListMd5)
      if (std::optional<std::string> text = ReadFile(downloaded)) return text;
  }
  return engine::Resources::LoadText(kBuiltInList);
}

std::optional<SongListError> JsonSong::JsonSongList() {
  const std::optional<std::string> text = ReadSongListData();
  if (!text) {
    SongListError error{-1, "", "", "cannot be read"};
    engine::Log::Error(error.Message());
    return error;
  }
  return ReadSongListText(*text);
}

std::optional<SongListError> JsonSong::ReadSongListText(std::string_view listText) {
  const Json root = Json::parse(listText, nullptr, false);
  std::optional<SongListError> error;
  if (root.is_discarded()) {
    error = SongListError{-1, "", "", "is not valid JSON"};
  } else if (!root.is_array()) {
    error = SongListError{-1, "", "", "is not a JSON array"};
  }
  std::set<std::int32_t> seen;
  for (std::size_t i = 0; !error && i < root.size(); ++i) {
    std::string id;
    std::int32_t numericId = 0;
    try {
      std::shared_ptr<SongData> song = ReadEntry(root[i], id, numericId);
      if (!seen.insert(numericId).second) Fail("id", "repeats an earlier entry's id");
      DataManager::SongDataList[numericId] = song;
      if (!IsTutorial(id)) {
        DataManager::SongList.push_back(song);
        DataManager::SeriesSongDict[song->tag].push_back(song);
      }
      ApplyUnlock(id, song->unlockType);
    } catch (const EntryFault& fault) {
      error = SongListError{static_cast<int>(i), id, fault.key, fault.reason};
      if (fault.badName) {
        engine::Log::Warning(error->Message());
        return error;
      }
    } catch (const Json::exception& e) {
      error = SongListError{static_cast<int>(i), id, "", e.what()};
    }
  }
  if (error) engine::Log::Error(error->Message());
  return error;
}

}  // namespace game
