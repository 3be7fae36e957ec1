// The saved player state in the preferences store: loading (with the one-time migration of the
// legacy file), saving as one transaction, and the one-time skin reset.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "game/content/DataManager.h"
#include "game/content/LegacySave.h"
#include "game/content/SaveData.h"

namespace game {
namespace {

using engine::Log::Error;
using engine::Preferences;

constexpr const char* kSkinResetKey = "114VersionData";
// Written in the transaction that imports the legacy file: a file still there afterwards (it
// could not be deleted) is not imported over the progress saved since.
constexpr const char* kLegacyImportedKey = "legacySaveImported";
// Far above any real legacy save; a bigger file is not one.
constexpr std::uintmax_t kMaxLegacyBytes = 16u << 20;

// Used for positions and for skin ids alike: "skinUnlockDic_key" with 0 gives
// "skinUnlockDic_key0", "skinUnlockDic_" with 7 gives "skinUnlockDic_7".
std::string Key(std::string_view prefix, std::int32_t position) {
  return std::string(prefix).append(std::to_string(position));
}

// For song id "a", map "songInfo" and field "_isPlay" this gives "songInfo_a_isPlay". Reading and
// writing both build their keys here, so a change of format would orphan the songs already saved.
std::string SongKey(std::string_view map, const std::string& id, std::string_view field) {
  return std::string(map).append("_").append(id).append(field);
}

// Reads go through here so that a missing store reads as an empty one.
class StoreReader {
 public:
  explicit StoreReader(Preferences* store) : store_(store) {}
  std::int32_t Int(const std::string& key, std::int32_t fallback) const {
    return store_ != nullptr ? store_->GetInt(key, fallback) : fallback;
  }
  // Flags are stored as the integers 1 and 0; a stored value other than 1 reads as false, whatever
  // the fallback.
  bool Bool(const std::string& key, bool fallback) const { return Int(key, fallback ? 1 : 0) == 1; }
  float Float(const std::string& key, float fallback) const {
    return store_ != nullptr ? store_->GetFloat(key, fallback) : fallback;
  }
  std::string String(const std::string& key, std::string_view fallback) const {
    return store_ != nullptr ? store_->GetString(key, fallback) : std::string(fallback);
  }
  bool Has(const std::string& key) const { return store_ != nullptr && store_->HasKey(key); }

