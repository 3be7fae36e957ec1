#pragma once
// Renders a short sound effect described as data: a few voices (wave, pitch glide, envelope) and an echo.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tools::music {

/// Renders one effect, mono at 48 kHz. The description is an object with "voices", each
/// {"wave": sine|triangle|square|saw|noise, "pitch" (MIDI) or "hz", optional "toPitch"/"toHz"
/// glide, "at" and "len" in s, "attack", "release" in s, "gain", optional "lowpass" in Hz},
/// an optional "echo": [delay s, feedback], and an optional "repeat": {"every" s, "until" s} that
/// makes it a beat: the sound again at 0, every, 2 × every, ... and the whole exactly "until" long.
/// Nothing and `error` set when it does not read.
std::optional<std::vector<float>> RenderEffect(const nlohmann::ordered_json& effect, std::string& error);

}  // namespace tools::music
