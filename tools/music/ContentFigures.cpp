/*
 * Measures finished audio and charts and turns chart measurements into readable complaints. Sound
 * goes from OGG decoding into Measure, with a second pass through sox for the speaker figure;
 * charts go through an external reader's JSON into a time-sorted note list, then into figures,
 * then into misses. Both sox and the chart reader run as shell commands through one helper, so
 * paths and names must be quoted first. Nothing is kept between calls, and failures come back as
 * an empty optional, with an error text where the caller passes one.
 */
#include "tools/music/ContentFigures.h"

#include "tools/music/MixBus.h"

#include <nlohmann/json.hpp>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace tools::music {
namespace {

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

/// Everything a shell command writes to its standard output; nothing when it fails.
std::optional<std::string> Run(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // The exit status is known only after the pipe is drained, and a failing command discards what
  // was read, so partial output never passes for a result.
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

/// The instrumental as a phone speaker plays it: sox's two-pole high-pass at 350 Hz.
std::optional<std::vector<float>> SpeakerVersion(const std::filesystem::path& path) {
  // The rate is forced to 48000 because Measure takes its input to be at kSampleRate, and two
  // channels match the count passed to it.
  const auto raw = Run("sox -V1 " + Quoted(path.string()) + " -t f32 -c 2 -r 48000 - highpass 350");
  if (!raw) return std::nullopt;
  std::vector<float> samples(raw->size() / sizeof(float));
  // Copied as bytes because the string's buffer need not be aligned for float; the division above
  // drops trailing bytes that do not fill a sample.
  std::copy_n(raw->data(), samples.size() * sizeof(float), reinterpret_cast<char*>(samples.data()));
  return samples;
}

/// Consecutive bars of one side, with the notes in them.
struct SideRun {
  bool player = false;
  size_t firstBar = 0;
  std::vector<const ReadNote*> notes;
};

}  // namespace

std::optional<Decoded> DecodeOggFile(const std::filesystem::path& path) {
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return std::nullopt;
  const vorbis_info* info = ov_info(&file, -1);
  Decoded out{static_cast<int>(info->rate), info->channels, {}};
  int section = 0;
  float** pcm = nullptr;
  long frames = 0;
  // Vorbis hands out one array per channel, so the loops interleave them frame by frame. The count
  // is zero at the end and negative on an error, which is why it is tested again after the loop.
  while ((frames = ov_read_float(&file, &pcm, 4096, &section)) > 0)
    for (long i = 0; i < frames; ++i)
      for (int c = 0; c < out.channels; ++c) out.samples.push_back(pcm[c][i]);
  // Cleared before the error check so the file is closed on both paths.
  ov_clear(&file);
  if (frames < 0) return std::nullopt;
  return out;
}

std::optional<SoundFigures> MeasureSound(const std::filesystem::path& instrumental, const std::filesystem::path& vocals,
                                         std::string& error) {
  const auto band = DecodeOggFile(instrumental);
  if (!band || band->channels != 2) {
    error = "cannot decode " + instrumental.string() + " as stereo";
    return std::nullopt;
  }
  SoundFigures figures;
  // Two samples make one frame, so 96000 samples at 48000 Hz are one second.
  figures.seconds = static_cast<double>(band->samples.size() / 2) / band->rate;
  const Loudness bandLoudness = Measure(band->samples, 2);
  if (vocals.empty()) {
    figures.lufs = bandLoudness.lufs;
    figures.peakDb = bandLoudness.peakDb;
  } else {
    const auto voice = DecodeOggFile(vocals);
    if (!voice || voice->channels != 1) {
      error = "cannot decode " + vocals.string() + " as mono";
      return std::nullopt;
    }
    const Loudness sum = Measure(SumTracks(band->samples, voice->samples), 2);
    figures.lufs = sum.lufs;
    figures.peakDb = sum.peakDb;
    // Laying the mono voice over silence puts it on both sides, as in the real sum, so its
    // loudness compares with the stereo band on equal terms. A positive result means the voice is
    // louder.
    const std::vector<float> silence(band->samples.size(), 0.0f);
    figures.voiceOverBand = Measure(SumTracks(silence, voice->samples), 2).lufs - bandLoudness.lufs;
  }
  const auto speaker = SpeakerVersion(instrumental);
  if (!speaker) {
    error = "sox could not high-pass " + instrumental.string();
    return std::nullopt;
  }
  // A band at -14 LUFS that measures -20 after the high-pass has a loss of 6.
  figures.speakerLoss = bandLoudness.lufs - Measure(*speaker, 2).lufs;
  return figures;
}

std::optional<std::vector<ReadNote>> ReadChart(const std::filesystem::path& vantu, const std::filesystem::path& chart,
                                               const CatalogueSong& song, const std::string& difficulty, std::string& error,
                                               const std::filesystem::path& events, std::vector<double>* eventMs) {
  const std::string eventsFlag = events.empty() ? "" : " --events " + Quoted(events.string());
  const auto printed = Run(Quoted(vantu.string()) + " chart " + Quoted(chart.string()) + " --song-id " + Quoted(song.id) +
                           " --scene " + Quoted(song.scene) + " --tag " + Quoted(song.tag) + " --difficulty " + Quoted(difficulty) +
                           eventsFlag);
  if (!printed) {
    error = "vantu chart failed on " + chart.string();
    return std::nullopt;
  }
  try {
    std::vector<ReadNote> notes;
    const nlohmann::json read = nlohmann::json::parse(*printed);
    for (const auto& note : read.at("notes"))
      notes.push_back({note.at("Note_Reach").get<double>(), note.at("Note_Continued").get<double>(),
                       note.at("Note_Type").get<int>(), note.at("Note_Who").get<bool>()});
    // A stable sort keeps the printed order of notes that share a time, such as one from each
    // side.
    std::stable_sort(notes.begin(), notes.end(), [](const ReadNote& a, const ReadNote& b) { return a.ms < b.ms; });
    // Rows are appended without clearing the vector, and the "events" member is required only when
    // the caller asks for them.
    if (eventMs)
      for (const auto& row : read.at("events")) eventMs->push_back(row.at("startTime").get<double>());
    return notes;
  } catch (const nlohmann::json::exception& e) {
    error = chart.string() + ": " + e.what();
    return std::nullopt;
  }
}

// Expects notes sorted by time, since both the gaps and the phrases come from neighbouring notes.
// Bars are taken as four beats long.
ChartFigures MeasureChart(const std::vector<ReadNote>& notes, size_t bars, double bpm) {
  ChartFigures figures;
  const double beatMs = 60000.0 / bpm, barMs = 4 * beatMs;
  // The small addition keeps a note on a bar line from rounding into the bar before: at 120 BPM a
  // bar is 2000 ms, so 4000 ms must give bar 2.
  const auto barOf = [&](const ReadNote& note) { return static_cast<size_t>(std::floor(note.ms / barMs + 1e-9)); };
  std::set<size_t> playerBars;
  size_t playerNotes = 0;
  const ReadNote* last = nullptr;
  for (const ReadNote& note : notes) {
    if (note.holdMs > 0) {
      ++figures.holds;
      const double beats = note.holdMs / beatMs;
      // The first hold seeds the minimum; the default of 0 would otherwise win every comparison.
      figures.shortestHoldBeats = figures.holds == 1 ? beats : std::min(figures.shortestHoldBeats, beats);
    }
    if (!note.player) continue;
    ++playerNotes;
    playerBars.insert(barOf(note));
    // Measured from the end of the previous hold: a note at 1000 ms held for 500, then one at
    // 4000, leaves 2.5 s. Time before the first and after the last player note does not count.
    if (last) figures.longestGapS = std::max(figures.longestGapS, (note.ms - last->ms - last->holdMs) / 1000.0);
    last = &note;
  }
  if (bars > 0) figures.playerShare = static_cast<double>(playerBars.size()) / static_cast<double>(bars);
  // Only bars with a player note count: 24 notes in 6 bars of 2 s give 2 per second.
  if (!playerBars.empty()) figures.notesPerSecond = static_cast<double>(playerNotes) / (static_cast<double>(playerBars.size()) * barMs / 1000.0);

  // Phrases: runs of notes of one side, placed by the bar they start in. A player
  // phrase answers the opponent phrase before it when at least a third of its notes find no
  // note of that phrase at the same place in the phrase and lane.
  std::vector<SideRun> runs;
  for (const ReadNote& note : notes) {
    const size_t bar = barOf(note);
    if (runs.empty() || runs.back().player != note.player) runs.push_back({note.player, bar, {}});
    runs.back().notes.push_back(&note);
  }
  int phrases = 0, answers = 0;
  // Starts at the second run because a player phrase that opens the chart has no call to answer.
  for (size_t r = 1; r < runs.size(); ++r) {
    if (!runs[r].player || runs[r - 1].player) continue;
    ++phrases;
    std::set<std::pair<long, int>> called;
    // Times are taken from the phrase's first bar line, not its first note, so a copy that enters
    // later in the bar counts as different. Rounding to whole ms absorbs floating-point error.
    for (const ReadNote* note : runs[r - 1].notes)
      called.insert({std::lround(note->ms - static_cast<double>(runs[r - 1].firstBar) * barMs), note->lane});
    size_t differ = 0;
    for (const ReadNote* note : runs[r].notes)
      if (!called.count({std::lround(note->ms - static_cast<double>(runs[r].firstBar) * barMs), note->lane})) ++differ;
    // One third without division: of 7 notes, 3 must differ, since 9 reaches 7 but 6 does not.
    if (3 * differ >= runs[r].notes.size()) ++answers;
  }
  figures.answering = phrases > 0 ? static_cast<double>(answers) / phrases : 0;
  return figures;
}

std::vector<std::string> ChartMisses(const ChartFigures& f, const std::string& level, double bpm, bool duet, bool oneChart) {
  std::vector<std::string> misses;
  const auto figure = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return std::string(text);
  };
  if (f.playerShare < 0.40) misses.push_back(level + ": player bars are " + figure(100 * f.playerShare) + "% of the song, under 40%");
  if (f.longestGapS > 8) misses.push_back(level + ": " + figure(f.longestGapS) + " s without a player note");
  if (!duet && f.answering < 0.5) misses.push_back(level + ": fewer than half the player phrases answer the opponent");
  // Checked before the length, because the shortest hold is 0 when there are none.
  if (f.holds == 0) misses.push_back(level + ": no holds");
  else if (f.shortestHoldBeats < 1 - 1e-6) misses.push_back(level + ": a hold of " + figure(f.shortestHoldBeats) + " beats, under one");
  const double nps = f.notesPerSecond;
  // Any level other than "easy" or "normal" is held to the hard range, which depends on tempo: 3.2
  // notes per second passes at 130 BPM but misses at 150. Easy has no lower bound.
  const bool inRange = level == "easy"     ? nps <= (oneChart ? 2.0 : 1.5)
                       : level == "normal" ? nps >= 2.0 && nps <= 3.0
                       : bpm >= 140        ? nps >= 3.5 && nps <= 5.0
                                           : nps >= 2.5 && nps <= 4.0;
  if (!inRange) misses.push_back(level + ": " + figure(nps) + " player notes per second");
  return misses;
}

