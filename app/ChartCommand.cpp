// `vantu chart FILE --song-id ID ...`: reads a chart as a run would and prints what it read into,
// as one JSON object, so content makers can check a chart before it ships.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/Command.h"
#include "engine/core/ResetRegistry.h"
#include "game/content/DataManager.h"
#include "game/content/JsonSong.h"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// Printed after every argument error and stored in kChartCommand, so the listing and the error
// text stay the same.
constexpr std::string_view kUsage =
    "FILE --song-id ID [--difficulty easy|normal|hard] [--scene S] [--tag T] [--events FILE]";

// Filled by Parse. The song holds what the options say about the chart, and its names and ids
// become the keys RunChart later looks the results up with.
struct ChartArguments {
  std::string chartFile;
  std::string eventsFile;
  game::SongData song;
};

// Gives the caller the exit status to return, so an error can be reported and returned in one
// statement. RunChart also uses it for files it cannot read, which therefore end with 1, while a
// chart that is read but not understood ends with 2.
int WrongArguments(std::string_view why) {
  std::cerr << "vantu chart: " << why << "\nusage: vantu chart " << kUsage << "\n";
  return 1;
}

// Binary mode keeps the bytes as they are on disk. An empty file gives an empty string; nullopt
// means the file could not be opened or read.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

// A float as the shortest decimal that reads back to it (0.1f prints as 0.1, not 0.100000001).
double Decimal(float value) {
  char text[32];
  // Without a precision, to_chars writes the fewest digits that still identify the float. Parsing
  // those digits as a double gives the double nearest to 0.1, where a plain cast of 0.1f would
  // carry the float's rounding error into the JSON.
  const auto written = std::to_chars(text, text + sizeof text, value);
  double number = value;
  std::from_chars(text, written.ptr, number);
  return number;
}

// A list made up of pairs that start with a string becomes a JSON object, and ordered_json prints
// the keys in the order written here. Floats go through Decimal; the other fields are passed as
// they are.
Json NoteJson(const game::NoteData& n) {
  return {{"Note_Continued", Decimal(n.Note_Continued)},
          {"Note_Type", n.Note_Type},
          {"Note_Reach", Decimal(n.Note_Reach)},
          {"Note_Who", n.Note_Who},
          {"Index", n.Index},
          {"Note_Altanmi", n.Note_Altanmi},
          {"Note_Overlap", n.Note_Overlap},
          {"End_Note", n.End_Note},
          {"Note_SpecialScene", n.Note_SpecialScene},
          {"Listindex", n.Listindex},
          {"playerSection", n.playerSection},
          {"IsFirstRound", n.IsFirstRound},
          {"SceondHeroNote", n.SceondHeroNote},
          {"ShadowNote", n.ShadowNote},
          {"GoldNote", n.GoldNote},
          {"Note_Altanmi_Togethe", n.Note_Altanmi_Togethe}};
}

// An event row is a SongData too, so this picks out the fields that describe an event and leaves
// the rest of the row out.
Json EventJson(const game::SongData& e) {
  return {{"startTime", Decimal(e.startTime)}, {"endTime", Decimal(e.endTime)}, {"eventtype", e.eventtype},
          {"PlayerEnemy", e.PlayerEnemy},      {"PlayerHero", e.PlayerHero},    {"PlayerMate", e.PlayerMate},
          {"assetsName", e.assetsName},        {"doubttype", e.doubttype},      {"targetname", e.targetname},
          {"thingname", e.thingname}};
}

