#pragma once
// Charts written from a score: one section per bar, each holding the notes sung in that bar
// (lanes 0-3, or in a half-lane chart 4-7 for the side the section is not marked for).
#include "tools/music/Score.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tools::music {

/// Checks the charting rules on every note of the score (lanes 0-3, whole-ms grid, holds 0 or
/// over 150 ms, one note per time, no note inside a hold, over a second of rest after each
/// opponent phrase, a half-lane chart with upper-half notes in sections marked for either side);
/// returns the first broken rule, empty when the score is sound.
std::string CheckChartRules(const Score& score);

/// Checks that each chart keeps the player busy (see ChartMisses), measured on the notes the
/// chart holds; returns the first miss, empty when every chart reaches its figures. The tutorial
/// and the menu tune are held to the writing rules only.
std::string CheckChartFigures(const Score& score);

/// The chart of the difficulty at `index` in `score.charts`: the hardest listed chart has every
/// note, an easier one the notes whose level is at most its index. Every chart carries the
/// score's event rows when they live in the chart (as entries or as its "events" member).
nlohmann::ordered_json BuildChart(const Score& score, size_t index);

/// File name of that chart: name + suffix + ".json".
std::string ChartFileName(const Score& score, size_t index);

}  // namespace tools::music
