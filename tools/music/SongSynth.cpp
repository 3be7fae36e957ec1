#include "tools/music/SongSynth.h"

#include "tools/music/Dsp.h"
#include "tools/music/MixBus.h"
#include "tools/music/SampledSynth.h"

#include <algorithm>
#include <cmath>

namespace tools::music {
namespace {

constexpr double kTailSeconds = 2.0;
constexpr double kBreathMs = 35;  // the melody is silent this long before every note

enum Channel { kBass = 0, kKeys = 1, kArp = 2, kPad = 3, kDrums = 9, kOpponent = 0, kPlayer = 1 };
enum Drum { kKick = 36, kSnare = 38, kClap = 39, kClosedHat = 42, kOpenHat = 46, kCrash = 49,
            kLowTom = 45, kMidTom = 47, kHighTom = 50 };

size_t ToFrame(double ms) { return static_cast<size_t>(std::llround(ms * kSampleRate / 1000.0)); }

class Events {
 public:
  void Program(int channel, int program, int bank = 0) { events_.push_back({0, MidiEvent::Kind::Program, channel, program, bank}); }
  void Control(int channel, int controller, int value) { events_.push_back({0, MidiEvent::Kind::Control, channel, controller, value}); }
  void Note(double startMs, double lengthMs, int channel, int key, int velocity) {
    events_.push_back({ToFrame(startMs), MidiEvent::Kind::NoteOn, channel, key, std::clamp(velocity, 1, 127)});
    events_.push_back({ToFrame(startMs + lengthMs), MidiEvent::Kind::NoteOff, channel, key, 0});
  }
  std::vector<MidiEvent>& all() { return events_; }