 private:
  Preferences* store_;
};

// Whether the entry at `position` of a map counted by `countKey` is stored. Saves write every
// position below the count, so a missing one means the count is damaged: reading stops there
// rather than walking up to a count of billions.
bool HasEntry(const StoreReader& r, const std::string& countKey, std::int32_t count, const std::string& positionKey,
              std::int32_t position) {
  if (r.Has(positionKey)) return true;
  // Positions start at 0, so the missing position is also the number of entries read: with 3
  // missing, 0, 1 and 2 were taken.
  engine::Log::Warning("Saved " + countKey + " is " + std::to_string(count) + " but entry " +
                       std::to_string(position) + " is missing; reading " + std::to_string(position) + " entries");
  return false;
}

// Follows two steps per entry: the position key gives the skin id, and the id key gives its flag.
// Entries are added to `map` without clearing it first.
void ReadSkinMap(const StoreReader& r, const std::string& name, std::map<std::int32_t, bool>& map) {
  const std::string countKey = name + "_Count";
  const std::int32_t count = r.Int(countKey, 0);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string positionKey = Key(name + "_key", i);
    if (!HasEntry(r, countKey, count, positionKey, i)) break;
    const std::int32_t id = r.Int(positionKey, 0);
    map[id] = r.Bool(Key(name + "_", id), false);
  }
}

// The map {3: true, 7: false} is stored as _Count 2, _key0 3, _3 1, _key1 7 and _7 0. Positions
// run without gaps from 0, which HasEntry relies on when the map is read back.
void WriteSkinMap(Preferences& store, const std::string& name, const std::map<std::int32_t, bool>& map) {
  store.SetInt(name + "_Count", static_cast<std::int32_t>(map.size()));
  std::int32_t position = 0;
  for (const auto& [id, unlocked] : map) {
    store.SetInt(Key(name + "_key", position++), id);
    store.SetInt(Key(name + "_", id), unlocked ? 1 : 0);
  }
}

// Fills `d` from the keys that SaveToPlayerPrefs writes, with a fallback for each missing one; a
// null store therefore gives all fallbacks. The key names must match on both sides, and two differ
// from their fields: "hpvideo" is Hp_Video and "hp" is Sumhp. Fields that are not stored keep the
// value they had in `d`.
void ReadFromStore(Preferences* store, SaveData& d) {
  const StoreReader r(store);
  const std::string minimumDate = DateTime::Min().ToText();
  d.coin = r.Int("coin", 0);
  d.Hp_Video = r.Int("hpvideo", 0);
  d.Sumhp = r.Int("hp", 3);
  d.Sensitivity = r.Float("Sensitivity", 0.3f);
  d.musicSwitch = r.Bool("musicSwitch", true);
  d.soundSwitch = r.Bool("soundSwitch", true);
  d.vibrateValue = r.Int("vibrateValue", 50);
  d.caliBrateValue = r.Int("caliBrateValue", 0);
  const std::string rateDate = r.String("rateDate", minimumDate);
  // A damaged date costs only this field: it is logged and replaced, and the rest of the record is
  // still read.
  if (const auto date = DateTime::FromText(rateDate)) {
    d.rateDate = *date;
  } else {
    engine::Log::Warning("Saved rateDate \"" + rateDate + "\" is not a date; using the minimum date");
    d.rateDate = DateTime::Min();
  }
  d.skinId = r.Int("skinId", 0);
  d.skinMateId = r.Int("skinMateId", 0);
  d.skinRivalId = r.Int("skinRivalId", 0);
  d.skinArrowNoteId = r.Int("skinArrowNoteId", 0);
  d.skinShotId = r.Int("skinShotId", 0);
  d.isAcceptProctol = r.Bool("isAcceptProctol", false);
  d.isAcceptProctolForAd = r.Bool("isAcceptProctolForAd", false);
  d.isRate = r.Bool("isRate", false);
  // Kept as text and not parsed here, unlike rateDate, so a malformed value passes through
  // unchanged.
  d.rewardTime = r.String("rewardTime", minimumDate);
  ReadSkinMap(r, "skinUnlockDic", d.skinUnlockDic);
  ReadSkinMap(r, "skinMateUnlockDic", d.skinMateUnlockDic);
  ReadSkinMap(r, "skinArrowUnlockDic", d.skinArrowUnlockDic);
  ReadSkinMap(r, "skinShotUnlockDic", d.skinShotUnlockDic);
  ReadSkinMap(r, "skinRivalUnlockDic", d.skinRivalUnlockDic);
  const std::int32_t songs = r.Int("songInfo_Count", 0);
  for (std::int32_t i = 0; i < songs; ++i) {
    const std::string positionKey = Key("songInfo_key", i);
    if (!HasEntry(r, "songInfo_Count", songs, positionKey, i)) break;
    const std::string id = r.String(positionKey, "");
    // A new SongInfo per song leaves onlyVideo false, since that flag has no key in the store.
    SongInfo info;
    info.isPlay = r.Bool(SongKey("songInfo", id, "_isPlay"), false);
    info.isUnlock = r.Bool(SongKey("songInfo", id, "_isUnlock"), false);
    info.star_easy = r.Int(SongKey("songInfo", id, "_star_easy"), 0);
    info.star_normal = r.Int(SongKey("songInfo", id, "_star_normal"), 0);
    info.star_hard = r.Int(SongKey("songInfo", id, "_star_hard"), 0);
    d.songInfo[id] = info;
  }
  const std::int32_t diffs = r.Int("songDiff_Count", 0);
  for (std::int32_t i = 0; i < diffs; ++i) {
    const std::string positionKey = Key("songDiff_key", i);
    if (!HasEntry(r, "songDiff_Count", diffs, positionKey, i)) break;
    const std::string id = r.String(positionKey, "");
    d.songDiff[id] = SongDiff{r.Int(SongKey("songDiff", id, "_DiffValu"), 0)};
  }
}

// A file that cannot be decoded is kept beside its place for inspection, under a name not yet taken.
void MoveAside(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::path target = file.string() + ".broken";
  // Tries ".broken", then ".broken1", ".broken2" and so on; the bound on n keeps the search
  // finite. The error_code overloads report failures through `error` instead of throwing.
  for (int n = 1; std::filesystem::exists(target, error) && n < 1000; ++n) {
    target = file.string() + ".broken" + std::to_string(n);
  }
  std::filesystem::rename(file, target, error);
  if (error) {
    Error("Legacy save file " + file.string() + " could not be moved aside: " + error.message());
  } else {
    Error("Legacy save file moved aside to " + target.string());
  }
}

// Deletes an imported legacy file, or failing that renames it so that it is not found again.
void RemoveImported(const std::filesystem::path& file) {
  std::error_code error;
  // remove() returns false both when it fails and when there was no file. The reason is copied
  // before the next call overwrites `error`, and the exists() test then ends quietly if the file
  // is gone.
  if (std::filesystem::remove(file, error)) return;
  const std::string reason = error.message();
  if (!std::filesystem::exists(file, error)) return;
  const std::filesystem::path renamed = file.string() + ".imported";
  // An earlier ".imported" file is not replaced; the legacy file then stays where it is, and
  // kLegacyImportedKey keeps it from being imported again.
  if (!std::filesystem::exists(renamed, error)) {
    std::filesystem::rename(file, renamed, error);
    if (!error) {
      engine::Log::Warning("Legacy save file " + file.string() + " could not be deleted (" + reason +
                           "); renamed to " + renamed.string());
      return;
    }
  }
  Error("Legacy save file " + file.string() + " could not be deleted: " + reason);
}

std::optional<SaveData> ReadLegacyFile(const std::filesystem::path& file) {
  std::string reason;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // The size is tested before reading, so an oversized file never reaches memory. `error` comes
  // first because file_size returns the largest value on failure, which would otherwise be
  // reported as too large.
  if (error || size > kMaxLegacyBytes) {
    reason = error ? error.message() : "too large to be a save";
  } else {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that could not be opened shows up here, in the state of `in`; `text` alone would just
    // look empty.
    if (!in) {
      reason = "cannot be read";
    } else if (auto data = LegacySave::Decode(text.str(), reason)) {
      return data;
    }
  }
  Error("Legacy save file " + file.string() + " cannot be decoded: " + reason);
  return std::nullopt;
}

// The file is decoded completely before the store is touched; the store is then replaced in one
// transaction, and the file goes only once that transaction is committed. False when it could
// not be decoded (and was moved aside).
bool MigrateLegacyFile(const std::filesystem::path& file) {
  // Nothing has changed yet if decoding fails, so the caller can still load the state from the
  // store.
  std::optional<SaveData> data = ReadLegacyFile(file);
  if (!data) {
    MoveAside(file);
    return false;
  }
  // Must come before the save below, because SaveToPlayerPrefs writes whatever
  // SaveData::Instance() holds.
  SaveData::Instance() = std::move(*data);
  Preferences* store = Preferences::Current();
  if (store == nullptr) {
    Error("Preferences store is not open; the legacy save file stays for the next start");
    DataManager::Fixed114VersionData();
    // True means the player state is in memory, not that it was stored. The caller must not read
    // the store afterwards, or it would replace the decoded progress with fallbacks.
    return true;
  }
  // Spans the clearing, the save, the skin reset and the import marker, so they are committed
  // together. SaveToPlayerPrefs and Fixed114VersionData open their own transactions inside this
  // one.
  Preferences::Transaction migration(*store);
  store->DeleteAll();
  DataManager::SaveToPlayerPrefs();
  // Runs after the save because it stores zeros over the three skin ids just written from the
  // legacy file.
  DataManager::Fixed114VersionData();
  store->SetInt(kLegacyImportedKey, 1);
  if (!migration.Commit()) {
    Error("Legacy save could not be written to the preferences store; the file stays for the next start");
    // The file is kept, so the next start finds it and can try the import again; this run plays on
    // with the decoded state.
    return true;
  }
  engine::Log::Info("Legacy save file migrated to the preferences store");
  RemoveImported(file);
  return true;
}

}  // namespace

