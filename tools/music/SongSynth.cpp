#include "tools/music/SongSynth.h"

#include "tools/music/Dsp.h"

#include <algorithm>
#include <cmath>

namespace tools::music {
namespace {

constexpr double kTailSeconds = 2.0;
constexpr double kBreathMs = 35;  // the melody is silent this long before every note

size_t ToFrame(double ms) { return static_cast<size_t>(std::llround(ms * kSampleRate / 1000.0)); }

struct Stereo {
  std::vector<double> left, right;
  explicit Stereo(size_t frames) : left(frames, 0.0), right(frames, 0.0) {}
  /// Adds `value` at `frame`, panned from −1 (left) to 1 (right).
  void Add(size_t frame, double value, double pan) {
    if (frame >= left.size()) return;
    left[frame] += value * (1.0 - pan) * 0.5 * 1.414;
    right[frame] += value * (1.0 + pan) * 0.5 * 1.414;
  }
};

void Kick(Stereo& out, size_t at, Noise& noise) {
  Oscillator body;
  const size_t length = ToFrame(400);
  for (size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double hz = 46.0 + 115.0 * std::exp(-t / 0.03);
    const double amp = std::fmin(1.0, t / 0.001) * std::exp(-t / 0.16);
    out.Add(at + i, 0.85 * amp * body.Sine(hz) + 0.25 * noise.Next() * std::exp(-t / 0.002), 0.0);
  }
}

void Snare(Stereo& out, size_t at, Noise& noise) {
  Svf band;
  band.Set(1900, 0.9);
  Oscillator tone;
  const size_t length = ToFrame(260);
  for (size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double rattle = band.Process(noise.Next()).band * std::exp(-t / 0.085);
    const double body = tone.Sine(180.0 + 40.0 * std::exp(-t / 0.01)) * std::exp(-t / 0.045);
    out.Add(at + i, std::fmin(1.0, t / 0.0008) * (0.75 * rattle + 0.35 * body), -0.05);
  }
}

void Hat(Stereo& out, size_t at, bool open, Noise& noise) {
  Svf high;
  high.Set(7500, 0.8);
  const double decay = open ? 0.11 : 0.022;
  const size_t length = ToFrame(open ? 400 : 120);
  for (size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    out.Add(at + i, 0.15 * high.Process(noise.Next()).high * std::exp(-t / decay), 0.3);
  }
}

void BassNote(Stereo& out, size_t at, double pitch, double seconds) {
  Oscillator saw, pulse;
  Svf low;
  const double hz = MidiHz(pitch);
  const size_t length = ToFrame((seconds + 0.03) * 1000);
  for (size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    low.Set(220.0 + 1500.0 * std::exp(-t / 0.07), 1.3);
    const double raw = 0.6 * saw.Saw(hz) + 0.4 * pulse.Pulse(hz, 0.5);
    out.Add(at + i, 0.42 * Adsr(t, 0.004, 0.15, 0.7, seconds, 0.03) * low.Process(raw).low, 0.0);
  }
}

void PadChord(Stereo& out, size_t at, const std::vector<double>& pitches, double seconds) {
  constexpr double kRelease = 0.35;
  const size_t length = ToFrame((seconds + kRelease) * 1000);
  for (const double pitch : pitches) {
    for (const double detune : {-0.09, 0.09}) {
      Oscillator saw;
      Svf low;
      low.Set(1300, 0.7);
      const double hz = MidiHz(pitch + detune);
      const double pan = detune < 0 ? -0.6 : 0.6;
      for (size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        out.Add(at + i, 0.055 * Adsr(t, 0.16, 0.4, 0.8, seconds, kRelease) * low.Process(saw.Saw(hz)).low, pan);
      }
    }
  }
}

/// The triad on `root`, voiced within an octave above the key.
std::vector<double> Triad(const Score& score, int root) {
  std::vector<double> pitches;
  for (const int step : {0, 2, 4}) {
    double pitch = score.Pitch(root + step, 0);
    while (pitch >= score.key + 12) pitch -= 12;
    while (pitch < score.key) pitch += 12;
    pitches.push_back(pitch);
  }
  return pitches;
}

Stereo RenderBand(const Score& score, size_t frames) {
  Stereo out(frames);
  Noise noise;
  const double stepMs = score.BeatMs() / 4;
  for (size_t bar = 0; bar < score.bars.size(); ++bar) {
    const Band band = score.bars[bar].band;
    if (band == Band::None) continue;
    const double barMs = static_cast<double>(bar) * 16 * stepMs;
    const int root = score.chords[bar % score.chords.size()];
    PadChord(out, ToFrame(barMs), Triad(score, root), 16 * stepMs / 1000.0);
    for (size_t step = 0; step < 16; ++step) {
      const size_t at = ToFrame(barMs + static_cast<double>(step) * stepMs);
      if (score.hat[step] != '.') Hat(out, at, score.hat[step] == 'o', noise);
      if (band != Band::Full) continue;
      if (score.kick[step] != '.') Kick(out, at, noise);
      if (score.snare[step] != '.') Snare(out, at, noise);
      if (score.bass[step] != '.') {
        size_t gap = 1;
        while (step + gap < 16 && gap < 4 && score.bass[step + gap] == '.') ++gap;
        const double pitch = score.Pitch(root, -2) + (score.bass[step] == 'o' ? 12 : 0);
        BassNote(out, at, pitch, static_cast<double>(gap) * stepMs * 0.85 / 1000.0);
      }
    }
  }
  return out;
}

void SingNote(std::vector<double>& out, const Score& score, const ScoreNote& note, double endMs) {
  const double startMs = score.BeatToMs(note.beat);
  const size_t start = ToFrame(startMs);
  const double seconds = (endMs - startMs) / 1000.0;
  constexpr double kRelease = 0.02;
  const double sustainEnd = std::fmax(0.0, seconds - kRelease);
  const bool player = note.side == Side::Player;
  const double basePitch = score.Pitch(note.degree, 1);
  Oscillator a, b;
  Svf tone, formant;
  formant.Set(player ? 1500 : 1000, 2.5);
  const size_t length = ToFrame(seconds * 1000);
  for (size_t i = 0; i < length && start + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double vibratoDepth = std::fmin(1.0, std::fmax(0.0, (t - 0.18) / 0.25)) * 0.22;
    const double pitch = basePitch + vibratoDepth * std::sin(2 * std::numbers::pi * 5.5 * t);
    const double hz = MidiHz(pitch);
    const double raw = player ? 0.55 * a.Saw(hz) + 0.45 * b.Saw(hz * 1.006)
                              : 0.7 * a.Pulse(hz, 0.35) + 0.3 * b.Saw(hz * 0.5);
    tone.Set((player ? 1600.0 : 1100.0) + 3200.0 * std::exp(-t / 0.12), 1.1);
    const double filtered = tone.Process(raw).low;
    const double voiced = filtered + 0.6 * formant.Process(filtered).band;
    out[start + i] += 0.45 * Adsr(t, 0.002, 0.09, 0.72, sustainEnd, kRelease) * voiced;
  }
}

std::vector<double> RenderMelody(const Score& score, size_t frames) {
  std::vector<double> out(frames, 0.0);
  const double tapMs = std::fmin(score.BeatMs() * 0.55, 240.0);
  for (size_t i = 0; i < score.notes.size(); ++i) {
    const ScoreNote& note = score.notes[i];
    const double startMs = score.BeatToMs(note.beat);
    double endMs = startMs + (note.holdBeats > 0 ? score.BeatToMs(note.holdBeats) : tapMs);
    if (i + 1 < score.notes.size()) endMs = std::fmin(endMs, score.BeatToMs(score.notes[i + 1].beat) - kBreathMs);
    SingNote(out, score, note, endMs);
  }
  return out;
}

/// Scales so the loudest sample of all channels reaches `peak`.
void Normalize(std::vector<float>& samples, float peak) {
  float loudest = 0;
  for (const float s : samples) loudest = std::fmax(loudest, std::fabs(s));
  if (loudest <= 0) return;
  const float gain = peak / loudest;
  for (float& s : samples) s *= gain;
}

std::vector<float> Interleave(const Stereo& band) {
  std::vector<float> out(band.left.size() * 2);
  for (size_t i = 0; i < band.left.size(); ++i) {
    out[2 * i] = static_cast<float>(band.left[i]);
    out[2 * i + 1] = static_cast<float>(band.right[i]);
  }
  return out;
}

}  // namespace

size_t SongFrames(const Score& score) {
  return ToFrame(score.BeatToMs(static_cast<double>(score.bars.size()) * 4) + kTailSeconds * 1000);
}

std::vector<float> RenderInstrumental(const Score& score) {
  std::vector<float> out = Interleave(RenderBand(score, SongFrames(score)));
  Normalize(out, 0.89f);
  return out;
}

std::vector<float> RenderVocals(const Score& score) {
  const std::vector<double> melody = RenderMelody(score, SongFrames(score));
  std::vector<float> out(melody.begin(), melody.end());
  Normalize(out, 0.8f);
  return out;
}

std::vector<float> RenderLoop(const Score& score) {
  const size_t frames = SongFrames(score);
  Stereo band = RenderBand(score, frames);
  const std::vector<double> melody = RenderMelody(score, frames);
  const size_t loopFrames = ToFrame(score.BeatToMs(static_cast<double>(score.bars.size()) * 4));
  Stereo loop(loopFrames);
  for (size_t i = 0; i < frames; ++i) {
    loop.left[i % loopFrames] += band.left[i] + 0.5 * melody[i];
    loop.right[i % loopFrames] += band.right[i] + 0.5 * melody[i];
  }
  std::vector<float> out = Interleave(loop);
  Normalize(out, 0.8f);
  return out;
}

}  // namespace tools::music