std::vector<ReadNote> ThinLikeReader(const std::vector<ReadNote>& notes, double gapMs) {
  std::vector<ReadNote> kept;
  // Sides are thinned apart, so a note never removes one of the other side.
  for (const bool player : {false, true}) {
    std::vector<ReadNote> side;
    for (const ReadNote& note : notes)
      if (note.player == player) side.push_back(note);
    std::vector<bool> present(side.size(), true);
    // Only direct neighbours are compared, and a dropped note drops nothing: with a gap of 250,
    // notes at 0, 100 and 200 ms lose only the one at 100.
    for (size_t k = 0; k + 1 < side.size(); ++k)
      if (present[k] && (side[k + 1].ms - side[k].ms < gapMs || side[k + 1].ms < side[k].ms + side[k].holdMs)) present[k + 1] = false;
    for (size_t k = 0; k < side.size(); ++k)
      if (present[k]) kept.push_back(side[k]);
  }
  // Joins the two sides back into time order; at equal times the opponent's note comes first
  // because that side was appended first.
  std::stable_sort(kept.begin(), kept.end(), [](const ReadNote& a, const ReadNote& b) { return a.ms < b.ms; });
  return kept;
}

double ThinningGapOf(const std::string& level) {
  if (level == "easy") return 350;
  if (level == "hard") return 150;
  return 250;
}