// Chooses the source of the player state. A legacy file not yet imported comes first and, once
// decoded, is the whole answer. With no such file, one imported earlier or one that cannot be
// decoded, the state is read from the store.
void DataManager::LoadGameDataFromJson() {
  std::error_code error;
  const std::filesystem::path legacy(savePath);
  if (!savePath.empty() && std::filesystem::is_regular_file(legacy, error)) {
    Preferences* store = Preferences::Current();
    // Tested before the file is decoded: a second import would clear the store and bring back the
    // old progress.
    if (store != nullptr && store->HasKey(kLegacyImportedKey)) {
      engine::Log::Warning("Legacy save file " + legacy.string() + " was imported already; not importing it again");
      RemoveImported(legacy);
    } else if (MigrateLegacyFile(legacy)) {
      return;
    }
  }
  if (Preferences::Current() == nullptr) Error("Preferences store is not open; the player state starts fresh");
  ReadFromStore(Preferences::Current(), SaveData::Instance());
  // Has to follow the read, which would otherwise put the stored skin ids back over the reset
  // ones.
  Fixed114VersionData();
}

void DataManager::SaveGameDataToJson() { SaveToPlayerPrefs(); }

// Writes the whole of SaveData::Instance() in one transaction, so the counts, position keys and
// values of a map change together. A field added to the record needs a line here and one in
// ReadFromStore, under the same key.
void DataManager::SaveToPlayerPrefs() {
  Preferences* store = Preferences::Current();
  if (store == nullptr) {
    Error("Preferences store is not open; the player state is not saved");
    return;
  }
  const SaveData& d = SaveData::Instance();
  Preferences::Transaction save(*store);
  store->SetInt("coin", d.coin);
  store->SetInt("hpvideo", d.Hp_Video);
  store->SetInt("hp", d.Sumhp);
  store->SetFloat("Sensitivity", d.Sensitivity);
  store->SetInt("musicSwitch", d.musicSwitch ? 1 : 0);
  store->SetInt("soundSwitch", d.soundSwitch ? 1 : 0);
  store->SetInt("vibrateValue", d.vibrateValue);
  store->SetInt("caliBrateValue", d.caliBrateValue);
  store->SetString("rateDate", d.rateDate.ToText());
  store->SetInt("skinId", d.skinId);
  store->SetInt("skinMateId", d.skinMateId);
  store->SetInt("skinRivalId", d.skinRivalId);
  store->SetInt("skinArrowNoteId", d.skinArrowNoteId);
  store->SetInt("skinShotId", d.skinShotId);
  store->SetInt("isAcceptProctol", d.isAcceptProctol ? 1 : 0);
  store->SetInt("isAcceptProctolForAd", d.isAcceptProctolForAd ? 1 : 0);
  store->SetInt("isRate", d.isRate ? 1 : 0);
  store->SetString("rewardTime", d.rewardTime);
  WriteSkinMap(*store, "skinUnlockDic", d.skinUnlockDic);
  WriteSkinMap(*store, "skinMateUnlockDic", d.skinMateUnlockDic);
  WriteSkinMap(*store, "skinRivalUnlockDic", d.skinRivalUnlockDic);
  WriteSkinMap(*store, "skinArrowUnlockDic", d.skinArrowUnlockDic);
  WriteSkinMap(*store, "skinShotUnlockDic", d.skinShotUnlockDic);
  // Entries beyond the new counts are left in the store: the counts make them unreachable.
  store->SetInt("songInfo_Count", static_cast<std::int32_t>(d.songInfo.size()));
  // Positions are dealt out afresh in map order on each save, so a new song may shift the others;
  // the values are keyed by song id and do not move.
  std::int32_t position = 0;
  for (const auto& [id, info] : d.songInfo) {
    store->SetString(Key("songInfo_key", position++), id);
    store->SetInt(SongKey("songInfo", id, "_isPlay"), info.isPlay ? 1 : 0);
    store->SetInt(SongKey("songInfo", id, "_isUnlock"), info.isUnlock ? 1 : 0);
    store->SetInt(SongKey("songInfo", id, "_star_easy"), info.star_easy);
    store->SetInt(SongKey("songInfo", id, "_star_normal"), info.star_normal);
    store->SetInt(SongKey("songInfo", id, "_star_hard"), info.star_hard);
  }
  store->SetInt("songDiff_Count", static_cast<std::int32_t>(d.songDiff.size()));
  // Restarts at 0 because songDiff has its own count and positions.
  position = 0;
  for (const auto& [id, diff] : d.songDiff) {
    store->SetString(Key("songDiff_key", position++), id);
    store->SetInt(SongKey("songDiff", id, "_DiffValu"), diff.DiffValu);
  }
  if (!save.Commit()) Error("The player state could not be saved; the previous save is kept");
}

// Puts the player, partner and opponent skins back to 0 once per store, with kSkinResetKey as the
// mark that it was done. The arrow and shot skins and the unlock maps are left alone.
void DataManager::Fixed114VersionData() {
  SaveData& d = SaveData::Instance();
  Preferences* store = Preferences::Current();
  if (store != nullptr && store->HasKey(kSkinResetKey)) return;
  d.skinId = 0;
  d.skinMateId = 0;
  d.skinRivalId = 0;
  // Without a store there is nowhere to leave the mark, so only the record in memory is reset.
  if (store == nullptr) return;
  Preferences::Transaction reset(*store);
  store->SetInt("skinId", d.skinId);
  store->SetInt("skinRivalId", d.skinRivalId);
  store->SetInt("skinMateId", d.skinMateId);
  // Stored with the ids in one transaction, so the mark cannot be committed without the reset it
  // stands for.
  store->SetInt(kSkinResetKey, 1);
  if (!reset.Commit()) Error("The skin reset could not be saved");
}

}  // namespace game