// Returns the exit status when the arguments are wrong.
std::optional<int> Parse(std::span<const std::string_view> args, ChartArguments& out) {
  std::string difficulty = "normal";
  game::SongData& song = out.song;
  song.SongScene = "scene1";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Anything without two leading dashes is the chart file, so a word such as -x counts as a file
    // name.
    if (!arg.starts_with("--")) {
      if (!out.chartFile.empty()) return WrongArguments("more than one chart file");
      out.chartFile = arg;
      continue;
    }
    // Checked before the option's name, so an unknown option at the end of the line is reported as
    // needing a value. The next word is taken as the value whatever it looks like, and a repeated
    // option keeps its last value.
    if (i + 1 >= args.size()) return WrongArguments(std::string(arg) + " needs a value");
    const std::string value(args[++i]);
    if (arg == "--song-id") song.SongID = value;
    else if (arg == "--difficulty") difficulty = value;
    else if (arg == "--scene") song.SongScene = value;
    else if (arg == "--tag") song.tag = value;
    else if (arg == "--events") out.eventsFile = value;
    else return WrongArguments("unknown option " + std::string(arg));
  }
  if (out.chartFile.empty()) return WrongArguments("no chart file");
  // The number is parsed just to check it, and the id stays text: 007 keeps its zeros. 12a fails
  // because parsing stops before the end, and a number too large for an int fails with a range
  // error.
  int id = 0;
  const auto [end, error] = std::from_chars(song.SongID.data(), song.SongID.data() + song.SongID.size(), id);
  if (song.SongID.empty() || error != std::errc() || end != song.SongID.data() + song.SongID.size())
    return WrongArguments("--song-id needs a decimal song id");
  // Difficulty is stored as the suffix used in chart names, so normal is the empty string.
  if (difficulty == "easy") song.Difficulty = "-easy";
  else if (difficulty == "normal") song.Difficulty = "";
  else if (difficulty == "hard") song.Difficulty = "-hard";
  else return WrongArguments("--difficulty is easy, normal or hard");

  // A difficulty suffix in the file name is dropped and the one from --difficulty is put on
  // instead. For charts/daybreak-hard.json the stem is daybreak-hard and the song name daybreak;
  // with --difficulty easy the chart name becomes daybreak-easy, and without the option it is
  // daybreak.
  std::string name = std::filesystem::path(out.chartFile).stem().string();
  for (std::string_view suffix : {"-easy", "-hard"})
    if (name.ends_with(suffix)) name.resize(name.size() - suffix.size());
  song.SongName = name;
  song.SongJsonName = name + song.Difficulty;
  return std::nullopt;
}

int RunChart(std::span<const std::string_view> args) {
  ChartArguments arguments;
  if (const auto status = Parse(args, arguments)) return *status;
  const auto chart = ReadFile(arguments.chartFile);
  if (!chart) return WrongArguments("cannot read " + arguments.chartFile);
  // Stays empty when --events is not given, which differs from an events file that has no content.
  std::optional<std::string> events;
  if (!arguments.eventsFile.empty()) {
    events = ReadFile(arguments.eventsFile);
    if (!events) return WrongArguments("cannot read " + arguments.eventsFile);
  }

  // Comes before the bundle is set and the chart is read, so that the reset cannot undo what those
  // two steps store.
  engine::ResetRegistry::ResetAll();
  game::SongData& song = arguments.song;
  // The files stand for the song's music bundle: the chart asset, and "events" when given.
  const std::string chartAsset = game::JsonSong::ChartAssetName(song);
  // Says whether the bundle has an asset, and must agree with the callback below that returns the
  // text. Both refer to local variables of this function instead of owning copies.
  const auto holds = [&](std::string_view asset) { return asset == chartAsset || (events && asset == "events"); };
  game::JsonSong::SetMusicBundle({[&](std::string_view asset) -> std::optional<std::string> {
                                    if (asset == chartAsset) return *chart;
                                    if (events && asset == "events") return *events;
                                    return std::nullopt;
                                  },
                                  holds});

  // Reads the chart into the game's shared tables, from which the code below takes its results. On
  // an error nothing goes to standard output.
  if (const auto error = game::JsonSong::ReadChartText(song, *chart)) {
    std::cerr << "vantu chart: " << error->Message() << "\n";
    return 2;
  }

  // The key is the chart name that Parse built. at() throws if there is no such record, so this
  // has to follow a successful read.
  const game::SongData& record = *game::DataManager::SongMainDic.at(song.SongJsonName);
  // The three arrays are created up front, so a chart without sections, notes or events still
  // prints empty arrays and not missing keys.
  Json out = {{"title", record.SongName},
              {"bpm", Decimal(record.SongBPM)},
              {"speed", Decimal(record.Speed)},
              {"moveSpeed", Decimal(game::TuningOf(song.Difficulty).moveSpeed)},
              {"sections", Json::array()},
              {"notes", Json::array()},
              {"events", Json::array()}};
  // Sections are looked up by chart name, but events further down by song id. A null result leaves
  // the array empty.
  if (const auto* sections = game::JsonSong::SectionsOf(song.SongJsonName))
    for (const game::BPMData& section : *sections) out["sections"].push_back(section.isBpmNull);
  for (const auto& [key, note] : record.SongDic) out["notes"].push_back(NoteJson(note));
  if (const auto* rows = game::JsonSong::EventsOf(song.SongID))
    for (const game::SongData& row : *rows) out["events"].push_back(EventJson(row));
  // Takes the bundle out while the local texts its callbacks refer to still exist.
  game::JsonSong::SetMusicBundle({});
  // An indent of -1 puts everything on one line. The replace handler swaps invalid UTF-8 for the
  // replacement character; the default handler would throw.
  std::cout << out.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
  return 0;
}

}  // namespace

// constinit makes the compiler reject any initializer that would have to run at start-up, so the
// command is complete before other static objects are built.
constinit const Command kChartCommand{"chart", kUsage, &RunChart};

}  // namespace app
