#pragma once
// A song's stage event rows as the chart reader reads them back: the rules they are written by,
// and the "events" asset, chart member and chart entries they are written into.
#include "tools/music/Score.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tools::music {

/// The controllers a song's stage registers, under the names the rows give them, and the names
/// of its children.
struct StageCast {
  std::vector<std::string> opponent;  ///< e.g. "rival", "rivalShade"
  std::vector<std::string> player;    ///< e.g. "hero", "heroShade"
  std::vector<std::string> children;  ///< every object below the stage root, e.g. "Mask", "VideoMask"
  std::vector<std::string> partner;   ///< e.g. "mate"
  std::vector<std::string> animated;  ///< the children with an animator, e.g. "ot", "Max"
};

/// What a stage prefab registers: its opponent's "OtherEnemys" and its player's "SelfContro",
/// each name less its last `cut` characters (the stage's trailing-character rule), the partner
/// looks of the opponent's "Matecontro" less "_sprite", and the names of its children at every
/// depth, those with an animator again apart.
StageCast CastOfStage(const nlohmann::ordered_json& prefab, size_t cut);

/// Checks every event row of the score: on the beat grid inside the song, in time order, a
/// known event name with values it handles, typed rows of a known type naming controllers the
/// stage registers, and chart entries outside the empty bars at multiples of four. Returns the
/// first broken rule, empty when the rows are sound.
std::string CheckEventRules(const Score& score, const StageCast& cast);

/// The time a row is written with, in ms: typed rows count from the stage set-up, which comes
/// 4000 ms before the music; every other row counts from the music.
double EventRowMs(const Score& score, const EventRow& row);

/// The song's "events" asset, for the scores whose rows live in the music bundle.
std::optional<nlohmann::ordered_json> EventsAsset(const Score& score);

/// The named form: [[time, [[name, first, second], ...]], ...], the rows of one time together.
nlohmann::ordered_json NamedEventPairs(const Score& score);

/// The event entries the chart section of `bar` carries: [time, 0, name, first, second].
std::vector<nlohmann::ordered_json> EventEntriesOfBar(const Score& score, size_t bar);

}  // namespace tools::music
