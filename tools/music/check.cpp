// vantu_music_check: measures every song the build wrote against the figures the songs are
// held to, prints them as a table, and fails on any miss.
// Songs of the content server are read back from their music bundles.
//   vantu_music_check --assets DIR --resources RESOURCE_DIR --content CONTENT_TREE --vantu PATH
#include "tools/bundles/BundlePacker.h"
#include "tools/common/Files.h"
#include "tools/music/ContentFigures.h"
#include "tools/music/Score.h"
#include "tools/music/SongSynth.h"
#include "tools/music/StageEvents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using namespace tools::music;

namespace {

// One table line per song whose sound could be measured. `charted` stays false for mixed loops,
// songs without charts and practice songs, and PrintTable then fills the chart columns with
// dashes.
struct Row {
  std::string name;
  SoundFigures sound;
  bool charted = false;
  ChartFigures fullest;
  std::map<std::string, ChartFigures> byDifficulty;  // "easy", "normal", "hard"
  std::string sync = "-";
  std::string events = "-";  // the rows the reader keeps for the song, and whether they sit where the score puts them
};

// Returns the distance from `ms` to the closest entry. The list has to be ascending, because only
// the two entries either side of the lower_bound position are compared: for {100, 200} and 130 the
// gaps are 70 and 30, so the result is 30. An empty list gives 1e9, which fails every tolerance
// used here.
double Nearest(const std::vector<double>& sorted, double ms) {
  const auto at = std::lower_bound(sorted.begin(), sorted.end(), ms);
  double best = 1e9;
  if (at != sorted.end()) best = *at - ms;
  if (at != sorted.begin()) best = std::min(best, ms - *(at - 1));
  return best;
}

/// The fullest chart's notes against the score's note-ons and the onsets of the dry vocal line.
std::string CheckSync(const Score& score, const std::vector<ReadNote>& chart) {
  // All three lists are searched by Nearest, so the score's notes, the chart's notes and the
  // onsets must already be in time order; nothing here sorts them.
  std::vector<double> noteOns, charted, onsets;
  for (const ScoreNote& note : score.notes) noteOns.push_back(score.BeatToMs(note.beat));
  for (const ReadNote& note : chart) charted.push_back(note.ms);
  std::string error;
  const auto dry = RenderDryVocals(score, error);
  // The error text takes the place of the verdict. As it is not "ok", the caller records it as a
  // miss.
  if (!dry) return error;
  onsets = DetectOnsets(*dry, 48000);
  int off = 0;
  // Checks both directions, so extra chart notes and missing ones both count. A chart note adds at
  // most one even when it fails both tests, while a sung note absent from the chart can count
  // twice, once as a note-on and once as an onset. Onsets are detected in rendered audio and get
  // 10 ms of tolerance; note-ons are computed from beats and get 0.5 ms.
  for (const double ms : charted) off += Nearest(noteOns, ms) > 0.5 || Nearest(onsets, ms) > 10;
  for (const double ms : noteOns) off += Nearest(charted, ms) > 0.5;
  for (const double ms : onsets) off += Nearest(charted, ms) > 10;
  if (off == 0) return "ok";
  return std::to_string(off) + " off";
}

/// The event rows the reader kept against the score's: "12 ok" when each sits at its time.
std::string CheckEvents(const Score& score, const std::vector<double>& readMs) {
  if (score.events.empty() && readMs.empty()) return "-";
  // With unequal counts there is no sound pairing of rows, so the larger count is reported as off:
  // 12 rows read against 14 written gives "12 (14 off)". A nonzero `off` also keeps the loop below
  // from running, so it cannot index past the shorter list.
  size_t off = readMs.size() == score.events.size() ? 0 : std::max(readMs.size(), score.events.size());
  // Row i is compared with row i, so both lists need the same order. The loop ends at the first
  // stray row, which means "1 off" says that at least one row is misplaced, not exactly one.
  for (size_t i = 0; off == 0 && i < readMs.size(); ++i) off += std::fabs(readMs[i] - EventRowMs(score, score.events[i])) > 0.5;
  return std::to_string(readMs.size()) + (off == 0 ? " ok" : " (" + std::to_string(off) + " off)");
}

std::string Figure(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

void PrintTable(const std::vector<Row>& rows) {
  std::printf("%-11s %7s %7s %7s %7s %6s | %6s %6s %6s %6s %6s %6s %9s %6s %9s\n", "song", "LUFS", "peak", "voc-ins", "speaker",
              "len s", "player", "gap s", "answer", "easy", "normal", "hard", "holds", "sync", "events");
  for (const Row& row : rows) {
    // A voice figure of exactly 0 is printed as a dash instead of a number.
    std::printf("%-11s %7s %7s %7s %7s %6s |", row.name.c_str(), Figure(row.sound.lufs, 2).c_str(),
                Figure(row.sound.peakDb, 2).c_str(), row.sound.voiceOverBand == 0 ? "-" : Figure(row.sound.voiceOverBand, 2).c_str(),
                Figure(row.sound.speakerLoss, 2).c_str(), Figure(row.sound.seconds, 1).c_str());
    if (!row.charted) {
      std::printf(" %6s %6s %6s %6s %6s %6s %9s %6s %9s\n", "-", "-", "-", "-", "-", "-", "-", row.sync.c_str(), row.events.c_str());
      continue;
    }
    // A difficulty that has no measured chart prints a dash. `find` is used because the row is
    // const and a lookup must not add an entry.
    const auto nps = [&](const char* level) {
      const auto found = row.byDifficulty.find(level);
      return found == row.byDifficulty.end() ? std::string("-") : Figure(found->second.notesPerSecond, 2);
    };
    // Joins the hold count and the shortest hold in beats: 12 holds with a shortest of 1.5 beats
    // read "12x1.50b".
    const std::string holds = std::to_string(row.fullest.holds) + "x" + Figure(row.fullest.shortestHoldBeats, 2) + "b";
    std::printf(" %5.0f%% %6s %5.0f%% %6s %6s %6s %9s %6s %9s\n", 100 * row.fullest.playerShare, Figure(row.fullest.longestGapS, 1).c_str(),
                100 * row.fullest.answering, nps("easy").c_str(), nps("normal").c_str(), nps("hard").c_str(), holds.c_str(),
                row.sync.c_str(), row.events.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  fs::path assets, resources, content, vantu;
  // Flags are read in pairs with their values. A last flag without a value is ignored, and an
  // unknown flag is skipped along with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--assets") assets = argv[i + 1];
    else if (flag == "--resources") resources = argv[i + 1];
    else if (flag == "--vantu") vantu = argv[i + 1];
    else if (flag == "--content") content = argv[i + 1];
  }
  if (assets.empty() || resources.empty() || content.empty() || vantu.empty()) {
    std::fprintf(stderr, "usage: vantu_music_check --assets DIR --resources RESOURCE_DIR --content CONTENT_TREE --vantu PATH\n");
    // Status 2 means the check could not run; status 1 is kept for songs that missed a figure.
    return 2;
  }
  std::vector<std::string> misses;
  // Misses are collected instead of ending the run, so one run reports on all the songs and the
  // table is still printed.
  const auto Miss = [&misses](const std::string& song, const std::string& what) { misses.push_back(song + ": " + what); };
  std::string error;
  const auto catalogue = tools::ReadJsonFile(assets / "catalogue.json", error);
  if (!catalogue) {
    std::fprintf(stderr, "vantu_music_check: %s\n", error.c_str());
    return 2;
  }
  std::map<std::string, CatalogueSong> songs;
  for (const auto& entry : *catalogue)
    songs[entry.at("song").get<std::string>()] = {entry.at("id").get<std::string>(), entry.at("scene").get<std::string>(),
                                                  entry.at("tag").get<std::string>()};
  const fs::path unpacked = fs::temp_directory_path() / "vantu_music_check";

  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(assets)) {
    const std::string file = entry.path().filename().string();
    // The catalogue and the sound effects share the folder with the scores but are not scores
    // themselves.
    if (entry.path().extension() == ".json" && file != "catalogue.json" && file != "sounds.json") sources.push_back(entry.path());
  }
  // Directory order is unspecified; sorting keeps the table and the misses in the same order from
  // run to run.
  std::sort(sources.begin(), sources.end());
  std::vector<Row> rows;
  for (const fs::path& source : sources) {
    const auto json = tools::ReadJsonFile(source, error);
    const auto score = json ? ParseScore(*json, error) : std::nullopt;
    if (!score) {
      Miss(source.filename().string(), error);
      continue;
    }
    Row row{score->name, {}, false, {}, {}, "-"};
    // Starts from the built-in layout, a resource folder with ".json" charts. Both values are
    // replaced below when the song comes from a bundle.
    fs::path folder = resources / score->output;
    std::string chartExtension = ".json";
    // A song the catalogue doesn't list gets an empty placement, and the empty scene makes it
    // count as built in. The `count` test comes first so that `[]` does not insert an entry for
    // it.
    const CatalogueSong song = songs.count(score->name) ? songs[score->name] : CatalogueSong{};
    if (!song.scene.empty() && song.scene != "scene1") {
      const std::string bundle = song.scene + "_" + score->name + "_music";
      folder = unpacked / bundle;
      // Clears what an earlier run unpacked, so that a stale chart or track cannot stand in for
      // one the bundle no longer holds.
      fs::remove_all(folder);
      if (error = tools::UnpackBundle(content / "VantuS/Vantu2/V1.0.8" / bundle, folder); !error.empty()) {
        Miss(row.name, error);
        continue;
      }
      // Charts in a bundle have no extension. The empty string also tells the chart loop below
      // that a ".json" copy is needed.
      chartExtension.clear();
    }
    // A mixed song is one file with no separate vocals, so it is measured with an empty vocals
    // path.
    const auto sound = score->mixed ? MeasureSound(resources / (score->output + ".ogg"), {}, error)
                                    : MeasureSound(folder / "Instrumental.ogg", folder / "Vocals.ogg", error);
    if (!sound) {
      Miss(row.name, error);
      continue;
    }
    row.sound = *sound;
    if (std::fabs(sound->lufs - kTargetLufs) > 1) Miss(row.name, "integrated loudness " + Figure(sound->lufs, 2) + " LUFS");
    if (sound->peakDb >= -1) Miss(row.name, "sample peak " + Figure(sound->peakDb, 2) + " dBFS");
    if (sound->voiceOverBand > 1) Miss(row.name, "vocals " + Figure(sound->voiceOverBand, 2) + " LU over the instrumental");
    if (sound->speakerLoss > 6) Miss(row.name, "loses " + Figure(sound->speakerLoss, 2) + " LU on a phone speaker");
    if (score->mixed && sound->seconds < 30) Miss(row.name, "a loop of only " + Figure(sound->seconds, 1) + " s");
    if (!score->mixed && !score->charts.empty()) {
      const size_t bars = score->bars.size();
      // A song that reads one chart for every difficulty is measured as each difficulty reads it.
      const bool oneChart = score->charts == std::vector<std::string>{"-hard"};
      // Order matters: the last entry is taken as the fullest chart. A song with only "-hard" is
      // read three times from the same file, ending with the hard difficulty.
      std::vector<std::pair<std::string, std::string>> reads;  // chart suffix, difficulty
      for (const std::string& suffix : score->charts) reads.push_back({suffix, DifficultyOf(suffix)});
      if (oneChart) reads = {{"-hard", "easy"}, {"-hard", "normal"}, {"-hard", "hard"}};
      for (size_t c = 0; c < reads.size(); ++c) {
        const auto& [suffix, level] = reads[c];
        fs::path chart = folder / (score->name + suffix + chartExtension);
        // Overwriting is needed because a one-chart song copies the same file again on its second
        // and third reads, and copy_file would otherwise fail on the existing copy.
        if (chartExtension.empty()) {
          // `vantu chart` names the chart after its file; give it the name the bundle uses.
          fs::copy_file(chart, chart.string() + ".json", fs::copy_options::overwrite_existing);
          chart += ".json";
        }
        const fs::path events = fs::exists(folder / "events") ? folder / "events" : fs::path();
        std::vector<double> eventMs;
        const auto notes = ReadChart(vantu, chart, song, level, error, events, &eventMs);
        if (!notes) {
          Miss(row.name, error);
          continue;
        }
        const ChartFigures figures = MeasureChart(*notes, bars, score->bpm);
        row.byDifficulty[level] = figures;
        // Sync and event rows are checked once per song, on the last read. If that read fails, the
        // miss is already recorded and the row keeps its dashes for both.
        if (c + 1 == reads.size()) {
          row.fullest = figures;
          row.sync = CheckSync(*score, *notes);
          if (row.sync != "ok") Miss(row.name, "charts and the music disagree: " + row.sync);
          row.events = CheckEvents(*score, eventMs);
          if (row.events.find("off") != std::string::npos) Miss(row.name, "event rows read back " + row.events);
        }
        // Practice songs are still checked for sync and events, but are not held to the chart
        // figures.
        if (!score->practice)
          for (const std::string& miss : ChartMisses(figures, level, score->bpm, score->duet, oneChart)) Miss(row.name, miss);
      }
      row.charted = !score->practice;
    }
    rows.push_back(row);
  }
  // minmax_element on an empty list returns end iterators, which must not be dereferenced.
  if (!rows.empty()) {
    const auto [low, high] = std::minmax_element(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.sound.lufs < b.sound.lufs; });
    // Needed besides the check against the target: one song 0.9 LU above it and another 0.9 LU
    // below both pass there, yet lie 1.8 LU apart.
    if (high->sound.lufs - low->sound.lufs > 1) Miss(high->name, "more than 1 LU louder than " + low->name);
  }
  PrintTable(rows);
  for (const std::string& miss : misses) std::printf("MISS %s\n", miss.c_str());
  return misses.empty() ? 0 : 1;
}