 private:
  std::vector<MidiEvent> events_;
};

/// Steps a note struck at `step` lasts: itself and the '-' steps after it.
int StepsHeld(const std::string& pattern, size_t step) {
  int steps = 1;
  while (step + steps < pattern.size() && pattern[step + steps] == '-') ++steps;
  return steps;
}

/// The triad on `root`, voiced within the octave from `low` up.
std::vector<int> Triad(const Score& score, int root, int low) {
  std::vector<int> pitches;
  for (const int step : {0, 2, 4}) {
    int pitch = static_cast<int>(score.Pitch(root + step, 0));
    while (pitch >= low + 12) pitch -= 12;
    while (pitch < low) pitch += 12;
    pitches.push_back(pitch);
  }
  std::sort(pitches.begin(), pitches.end());
  return pitches;
}

void DrumBar(Events& out, const std::string& kick, const std::string& snare, const std::string& hat, const Bar& bar,
             double barMs, double stepMs, bool full) {
  for (size_t step = 0; step < 16; ++step) {
    const double at = barMs + static_cast<double>(step) * stepMs;
    const bool onBeat = step % 4 == 0;
    const bool filling = full && bar.fill && step >= 12;
    if (hat[step] != '.' && !filling) {
      const int velocity = (onBeat ? 78 : step % 2 == 0 ? 64 : 50) - (full ? 0 : 12);
      out.Note(at, stepMs, kDrums, hat[step] == 'o' ? kOpenHat : kClosedHat, velocity);
    }
    if (!full) continue;
    if (step == 0 && bar.crash) out.Note(at, stepMs, kDrums, kCrash, 100);
    if (kick[step] != '.') out.Note(at, stepMs, kDrums, kKick, onBeat ? 118 : 100);
    if (filling) {
      // A fill over the last beat: snare and toms falling, growing louder.
      static constexpr int kFill[] = {kHighTom, kMidTom, kSnare, kLowTom};
      out.Note(at, stepMs, kDrums, kFill[step - 12], 86 + 10 * static_cast<int>(step - 12));
      continue;
    }
    if (snare[step] == 'x') out.Note(at, stepMs, kDrums, kSnare, 108);
    else if (snare[step] == 'o') out.Note(at, stepMs, kDrums, kClap, 96);
  }
}

/// The band's notes for the whole song.
Events BandEvents(const Score& score) {
  Events out;
  const Instruments& ins = score.instruments;
  out.Program(kDrums, ins.kit, 128);
  out.Program(kBass, ins.bass);
  out.Program(kKeys, ins.keys);
  out.Program(kArp, ins.arp);
  out.Program(kPad, ins.pad);
  // Level, pan, reverb and chorus sends per part: the bass dry and centred, the keys and
  // arpeggio either side, the pad wide and wet.
  const int mix[][5] = {{kDrums, 100, 64, 28, 0}, {kBass, 104, 64, 0, 0}, {kKeys, 92, 46, 45, 30},
                        {kArp, 84, 86, 60, 20},    {kPad, 70, 64, 80, 60}};
  for (const auto& [channel, volume, pan, reverb, chorus] : mix) {
    out.Control(channel, 7, volume);
    out.Control(channel, 10, pan);
    out.Control(channel, 91, reverb);
    out.Control(channel, 93, chorus);
  }
  const double stepMs = score.BeatMs() / 4;
  for (size_t b = 0; b < score.bars.size(); ++b) {
    const Bar& bar = score.bars[b];
    if (bar.band == Band::None) continue;
    const Style& style = score.styles[static_cast<size_t>(bar.style)];
    const double barMs = static_cast<double>(b) * 16 * stepMs;
    const bool full = bar.band == Band::Full;
    const std::vector<int> keys = Triad(score, bar.chord, score.key - 3);
    const int bassRoot = static_cast<int>(score.Pitch(bar.chord, -1));
    const int bassLow = bassRoot >= score.key - 5 ? bassRoot - 12 : bassRoot;
    if (style.ending) {
      const double ring = 16 * stepMs + kTailSeconds * 900;
      out.Note(barMs, stepMs, kDrums, kKick, 118);
      out.Note(barMs, stepMs, kDrums, kCrash, 110);
      out.Note(barMs, ring, kBass, bassLow, 100);
      for (const int pitch : keys) out.Note(barMs, ring, kKeys, pitch, 90);
      for (const int pitch : keys) out.Note(barMs, ring, kPad, pitch, 70);
      out.Note(barMs, ring, kArp, keys.back() + 12, 80);
      continue;
    }
    if (style.pad)
      for (const int pitch : keys) out.Note(barMs, 16 * stepMs, kPad, pitch, full ? 64 : 72);
    DrumBar(out, style.kick, style.snare, style.hat, bar, barMs, stepMs, full);
    // The arpeggio walks the chord over two octaves above the keys.
    std::vector<int> arp;
    for (const int octave : {12, 24})
      for (const int pitch : keys) arp.push_back(pitch + octave);
    size_t next = 0;
    for (size_t step = 0; step < 16; ++step) {
      const double at = barMs + static_cast<double>(step) * stepMs;
      if (style.arp[step] == 'x' || style.arp[step] == 'o') {
        const int pitch = arp[next++ % arp.size()];
        out.Note(at, StepsHeld(style.arp, step) * stepMs * 0.9, kArp, pitch, full ? 84 : 70);
      }
      if (!full) continue;
      if (style.keys[step] == 'x' || style.keys[step] == 'o') {
        const int velocity = step % 4 == 0 ? 88 : 76;
        for (const int pitch : keys) out.Note(at, StepsHeld(style.keys, step) * stepMs * 0.92, kKeys, pitch, velocity);
      }
      if (style.bass[step] == 'x' || style.bass[step] == 'o') {
        const int pitch = bassLow + (style.bass[step] == 'o' ? 12 : 0);
        out.Note(at, StepsHeld(style.bass, step) * stepMs * 0.9, kBass, pitch, step % 4 == 0 ? 110 : 96);
      }
    }
  }
  return out;
}

/// The melody of both sides, each note held to its hold's end (a tap for most of a beat) and
/// let go a breath before the next.
Events VoiceEvents(const Score& score) {
  Events out;
  out.Program(kOpponent, score.instruments.opponent);
  out.Program(kPlayer, score.instruments.player);
  for (const int channel : {kOpponent, kPlayer}) {
    out.Control(channel, 7, 110);
    out.Control(channel, 91, 40);
  }
  const double tapMs = score.BeatMs() * 0.8;
  for (size_t i = 0; i < score.notes.size(); ++i) {
    const ScoreNote& note = score.notes[i];
    const double startMs = score.BeatToMs(note.beat);
    double endMs = startMs + (note.holdBeats > 0 ? score.BeatToMs(note.holdBeats) : tapMs);
    if (i + 1 < score.notes.size()) endMs = std::fmin(endMs, score.BeatToMs(score.notes[i + 1].beat) - kBreathMs);
    const int pitch = static_cast<int>(score.Pitch(note.degree, 1));
    out.Note(startMs, endMs - startMs, note.side == Side::Player ? kPlayer : kOpponent, pitch, 104);
  }
  return out;
}

/// A noise riser over each bar that leads into a lifting part: band-passed noise whose centre
/// climbs from 400 Hz to 8 kHz as it swells.
void AddRisers(const Score& score, std::vector<float>& band) {
  Noise noise;
  const double barMs = score.BeatMs() * 4;
  for (size_t b = 0; b + 1 < score.bars.size(); ++b) {
    if (!score.bars[b].fill || !score.styles[static_cast<size_t>(score.bars[b + 1].style)].lift) continue;
    const size_t start = ToFrame(static_cast<double>(b) * barMs), length = ToFrame(barMs);
    Svf left, right;
    for (size_t i = 0; i < length && 2 * (start + i) + 1 < band.size(); ++i) {
      const double t = static_cast<double>(i) / static_cast<double>(length);
      const double hz = 400.0 * std::pow(20.0, t);
      left.Set(hz, 1.4);
      right.Set(hz * 1.05, 1.4);
      const double level = 0.05 * t * t;
      band[2 * (start + i)] += static_cast<float>(level * left.Process(noise.Next()).band);
      band[2 * (start + i) + 1] += static_cast<float>(level * right.Process(noise.Next()).band);
    }
  }
}

/// A falling sweep on the downbeat a lifting part opens with: noise whose band drops from 9 kHz
/// to 300 Hz over two beats, fading as it falls, under the crash.
void AddSweeps(const Score& score, std::vector<float>& band) {
  Noise noise;
  const double barMs = score.BeatMs() * 4;
  for (size_t b = 1; b < score.bars.size(); ++b) {
    if (!score.bars[b].crash || !score.styles[static_cast<size_t>(score.bars[b].style)].lift) continue;
    const size_t start = ToFrame(static_cast<double>(b) * barMs), length = ToFrame(score.BeatMs() * 2);
    Svf left, right;
    for (size_t i = 0; i < length && 2 * (start + i) + 1 < band.size(); ++i) {
      const double t = static_cast<double>(i) / static_cast<double>(length);
      const double hz = 9000.0 * std::pow(300.0 / 9000.0, t);
      left.Set(hz, 1.2);
      right.Set(hz * 0.95, 1.2);
      const double level = 0.035 * (1 - t) * (1 - t);
      band[2 * (start + i)] += static_cast<float>(level * left.Process(noise.Next()).band);
      band[2 * (start + i) + 1] += static_cast<float>(level * right.Process(noise.Next()).band);
    }
  }
}

/// A gentle high-pass (second order) that keeps the sub-bass from eating the mix.
void HighPass(std::vector<float>& samples, int channels, double hz) {
  for (int c = 0; c < channels; ++c) {
    Svf filter;
    filter.Set(hz, 0.707);
    for (size_t i = static_cast<size_t>(c); i < samples.size(); i += static_cast<size_t>(channels))
      samples[i] = static_cast<float>(filter.Process(samples[i]).high);
  }
}

/// A low shelf: takes `db` (negative) off everything under `hz`, so the band's weight sits in
/// the mids a small speaker still plays.
void LowShelf(std::vector<float>& samples, int channels, double hz, double db) {
  const double keep = std::pow(10.0, db / 20.0) - 1.0;
  for (int c = 0; c < channels; ++c) {
    Svf filter;
    filter.Set(hz, 0.707);
    for (size_t i = static_cast<size_t>(c); i < samples.size(); i += static_cast<size_t>(channels))
      samples[i] = static_cast<float>(samples[i] + keep * filter.Process(samples[i]).low);
  }
}

std::vector<float> ToMono(const std::vector<float>& stereo) {
  std::vector<float> mono(stereo.size() / 2);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
  return mono;
}

/// Both tracks before the master: the band bus-compressed, the voice with its echo, sitting
/// just under the band.
std::optional<SongTracks> RenderTracks(const Score& score, size_t frames, std::string& error) {
  auto band = RenderMidi(BandEvents(score).all(), frames, {.reverb = true, .chorus = true}, error);
  if (!band) return std::nullopt;
  auto voice = RenderMidi(VoiceEvents(score).all(), frames, {.reverb = true}, error);
  if (!voice) return std::nullopt;
  AddRisers(score, *band);
  AddSweeps(score, *band);
  HighPass(*band, 2, 40);
  LowShelf(*band, 2, 160, -3);
  Gain(*band, -14 - Measure(*band, 2).lufs);
  CompressBus(*band, -18, 2.0, 15, 200);
  std::vector<float> vocals = ToMono(*voice);
  Echo(vocals, score.BeatMs() * 0.75, 0.3, 0.22);
  HighPass(vocals, 1, 150);
  // The voice as the game plays it (on both sides) sits 1.5 LU under the band.
  const double bandLufs = Measure(*band, 2).lufs;
  const std::vector<float> heard = SumTracks(std::vector<float>(band->size(), 0.0f), vocals);
  Gain(vocals, bandLufs - 1.5 - Measure(heard, 2).lufs);
  return SongTracks{std::move(*band), std::move(vocals)};
}

}  // namespace

size_t SongFrames(const Score& score) {
  return ToFrame(score.BeatToMs(static_cast<double>(score.bars.size()) * 4) + kTailSeconds * 1000);
}

std::optional<SongTracks> RenderSong(const Score& score, std::string& error) {
  auto tracks = RenderTracks(score, SongFrames(score), error);
  if (!tracks) return std::nullopt;
  MasterLinked(tracks->instrumental, tracks->vocals, kTargetLufs, kCeilingDb);
  return tracks;
}

std::optional<std::vector<float>> RenderLoop(const Score& score, std::string& error) {
  const size_t frames = SongFrames(score);
  auto tracks = RenderTracks(score, frames, error);
  if (!tracks) return std::nullopt;
  // Fold the tail onto the start, then master two rounds of the loop and keep the second: its
  // compressor and limiter start from where the loop ends, so the seam is seamless too.
  const size_t loop = ToFrame(score.BeatToMs(static_cast<double>(score.bars.size()) * 4));
  std::vector<float> band(4 * loop, 0.0f), voice(2 * loop, 0.0f);
  for (size_t i = 0; i < frames; ++i) {
    for (const size_t round : {size_t{0}, loop}) {
      const size_t at = i % loop + round;
      band[2 * at] += tracks->instrumental[2 * i];
      band[2 * at + 1] += tracks->instrumental[2 * i + 1];
      voice[at] += tracks->vocals[i];
    }
  }
  MasterLinked(band, voice, kTargetLufs, kCeilingDb);
  std::vector<float> mixed = SumTracks(band, voice);
  mixed.erase(mixed.begin(), mixed.begin() + static_cast<std::ptrdiff_t>(2 * loop));
  return mixed;
}

std::optional<std::vector<float>> RenderDryVocals(const Score& score, std::string& error) {
  Events events = VoiceEvents(score);
  auto voice = RenderMidi(events.all(), SongFrames(score), {.reverb = false, .releaseScale = 1.0 / 32}, error);
  if (!voice) return std::nullopt;
  return ToMono(*voice);
}

}  // namespace tools::music
