/*
 * Turns the text of an old save file into a SaveData record in strict stages: DecodeBase64,
 * Gunzip, the JSON parse, then ReadFields. Each stage takes the whole output of the one before,
 * and the first failure ends the work with no record and a reason in `error`. Problems inside the
 * JSON object are handled differently: Reader logs a warning and leaves the field at its default,
 * so one bad member does not cost the player the rest of the save. The record is built locally and
 * returned, and no shared state is changed here.
 */
#include "game/content/LegacySave.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <charconv>
#include <climits>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace game {
namespace {

using nlohmann::json;

// Far above any real save (a few kilobytes); it stops a small file from inflating without bound.
constexpr std::size_t kMaxJsonBytes = 32u << 20;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Strips a leading byte order mark and white space first, because the checks below count glyphs:
// the count must be a non-zero multiple of 4, and it must fit the int that EVP_DecodeBlock takes.
std::optional<std::string> DecodeBase64(std::string_view text, std::string& error) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string glyphs;
  glyphs.reserve(text.size());
  for (char c : text) {
    if (!IsSpace(c)) glyphs.push_back(c);
  }
  if (glyphs.empty() || glyphs.size() % 4 != 0 || glyphs.size() > static_cast<std::size_t>(INT_MAX)) {
    error = "not Base64 text (length " + std::to_string(glyphs.size()) + ")";
    return std::nullopt;
  }
  // Padding may only close the text: "=" or "==" at the very end.
  std::size_t padding = 0;
  while (padding < 2 && glyphs[glyphs.size() - 1 - padding] == '=') ++padding;
  // With no '=' in the text, find returns npos, which is larger than any position, so unpadded
  // text passes. An '=' before the closing one or two gives a smaller position and is refused.
  if (glyphs.find('=') < glyphs.size() - padding) {
    error = "not Base64 text (misplaced padding)";
    return std::nullopt;
  }
  // Each 4 glyphs give 3 bytes, padding included. For example, 8 glyphs ending in "==" decode to 6
  // bytes, and the resize below cuts them to the 4 real ones.
  std::string bytes(glyphs.size() / 4 * 3, '\0');
  const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                      reinterpret_cast<const unsigned char*>(glyphs.data()),
                                      static_cast<int>(glyphs.size()));
  if (written < 0 || static_cast<std::size_t>(written) != bytes.size()) {
    error = "not Base64 text (invalid characters)";
    return std::nullopt;
  }
  bytes.resize(bytes.size() - padding);  // the block decoder counts padding as zero bytes
  return bytes;
}

// Inflates one GZip stream in 16 KB chunks. It succeeds only when the stream reaches its own end,
// stays within kMaxJsonBytes and uses up all the input.
std::optional<std::string> Gunzip(const std::string& compressed, std::string& error) {
  if (compressed.size() > std::numeric_limits<uInt>::max()) {
    error = "GZip stream too large";
    return std::nullopt;
  }
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a GZip header and check the GZip trailer; a
  // bare zlib or deflate stream is refused.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    error = "GZip decoder failed to start";
    return std::nullopt;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  char chunk[16384];
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) break;
    out.append(chunk, sizeof chunk - stream.avail_out);
    // Checked after every chunk, so `out` can pass the limit by at most one chunk before the loop
    // stops. Z_MEM_ERROR then selects the "too large" message below.
    if (out.size() > kMaxJsonBytes) {
      result = Z_MEM_ERROR;
      break;
    }
    // Free room left in the chunk means zlib has no more output waiting, so with no input left the
    // stream is cut short. A full chunk proves nothing, and the loop goes round again to collect
    // what may remain.
    if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
      result = Z_BUF_ERROR;  // input ended before the stream did
    }
  }
  // Read before inflateEnd, while the stream's counters are still in use. The value matters only
  // when the stream ended properly.
  const bool trailing = stream.avail_in != 0;
  inflateEnd(&stream);
  if (result != Z_STREAM_END) {
    error = result == Z_MEM_ERROR ? "GZip content too large" : "not a whole GZip stream";
    return std::nullopt;
  }
  if (trailing) {
    error = "bytes after the GZip stream";
    return std::nullopt;
  }
  return out;
}

