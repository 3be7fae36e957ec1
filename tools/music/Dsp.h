#pragma once
// Small signal building blocks shared by the song and effect synthesizers (48 kHz, doubles).
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tools::music {

inline constexpr int kSampleRate = 48000;

/// Frequency in Hz of a MIDI pitch (69 = 440 Hz); fractional pitches bend.
inline double MidiHz(double pitch) { return 440.0 * std::pow(2.0, (pitch - 69.0) / 12.0); }

/// White noise from a fixed seed, so every build renders the same bytes.
struct Noise {
  std::uint32_t state = 0x9e3779b9u;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state >> 8) * (2.0 / 16777216.0) - 1.0;
  }
};

/// State-variable filter (trapezoidal form): low, band and high outputs from one input.
class Svf {
 public:
  struct Out { double low, band, high; };
  /// Sets the cutoff in Hz (clamped below Nyquist) and the resonance q (0.5 soft … 5 ringing).
  void Set(double cutoffHz, double q) {
    const double fc = std::fmin(cutoffHz, kSampleRate * 0.45);
    g_ = std::tan(std::numbers::pi * fc / kSampleRate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
  }
  Out Process(double in) {
    const double v3 = in - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {v2, v1, in - k_ * v1 - v2};
  }

 private:
  double g_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

/// A phase accumulator with band-limited saw and pulse shapes (polyBLEP corrected).
class Oscillator {
 public:
  double Sine(double hz) { return Step(hz, std::sin(2 * std::numbers::pi * phase_)); }
  double Triangle(double hz) { return Step(hz, 1.0 - 4.0 * std::fabs(phase_ - 0.5)); }
  double Saw(double hz) {
    const double dt = hz / kSampleRate;
    return Step(hz, 2.0 * phase_ - 1.0 - Blep(phase_, dt));
  }
  /// A pulse whose high part lasts `width` of the period (0.5 is a square).
  double Pulse(double hz, double width) {
    const double dt = hz / kSampleRate;
    double value = phase_ < width ? 1.0 : -1.0;
    value += Blep(phase_, dt);
    value -= Blep(std::fmod(phase_ + 1.0 - width, 1.0), dt);
    return Step(hz, value);
  }

 private:
  static double Blep(double t, double dt) {
    if (t < dt) {
      t /= dt;
      return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
      t = (t - 1.0) / dt;
      return t * t + t + t + 1.0;
    }
    return 0.0;
  }
  double Step(double hz, double value) {
    phase_ += hz / kSampleRate;
    phase_ -= std::floor(phase_);
    return value;
  }
  double phase_ = 0;
};

/// Attack-decay-sustain-release level at `t` seconds of a tone whose release starts at `releaseAt`.
inline double Adsr(double t, double attack, double decay, double sustain, double releaseAt, double release) {
  const auto held = [&](double x) {
    if (x < attack) return x / attack;
    if (x < attack + decay) return 1.0 - (1.0 - sustain) * (x - attack) / decay;
    return sustain;
  };
  if (t < releaseAt) return held(t);
  return held(releaseAt) * std::fmax(0.0, 1.0 - (t - releaseAt) / release);
}

}  // namespace tools::music