std::string DifficultyOf(const std::string& suffix) {
  if (suffix == "-easy") return "easy";
  if (suffix == "-hard") return "hard";
  return "normal";
}

std::vector<double> DetectOnsets(const std::vector<float>& mono, int rate) {
  const size_t frame = static_cast<size_t>(rate / 1000);
  float peak = 0;
  for (const float s : mono) peak = std::max(peak, std::fabs(s));
  // Two thresholds give hysteresis: a level between them neither starts a note nor counts as
  // quiet.
  const float on = 0.12f * peak, off = 0.03f * peak;
  std::vector<double> onsets;
  // Starting armed lets a note at the very beginning of the track count.
  int quietFrames = 10;
  bool armed = true;
  for (size_t start = 0; start + frame <= mono.size(); start += frame) {
    float level = 0;
    size_t firstLoud = start;
    for (size_t i = start; i < start + frame; ++i) {
      const float a = std::fabs(mono[i]);
      // Tests the level before this sample updates it, so only the first crossing in the frame is
      // taken and the onset is finer than a millisecond.
      if (a >= on && level < on) firstLoud = i;
      level = std::max(level, a);
    }
    if (level < off) {
      if (++quietFrames >= 10) armed = true;
      continue;
    }
    // Any frame at or above the lower threshold restarts the count, so the 10 quiet frames must be
    // consecutive.
    quietFrames = 0;
    if (level >= on && armed) {
      onsets.push_back(static_cast<double>(firstLoud) * 1000.0 / rate);
      armed = false;
    }
  }
  return onsets;
}

}  // namespace tools::music
