// Feeds arbitrary bytes to the chart reader as a chart (and, for the songs that read one, as their
// events asset) for songs that select each reader variant and event source.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/ResetRegistry.h"
#include "game/content/JsonSong.h"

namespace {

struct Target {
  const char* id;
  const char* difficulty;
  const char* tag;
  const char* scene;
  bool eventsAsset;  // the bytes are also the song's "events" asset
};

constexpr Target kTargets[] = {
    {"1002", "-hard", "chapter1-7", "scene1", false},  // normal
    {"1034", "-hard", "cartoon", "scene15", false},    // special, player on the upper half
    {"1055", "-easy", "", "scene27", false},           // special, player on the lower half
    {"1020", "", "smoker", "scene7", false},           // half-lane
    {"1067", "-hard", "smoker", "scene37", true},      // typed event rows
    {"1090", "-hard", "new", "scene37", true},         // glyph, story events, reads its hard chart
    {"1145", "-easy", "glyph", "scene38", false},      // player notes only
    {"1164", "", "glyph", "scene38", true},            // named events asset
    {"1172", "-hard", "glyph", "scene40", false},      // event entries in the chart
    {"1192", "-hard", "glyph", "scene38", true},       // chart events, then the asset
};

}  // namespace

// Generated from the fuzzer's modules (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  vantu_register_linked_modules();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    return true;
  }();
  static_cast<void>(quiet);
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const Target& t : kTargets) {
    engine::ResetRegistry::ResetAll();
    if (t.eventsAsset)
      game::JsonSong::SetMusicBundle({[&](std::string_view) -> std::optional<std::string> { return text; },
                                      [](std::string_view asset) { return asset == "events"; }});
    game::SongData song;
    song.SongID = t.id;
    song.SongName = "fuzz";
    song.Difficulty = t.difficulty;
    song.SongJsonName = song.SongName + song.Difficulty;
    song.tag = t.tag;
    song.SongScene = t.scene;
    static_cast<void>(game::JsonSong::ReadChartText(song, text));
  }
  engine::ResetRegistry::ResetAll();
  return 0;
}
