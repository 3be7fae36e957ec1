/*
 * Turns a JSON description into mono samples in fixed stages: voices are summed into one buffer,
 * then echo, repeat, a soft ceiling and a closing fade are applied. The order matters, since a
 * repeated beat carries its echo and the ceiling acts on overlapping beats. Bad values return
 * nothing with an error text, and JSON exceptions are turned into the same result at the public
 * entry.
 */
#include "tools/music/EffectSynth.h"

#include "tools/music/Dsp.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tools::music {
namespace {

using Json = nlohmann::ordered_json;

// A frequency in Hz wins over a MIDI pitch when both are given.
double Frequency(const Json& voice, const char* hzKey, const char* pitchKey, double fallback) {
  if (voice.contains(hzKey)) return voice.at(hzKey).get<double>();
  if (voice.contains(pitchKey)) return MidiHz(voice.at(pitchKey).get<double>());
  return fallback;
}

bool AddVoice(std::vector<double>& out, const Json& voice, Noise& noise, std::string& error) {
  const std::string wave = voice.at("wave").get<std::string>();
  const double from = Frequency(voice, "hz", "pitch", 440.0);
  // Without a target the glide ends where it starts, so the pitch stays constant.
  const double to = Frequency(voice, "toHz", "toPitch", from);
  const double at = voice.value("at", 0.0);
  const double len = voice.at("len").get<double>();
  // The floors on attack and release keep the envelope from dividing by zero.
  const double attack = std::fmax(0.0005, voice.value("attack", 0.003));
  const double release = std::fmax(0.001, voice.value("release", 0.05));
  const double gain = voice.value("gain", 0.3);
  if (len <= 0 || at < 0 || from <= 0 || to <= 0) {
    error = "a voice needs a positive length, start and pitch";
    return false;
  }
  const bool filtered = voice.contains("lowpass");
  Svf low;
  if (filtered) low.Set(voice.at("lowpass").get<double>(), 0.8);
  Oscillator osc;
  const size_t start = static_cast<size_t>(std::llround(at * kSampleRate));
  const size_t length = static_cast<size_t>(std::llround((len + release) * kSampleRate));
  // The buffer only grows, so voices can overlap and come in any order of start time.
  if (out.size() < start + length) out.resize(start + length, 0.0);
  for (size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // The glide moves by equal ratios, so it sounds even: 440 to 880 Hz passes about 622 halfway.
    // The target is held through the release.
    const double hz = from * std::pow(to / from, std::fmin(1.0, t / len));
    double value;
    if (wave == "sine") value = osc.Sine(hz);
    else if (wave == "triangle") value = osc.Triangle(hz);
    else if (wave == "square") value = osc.Pulse(hz, 0.5);
    else if (wave == "saw") value = osc.Saw(hz);
    else if (wave == "noise") value = noise.Next();
    else {
      error = "unknown wave \"" + wave + "\"";
      return false;
    }
    if (filtered) value = low.Process(value).low;
    // Decay takes half the voice's length down to 0.6, and the release starts at its end.
    out[start + i] += gain * Adsr(t, attack, len * 0.5, 0.6, len, release) * value;
  }
  return true;
}

std::optional<std::vector<float>> Render(const Json& effect, std::string& error) {
  std::vector<double> dry;
  // One generator serves every voice, so a second noise voice continues the sequence instead of
  // doubling the first.
  Noise noise;
  for (const Json& voice : effect.at("voices"))
    if (!AddVoice(dry, voice, noise, error)) return std::nullopt;
  if (dry.empty()) {
    error = "an effect needs at least one voice";
    return std::nullopt;
  }
  if (effect.contains("echo")) {
    const double delay = effect.at("echo").at(0).get<double>();
    const double feedback = effect.at("echo").at(1).get<double>();
    const size_t offset = static_cast<size_t>(std::llround(delay * kSampleRate));
    if (offset == 0 || feedback <= 0 || feedback >= 1) {
      error = "echo needs a positive delay and a feedback below 1";
      return std::nullopt;
    }
    // Enough repeats to fall to 1% of the level: feedback 0.5 gives 6.64, rounded up to 7.
    const size_t repeats = static_cast<size_t>(std::ceil(std::log(0.01) / std::log(feedback)));
    const size_t dryFrames = dry.size();
    dry.resize(dryFrames + offset * repeats, 0.0);
    // Running forward in place reads samples that already hold earlier echoes, so one pass
    // produces the whole decaying series.
    for (size_t i = offset; i < dry.size(); ++i) dry[i] += feedback * dry[i - offset];
  }
  if (effect.contains("repeat")) {
    // The effect as a beat: laid again every "every" seconds from 0, the whole exactly "until"
    // seconds long, so a looping source keeps the beats on one grid across the loop.
    const double every = effect.at("repeat").at("every").get<double>();
    const double until = effect.at("repeat").at("until").get<double>();
    if (every <= 0 || until < every) {
      error = "repeat needs a positive \"every\" and an \"until\" of at least one beat";
      return std::nullopt;
    }
    std::vector<double> beats(static_cast<size_t>(std::llround(until * kSampleRate)), 0.0);
    // The margin prevents an extra beat when the length is a multiple of the interval: 0.5 s in 2
    // s gives four beats, not five.
    for (int k = 0; k * every < until - 1e-9; ++k) {
      // Each start is computed from the beat number, so rounding does not build up.
      const size_t start = static_cast<size_t>(std::llround(k * every * kSampleRate));
      // Tails longer than the interval overlap the next beat, and whatever passes the end is cut.
      for (size_t i = 0; i < dry.size() && start + i < beats.size(); ++i) beats[start + i] += dry[i];
    }
    dry = std::move(beats);
  }
  std::vector<float> out(dry.size());
  for (size_t i = 0; i < dry.size(); ++i) out[i] = static_cast<float>(std::tanh(dry[i]));  // soft ceiling
  // A few ms of fade at the end so no effect stops on a click.
  const size_t fade = std::min<size_t>(out.size(), kSampleRate / 200);
  // Counts back from the last sample, which becomes exactly 0; the fade is 240 samples, or the
  // whole effect if shorter.
  for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
  return out;
}

}  // namespace

std::optional<std::vector<float>> RenderEffect(const nlohmann::ordered_json& effect, std::string& error) {
  try {
    return Render(effect, error);
  } catch (const nlohmann::json::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace tools::music
