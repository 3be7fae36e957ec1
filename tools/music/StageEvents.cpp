/*
 * Checks a score's stage events against what a stage can play, and turns them into the JSON the
 * game reads. CastOfStage walks a prefab's JSON to collect the controller and child names.
 * CheckEventRules tests the rows in order against that cast, sending typed rows to CheckTypedRow
 * and named ones through the NamedRules table, and returns the first fault as text, or an empty
 * string. The writers, NamedEventPairs, EventEntriesOfBar and EventsAsset, do no checking of their
 * own, so rows should pass CheckEventRules first. The score's event source decides the rules, the
 * time offset and the shape written.
 */
#include "tools/music/StageEvents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

namespace tools::music {
namespace {

using Json = nlohmann::ordered_json;

/// Rows of the old-style songs count from the stage set-up, this long before the music.
constexpr double kSetUpLeadMs = 4000;
/// Partner looks are registered less "_sprite" on every stage.
constexpr size_t kPartnerCut = 7;

bool OneOf(const std::string& value, std::initializer_list<const char*> choices) {
  return std::any_of(choices.begin(), choices.end(), [&](const char* choice) { return value == choice; });
}

// The whole text must be used up by strtod, so "1.5s" fails. Empty text is refused first, because
// there strtod stops at the start, which is also the end, and the comparison would pass.
bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// No colour at all is accepted. Names match case-sensitively, and hex is six bare digits: "ff8800"
// passes, "#ff8800" does not.
bool IsLyricColour(const std::string& text) {
  if (text.empty() || OneOf(text, {"rival", "hero", "protagonist", "mate", "kid", "gourd", "ace"})) return true;
  return text.size() == 6 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

bool Named(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

/// What each event name takes; an empty text when the values are ones it handles.
using ValueRule = std::function<std::string(const std::string& first, const std::string& second, const StageCast& cast)>;

std::string NoValues(const std::string& first, const std::string& second, const StageCast&) {
  return first.empty() && second.empty() ? "" : "takes no values";
}
std::string Seconds(const std::string& first, const std::string&, const StageCast&) {
  return IsNumber(first) ? "" : "needs a number of seconds first";
}
// Only the colour in the second value is judged; the text in the first may be anything, even
// empty.
std::string Lyric(const std::string&, const std::string& second, const StageCast&) {
  return IsLyricColour(second) ? "" : "colours by a singer's name or six hex digits, not \"" + second + "\"";
}
// The choices are copied into a vector that the lambda owns, since an initializer_list's array is
// gone once this call's full expression ends while the rule lives on in the table. Listing "" as a
// choice lets the first value be empty.
ValueRule FirstOf(std::initializer_list<const char*> choices) {
  std::vector<std::string> allowed(choices.begin(), choices.end());
  return [allowed](const std::string& first, const std::string&, const StageCast&) -> std::string {
    return Named(allowed, first) ? "" : "does not handle \"" + first + "\"";
  };
}

// Built once, on the first call, and shared by reference afterwards. Event names are matched
// exactly, including case and spaces.
const std::map<std::string, ValueRule>& NamedRules() {
  static const std::map<std::string, ValueRule> rules = {
      {"Change Character",
       [](const std::string& first, const std::string& second, const StageCast& cast) -> std::string {
         // The first value picks which list of the cast the second is looked up in. The names
         // there are already cut by CastOfStage, so the second value must be the shortened form.
         if (OneOf(first, {"0", "Hero"})) return Named(cast.player, second) ? "" : "names no player controller of the stage: \"" + second + "\"";
         if (OneOf(first, {"1", "rival", "Rival"}))
           return Named(cast.opponent, second) ? "" : "names no opponent controller of the stage: \"" + second + "\"";
         if (OneOf(first, {"2", "Mate", "mate"}))
           return Named(cast.partner, second) ? "" : "names no partner controller of the stage: \"" + second + "\"";
         return "changes the player, the opponent or the partner, not \"" + first + "\"";
       }},
      {"Play Animation",
       [](const std::string& first, const std::string& second, const StageCast&) -> std::string {
         // The state only has to be non-empty; whether the animator has it is not checked, as the
         // cast holds no state names.
         if (first.empty()) return "names no state";
         return OneOf(second, {"Hero", "hero", "Rival", "rival", "Mate", "mate", "2"})
                    ? ""
                    : "plays on the player, the opponent or the partner, not \"" + second + "\"";
       }},
      {"Add Camera Zoom",
       [](const std::string& first, const std::string&, const StageCast&) -> std::string {
         return first.empty() || IsNumber(first) ? "" : "needs a zoom number or nothing";
       }},
      {"Extra Cam Zoom",
       [](const std::string& first, const std::string&, const StageCast&) -> std::string {
         return first.empty() || IsNumber(first) ? "" : "needs a zoom number or nothing";
       }},
      {"Set Cam Zoom",
       [](const std::string& first, const std::string& second, const StageCast&) -> std::string {
         return IsNumber(first) && IsNumber(second) ? "" : "needs two numbers of seconds";
       }},
      {"Screen Shake", NoValues},
      {"Reactor Beep", NoValues},
      {"HUD Fade", FirstOf({"0", "1"})},
      {"HideUI", FirstOf({"0", "1"})},
      {"Ocultar HUD", FirstOf({"0", "2"})},
      {"Hide Hud", FirstOf({"1"})},
      {"Lyrics", Lyric},
      {"Second Lyric Line", Lyric},
      {"Clear Lyrics", NoValues},
      {"Fade Lyrics", NoValues},
      {"subtitules2",
       [](const std::string& first, const std::string& second, const StageCast&) -> std::string {
         return !first.empty() && IsNumber(second) ? "" : "needs a text and a number of seconds";
       }},
      {"flash", NoValues},
      {"Flash Camera", NoValues},
      {"Flashes Camera", Seconds},
      {"Black flash", Seconds},
      {"Light", Seconds},
      {"Game Flash", NoValues},
      {"Pulse Lights", FirstOf({"4", "0"})},
      {"Victory Darkness", FirstOf({"on", "off", ""})},
      {"BlackMaskScene", NoValues},
      // The stage scripts: Max, a bystander with an animator, dances his "-alt" idle; the
      // defeat turns the lights off ("0") and on again ("1") on the opponent's "black" look and
      // the player's "HERO_Defeat_Scared".
      {"Alt Idle Animation",
       [](const std::string& first, const std::string& second, const StageCast& cast) -> std::string {
         // The values are judged before the stage, so a row with stray values reports those even
         // when "Max" is absent too.
         if (std::string fault = NoValues(first, second, cast); !fault.empty()) return fault;
         return Named(cast.animated, "Max") ? "" : "needs the stage child \"Max\" with an animator";
       }},
      {"Defeat Retro",
       [](const std::string& first, const std::string&, const StageCast& cast) -> std::string {
         if (!OneOf(first, {"0", "1"})) return "does not handle \"" + first + "\"";
         if (!Named(cast.children, "bg")) return "needs the stage child \"bg\"";
         // Turning the lights off needs only "bg"; the two looks are required just for "1".
         if (first == "0") return "";
         if (!Named(cast.opponent, "black")) return "names no opponent controller of the stage: \"black\"";
         return Named(cast.player, "HERO_Defeat_Scared") ? "" : "names no player controller of the stage: \"HERO_Defeat_Scared\"";
       }},
      // "0" "0" plays the stage's first story clip, "1" "0" its second; "1" as the second value
      // puts the video away. The stage must carry the video's mask and quad.
      {"StartVideo",
       [](const std::string& first, const std::string& second, const StageCast& cast) -> std::string {
         if (!OneOf(first, {"0", "1"}) || !OneOf(second, {"0", "1"})) return "takes \"0\" or \"1\" for each value";
         for (const char* child : {"VideoMask", "Quad"})
           if (!Named(cast.children, child)) return std::string("needs the stage child \"") + child + "\"";
         return "";
       }},
  };
  return rules;
}

// Returns the end of a sentence that CheckEventRules puts after the row's position, or empty text
// when the row is fine.
std::string CheckTypedRow(const EventRow& row, const StageCast& cast) {
  if (!OneOf(std::to_string(row.type), {"1", "2", "3", "4", "6", "7", "8", "9", "10", "11", "12"}))
    return "has no effect of type " + std::to_string(row.type);
  // Types 1 and 3 must name an opponent controller that the stage has. A player controller is
  // optional and is looked up for type 1 only.
  if (row.type == 1 || row.type == 3) {
    if (row.enemy.empty()) return "of type " + std::to_string(row.type) + " names no opponent controller";
    if (!Named(cast.opponent, row.enemy)) return "names no opponent controller of the stage: \"" + row.enemy + "\"";
  }
  if (row.type == 1 && !row.hero.empty() && !Named(cast.player, row.hero))
    return "names no player controller of the stage: \"" + row.hero + "\"";
  if (OneOf(std::to_string(row.type), {"6", "7", "8", "9", "12"}) && row.asset.empty())
    return "of type " + std::to_string(row.type) + " names nothing to show";
  // A negative end beat means the row has no end. An end equal to the start is allowed.
  if (row.endBeat >= 0 && row.endBeat < row.beat) return "ends before it starts";
  return {};
}

/// A beat or a time as written: "160", "12.25".
std::string Text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Four steps to a beat: 12.25 * 4 = 49 passes, while 12.3 * 4 = 49.2 is 0.2 off and fails. The
// tolerance absorbs floating-point rounding.
bool OnQuarterGrid(double beat) { return std::fabs(beat * 4 - std::round(beat * 4)) < 1e-9; }

/// Whether the easiest chart has no note in `bar`: the bar camera's empty bars.
bool EmptyInEasiestChart(const Score& score, size_t bar) {
  // With at most one chart, notes up to level 2 count; with several, only those of level 0 do.
  const int maxLevel = score.charts.size() <= 1 ? 2 : 0;
  return std::none_of(score.notes.begin(), score.notes.end(), [&](const ScoreNote& note) {
    // The cast drops the fraction, so a note on beat 11.75 (11.75 / 4 = 2.94) belongs to bar 2.
    return note.level <= maxLevel && static_cast<size_t>(note.beat / 4) == bar;
  });
}

// Whole values become JSON integers, so 1500 is written as 1500 and not 1500.0; others stay
// floating point.
Json Number(double value) {
  if (value == std::round(value)) return std::llround(value);
  return value;
}

}  // namespace

StageCast CastOfStage(const nlohmann::ordered_json& prefab, size_t cut) {
  StageCast cast;
  const auto add = [](const Json& names, size_t trailing, std::vector<std::string>& into) {
    for (const Json& name : names) {
      std::string text = name.get<std::string>();
      // A name no longer than the cut is kept whole rather than emptied: with a cut of 7,
      // "abc_sprite" becomes "abc" but "_sprite" stays.
      if (text.size() > trailing) text.resize(text.size() - trailing);
      into.push_back(std::move(text));
    }
  };
  // A std::function because the lambda calls itself for each child. Missing keys fall back to
  // empty arrays or text, so objects without components or children are simply passed over.
  std::function<void(const Json&)> walk = [&](const Json& object) {
    for (const Json& component : object.value("components", Json::array())) {
      const std::string type = component.value("type", "");
      if (type == "RivalFSM") {
        add(component.value("OtherEnemys", Json::array()), cut, cast.opponent);
        add(component.value("Matecontro", Json::array()), kPartnerCut, cast.partner);
      }
      if (type == "PlayerFSM") add(component.value("SelfContro", Json::array()), cut, cast.player);
    }
    for (const Json& child : object.value("children", Json::array())) {
      // Names are added by the parent, so the prefab's root is not among the children, while
      // descendants at every depth are.
      cast.children.push_back(child.value("name", ""));
      const Json components = child.value("components", Json::array());
      // The Animator must sit on the child itself; one further down counts for that descendant
      // instead.
      if (std::any_of(components.begin(), components.end(), [](const Json& c) { return c.value("type", "") == "Animator"; }))
        cast.animated.push_back(child.value("name", ""));
      walk(child);
    }
  };
  walk(prefab);
  return cast;
}

// Only typed rows get the set-up lead: a beat 1500 ms into the music is written as 5500.
double EventRowMs(const Score& score, const EventRow& row) {
  const double ms = score.BeatToMs(row.beat);
  return score.eventSource == EventSource::TypedAsset ? ms + kSetUpLeadMs : ms;
}

std::string CheckEventRules(const Score& score, const StageCast& cast) {
  const double songBeats = static_cast<double>(score.bars.size()) * 4;
  for (size_t i = 0; i < score.events.size(); ++i) {
    const EventRow& row = score.events[i];
    const std::string what = score.eventSource == EventSource::TypedAsset ? "type " + std::to_string(row.type) : "\"" + row.name + "\"";
    const std::string at = "event row " + std::to_string(i) + " (" + what + " at beat " + Text(row.beat) + ") ";
    // Ten bars make 40 beats, so 39.75 is the last quarter step allowed and 40 is outside. Ruling
    // out negative beats here also keeps the later conversion to an unsigned bar number valid.
    if (row.beat < 0 || row.beat >= songBeats) return at + "lies outside the song";
    if (!OnQuarterGrid(row.beat) || (row.endBeat >= 0 && !OnQuarterGrid(row.endBeat))) return at + "is off the quarter-beat grid";
    const double ms = score.BeatToMs(row.beat);
    // Tested without the set-up lead, which is a whole number of milliseconds and cannot change
    // the result. The end beat is held to the grid only.
    if (std::fabs(ms - std::round(ms)) > 1e-6) return at + "does not fall on a whole millisecond";
    // Rows may share a beat but not go back: NamedEventPairs groups neighbouring rows only, so
    // unsorted rows would split one moment into several pairs.
    if (i > 0 && row.beat < score.events[i - 1].beat) return at + "comes before the row above it";
    if (score.eventSource == EventSource::TypedAsset) {
      if (std::string fault = CheckTypedRow(row, cast); !fault.empty()) return at + fault;
      continue;
    }
    const auto rule = NamedRules().find(row.name);
    if (rule == NamedRules().end()) return at + "is not an event the stage knows";
    if (std::string fault = rule->second(row.first, row.second, cast); !fault.empty()) return at + fault;
    const size_t bar = static_cast<size_t>(row.beat / 4);
    // Applies to every fourth bar, counted from 0. An event on beat 17 falls in bar 4 and is
    // refused if the easiest chart has no note there; in bar 5 it would pass.
    if (score.eventSource == EventSource::ChartEntries && bar % 4 == 0 && EmptyInEasiestChart(score, bar))
      return at + "lies in bar " + std::to_string(bar) + ", an empty bar the bar camera needs";
  }
  return {};
}

// Gives [time, [[name, first, second], ...]] for each moment. Rows on beats 4, 4 and 6 make two
// pairs, the first holding two events.
nlohmann::ordered_json NamedEventPairs(const Score& score) {
  Json pairs = Json::array();
  for (size_t i = 0; i < score.events.size(); ++i) {
    const EventRow& row = score.events[i];
    // The i == 0 test opens the first pair and keeps the look back at the previous row in range.
    if (i == 0 || row.beat != score.events[i - 1].beat) pairs.push_back({Number(EventRowMs(score, row)), Json::array()});
    pairs.back()[1].push_back({row.name, row.first, row.second});
  }
  return pairs;
}

// Empty for any source but ChartEntries, so a caller can ask for every bar without checking the
// source.
std::vector<nlohmann::ordered_json> EventEntriesOfBar(const Score& score, size_t bar) {
  std::vector<Json> entries;
  if (score.eventSource != EventSource::ChartEntries) return entries;
  for (const EventRow& row : score.events)
    if (static_cast<size_t>(row.beat / 4) == bar) entries.push_back({Number(EventRowMs(score, row)), 0, row.name, row.first, row.second});
  return entries;
}

std::optional<nlohmann::ordered_json> EventsAsset(const Score& score) {
  switch (score.eventSource) {
    case EventSource::TypedAsset: {
      Json rows = Json::array();
      for (const EventRow& row : score.events) {
        // An open end is written as an empty string, not a number. A real end gets the same lead
        // as the start, so the row's length is unchanged.
        const Json end = row.endBeat < 0 ? Json("") : Number(score.BeatToMs(row.endBeat) + kSetUpLeadMs);
        rows.push_back({{"startTime", Number(EventRowMs(score, row))}, {"endTime", end}, {"eventType", row.type},
                        {"playerEnemy", row.enemy}, {"playerHero", row.hero}, {"playerMate", row.mate},
                        {"assetsName", row.asset}});
      }
      return rows;
    }
    case EventSource::NamedAsset: return Json{{"song", {{"events", NamedEventPairs(score)}}}};
    case EventSource::SectionAsset: {
      Json sections = Json::array();
      // Every bar gets a section, even one without events, so that a section's index stays equal
      // to its bar number.
      for (size_t bar = 0; bar < score.bars.size(); ++bar) {
        Json entries = Json::array();
        for (const EventRow& row : score.events)
          if (static_cast<size_t>(row.beat / 4) == bar) entries.push_back({Number(EventRowMs(score, row)), 0, row.name, row.first, row.second});
        sections.push_back({{"entries", std::move(entries)}});
      }
      return Json{{"song", {{"notes", std::move(sections)}}}};
    }
    // Chart entries land here: they have no asset of their own and are fetched bar by bar through
    // EventEntriesOfBar.
    default: return std::nullopt;
  }
}

}  // namespace tools::music