// Reads one member into a field when it has the field's type; a wrongly typed one is skipped.
class Reader {
 public:
  explicit Reader(const json& object) : object_(object) {}

  void Bool(const char* name, bool& field) const {
    if (const json* v = Find(name)) v->is_boolean() ? void(field = v->get<bool>()) : Skip(name);
  }
  void Int(const char* name, std::int32_t& field) const {
    if (const json* v = Find(name)) {
      if (auto value = AsInt(*v)) {
        field = *value;
      } else {
        Skip(name);
      }
    }
  }
  void Float(const char* name, float& field) const {
    if (const json* v = Find(name)) {
      // A value that is not a number becomes infinity, so the range test below refuses it along
      // with numbers too large for a float. Testing as a double comes first because converting an
      // out-of-range double to float is undefined.
      const double value = v->is_number() ? v->get<double>() : std::numeric_limits<double>::infinity();
      if (value >= -std::numeric_limits<float>::max() && value <= std::numeric_limits<float>::max()) {
        field = static_cast<float>(value);
      } else {
        Skip(name);
      }
    }
  }
  void String(const char* name, std::string& field) const {
    if (const json* v = Find(name)) v->is_string() ? void(field = v->get<std::string>()) : Skip(name);
  }
  void Date(const char* name, DateTime& field) const {
    if (const json* v = Find(name)) {
      const auto value = v->is_string() ? DateTime::FromIso8601(v->get_ref<const std::string&>()) : std::nullopt;
      value ? void(field = *value) : Skip(name);
    }
  }
  // The JSON object's keys are skin ids written as text. The whole key must parse, so "12" gives
  // id 12 while "12a" is skipped with a warning; the remaining entries are still read, and ids not
  // named in the file keep what the field already held.
  void SkinMap(const char* name, std::map<std::int32_t, bool>& field) const {
    const json* v = Find(name);
    if (v == nullptr) return;
    if (!v->is_object()) return Skip(name);
    for (const auto& [key, flag] : v->items()) {
      std::int32_t id = 0;
      const auto [end, failure] = std::from_chars(key.data(), key.data() + key.size(), id);
      if (failure != std::errc() || end != key.data() + key.size() || !flag.is_boolean()) {
        Skip(std::string(name) + "." + key);
        continue;
      }
      field[id] = flag.get<bool>();
    }
  }
  // Each entry starts as a default Entry, is filled by `readEntry` through a Reader of its own,
  // and then replaces whatever the map held for that id. Members absent from an entry therefore
  // get the defaults.
  template <typename Entry, typename ReadEntry>
  void SongMap(const char* name, std::map<std::string, Entry>& field, ReadEntry readEntry) const {
    const json* v = Find(name);
    if (v == nullptr) return;
    if (!v->is_object()) return Skip(name);
    for (const auto& [id, entry] : v->items()) {
      if (!entry.is_object()) {
        Skip(std::string(name) + "." + id);
        continue;
      }
      Entry value;
      readEntry(Reader(entry), value);
      field[id] = value;
    }
  }

 private:
  const json* Find(const char* name) const {
    const auto found = object_.find(name);
    return found == object_.end() ? nullptr : &*found;
  }
  // The unsigned case must come first: the library also reports unsigned numbers as integers, and
  // reading a huge one as int64 could wrap into range. So 3000000000 is refused as above
  // 2147483647, and 5.0 is refused because it is stored as a float.
  static std::optional<std::int32_t> AsInt(const json& v) {
    if (v.is_number_unsigned()) {
      const auto n = v.get<std::uint64_t>();
      if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return static_cast<std::int32_t>(n);
    } else if (v.is_number_integer()) {
      const auto n = v.get<std::int64_t>();
      if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max()) {
        return static_cast<std::int32_t>(n);
      }
    }
    return std::nullopt;
  }
  static void Skip(const std::string& name) {
    engine::Log::Warning("Legacy save: member \"" + name + "\" has an unexpected value; keeping the default");
  }

  // Only a reference, so the JSON value must outlive the Reader; in Decode `root` does.
  const json& object_;
};

