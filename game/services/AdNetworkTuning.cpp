/*
 * Reads the behaviour of the simulated ad networks from the settings at each call and draws their
 * load outcomes from a seeded generator. A changed failure rate therefore applies to the next
 * draw, while the seed is read only at the first draw after a reset.
 */
#include "game/services/AdNetworkTuning.h"

#include <charconv>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"

namespace game {

float AdNetworkTuning::LatencySeconds() {
  return static_cast<float>(engine::Settings::GetCount("ad_latency_ms")) / 1000.0f;
}

double AdNetworkTuning::FailRate() {
  const std::string text = engine::Settings::GetString("ad_fail_rate");
  double rate = 0;
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), rate);
  // The whole text must be one number, so "0.25x" is refused. The negated range test also refuses
  // NaN, for which both comparisons are false.
  if (text.empty() || failed != std::errc() || end != text.data() + text.size() || !(rate >= 0 && rate <= 1)) {
    engine::Log::Error("Settings: ad_fail_rate wants a fraction from 0 to 1, got \"" + text + "\"; using 0");
    return 0;
  }
  return rate;
}

float AdNetworkTuning::ShowSeconds() { return static_cast<float>(engine::Settings::GetCount("ad_show_seconds")); }

bool AdNetworkTuning::Offline() { return engine::Settings::GetBool("offline"); }

bool AdNetworkTuning::Draws::NextFails() {
  if (!seeded_) {
    generator_.seed(static_cast<std::mt19937::result_type>(engine::Settings::GetCount("ad_seed")));
    seeded_ = true;
  }
  // 24 bits of the draw as a fraction in [0, 1): the same on every standard library.
  const double value = static_cast<double>(generator_() >> 8) / static_cast<double>(1u << 24);
  // The value stays below 1, so rate 0 fails no load and rate 1 fails each one. A draw of
  // 0x80000000 gives 0.5, which passes at rate 0.25.
  return value < FailRate();
}

}  // namespace game