// The names in quotes are the keys of the old file and must stay as they are even if a field is
// renamed: a key that is not found is passed over without a warning.
void ReadFields(const Reader& r, SaveData& d) {
  // NewSongListMd5, NewOnlineMd5_Priority, CurclientMd5_Priority, MainBtnNum and onlyVideo belong
  // to one run and start fresh at every launch, so a stale copy in the file is not taken.
  r.Bool("isUpdate", d.isUpdate);
  r.Int("version", d.version);
  r.Int("coin", d.coin);
  r.String("OldSongListMd5", d.OldSongListMd5);
  r.Int("Sumhp", d.Sumhp);
  r.Int("Hp_Video", d.Hp_Video);
  r.Bool("musicSwitch", d.musicSwitch);
  r.Bool("soundSwitch", d.soundSwitch);
  r.Int("vibrateValue", d.vibrateValue);
  r.Int("caliBrateValue", d.caliBrateValue);
  r.Date("rateDate", d.rateDate);
  r.Int("skinId", d.skinId);
  r.Int("skinMateId", d.skinMateId);
  r.Int("skinRivalId", d.skinRivalId);
  r.Int("skinArrowNoteId", d.skinArrowNoteId);
  r.Int("skinShotId", d.skinShotId);
  r.Bool("isAcceptProctol", d.isAcceptProctol);
  r.Bool("isAcceptProctolForAd", d.isAcceptProctolForAd);
  r.Bool("isRate", d.isRate);
  r.String("rewardTime", d.rewardTime);
  r.Float("Sensitivity", d.Sensitivity);
  r.SkinMap("skinUnlockDic", d.skinUnlockDic);
  r.SkinMap("skinMateUnlockDic", d.skinMateUnlockDic);
  r.SkinMap("skinArrowUnlockDic", d.skinArrowUnlockDic);
  r.SkinMap("skinShotUnlockDic", d.skinShotUnlockDic);
  r.SkinMap("skinRivalUnlockDic", d.skinRivalUnlockDic);
  // The map is keyed by song id, the same text ApplyUnlock looks up. It sets onlyVideo again for
  // songs whose unlock type is "video", so leaving that member out here loses nothing once the
  // list is read.
  r.SongMap("songInfo", d.songInfo, [](const Reader& e, SongInfo& info) {
    e.Bool("isPlay", info.isPlay);
    e.Bool("isUnlock", info.isUnlock);
    e.Int("star_easy", info.star_easy);
    e.Int("star_normal", info.star_normal);
    e.Int("star_hard", info.star_hard);
  });
  r.SongMap("songDiff", d.songDiff, [](const Reader& e, SongDiff& diff) { e.Int("DiffValu", diff.DiffValu); });
  r.Bool("IsReadyGame", d.IsReadyGame);
}

}  // namespace

// `error` is written on each path that returns nothing and is left untouched on success, so
// callers should test the result and not the text.
std::optional<SaveData> LegacySave::Decode(std::string_view fileText, std::string& error) {
  const std::optional<std::string> compressed = DecodeBase64(fileText, error);
  if (!compressed) return std::nullopt;
  const std::optional<std::string> text = Gunzip(*compressed, error);
  if (!text) return std::nullopt;
  try {
    // The parser rejects text that is not valid UTF-8.
    const json root = json::parse(*text, nullptr, false);
    // With exceptions turned off, the parser reports bad text as a discarded value. The catch
    // below covers exceptions the library may still throw while fields are read.
    if (root.is_discarded()) {
      error = "not UTF-8 JSON";
      return std::nullopt;
    }
    if (!root.is_object()) {
      error = "the JSON is not an object";
      return std::nullopt;
    }
    SaveData data;
    ReadFields(Reader(root), data);
    return data;
  } catch (const json::exception& e) {
    error = std::string("JSON: ") + e.what();
    return std::nullopt;
  }
}

}  // namespace game
