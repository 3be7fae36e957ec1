/*
 * Turns a song's JSON source into a Score, checking it on the way. ParseScore wraps Parse, which
 * reads the header fields, then the styles and phrases, and then walks the form, turning each
 * block into bars and copying its phrase's notes onto the song's beat grid. Styles and phrases
 * must be read before the form, because blocks refer to them by name. A helper that finds a bad
 * value fills `error` and returns false or nothing, and Parse gives up at the first such failure;
 * missing members and wrong types surface as JSON exceptions, which ParseScore turns into the same
 * kind of error.
 */
#include "tools/music/Score.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

namespace tools::music {
namespace {

using Json = nlohmann::ordered_json;

// A phrase as written in the source, before the form places it. It can be used by several blocks,
// each taking its own copy of the notes.
struct Phrase {
  int bars = 1;
  std::vector<ScoreNote> notes;  // beats from the phrase start
};

// Scaled by four, a grid beat is a whole number: 1.25 gives 5, while 1.3 gives 5.2 and is refused.
// The tolerance absorbs floating-point rounding.
bool OnQuarterGrid(double beat) { return std::fabs(beat * 4 - std::round(beat * 4)) < 1e-9; }

// A note token reads "beat/lane/degree", then "~holdBeats" for a hold, then '*' (normal and up)
// or "**" (hardest chart only): "1.5/2/4~1*".
bool ParseNote(const std::string& token, ScoreNote& note, std::string& error) {
  // The token is taken apart from its end: stars first, then the hold, then the three numbers.
  // "1.5/2/4~1*" gives level 1, hold 1, and leaves "1.5/2/4".
  std::string body = token;
  int level = 0;
  while (!body.empty() && body.back() == '*') {
    body.pop_back();
    ++level;
  }
  if (level > 2) {
    error = "too many '*' in note \"" + token + "\"";
    return false;
  }
  double hold = 0;
  if (const size_t tilde = body.find('~'); tilde != std::string::npos) {
    std::istringstream in(body.substr(tilde + 1));
    // Reading must stop exactly at the end of the text, so "~1x" is refused. A written hold must
    // be above zero; a tap leaves the '~' out.
    if (!(in >> hold) || !in.eof() || hold <= 0) {
      error = "bad hold in note \"" + token + "\"";
      return false;
    }
    body.resize(tilde);
  }
  // With the slashes turned into spaces, stream extraction can split the fields; anything left
  // after the third one is an error.
  std::replace(body.begin(), body.end(), '/', ' ');
  std::istringstream in(body);
  double beat = 0;
  int lane = 0, degree = 0;
  if (!(in >> beat >> lane >> degree) || !(in >> std::ws).eof()) {
    error = "note \"" + token + "\" is not beat/lane/degree";
    return false;
  }
  if (!OnQuarterGrid(beat) || !OnQuarterGrid(hold) || beat < 0) {
    error = "note \"" + token + "\" is off the quarter-beat grid";
    return false;
  }
  // Side is a placeholder here, and the phrase index stays at its default; Parse sets both when a
  // form block sings the note.
  note = ScoreNote{beat, lane, hold, degree, Side::Opponent, level};
  return true;
}

bool ParsePhrase(const std::string& name, const Json& source, Phrase& phrase, std::string& error) {
  // A missing or mistyped member throws here and is reported by ParseScore.
  phrase.bars = source.at("bars").get<int>();
  std::istringstream tokens(source.at("notes").get<std::string>());
  std::string token;
  while (tokens >> token) {
    ScoreNote note;
    if (!ParseNote(token, note, error)) {
      error = "phrase \"" + name + "\": " + error;
      return false;
    }
    // A bar has four beats, so a phrase of 2 bars takes note starts from 0 to 7.75.
    if (note.beat >= phrase.bars * 4) {
      error = "phrase \"" + name + "\": note \"" + token + "\" lies past its " + std::to_string(phrase.bars) + " bars";
      return false;
    }
    phrase.notes.push_back(note);
  }
  return true;
}

bool ParseStepPattern(const Json& source, const char* key, const std::string& fallback, std::string& pattern,
                      std::string& error) {
  // The fallback goes through the same check, so it too must be a valid pattern of sixteen steps.
  pattern = source.value(key, fallback);
  if (pattern.size() != 16 || pattern.find_first_not_of(".xo-") != std::string::npos) {
    error = std::string("\"") + key + "\" must be sixteen of '.', 'x', 'o', '-'";
    return false;
  }
  return true;
}

// A part of the song; what it leaves out it takes from `base` (the score's top-level keys).
bool ParseStyle(const std::string& name, const Json& source, const Style& base, Style& style, std::string& error) {
  style.name = name;
  style.chords = source.value("chords", base.chords);
  if (style.chords.empty()) {
    error = "\"chords\" is empty";
    return false;
  }
  // Pairing each JSON key with a pointer to its member lets one loop read and check the six
  // patterns. A new pattern needs a row here as well as a field in Style.
  const std::pair<const char*, std::string Style::*> patterns[] = {{"kick", &Style::kick}, {"snare", &Style::snare},
                                                                   {"hat", &Style::hat},   {"bass", &Style::bass},
                                                                   {"keys", &Style::keys}, {"arp", &Style::arp}};
  for (const auto& [key, member] : patterns)
    if (!ParseStepPattern(source, key, base.*member, style.*member, error)) {
      error = "part \"" + name + "\": " + error;
      return false;
    }
  style.pad = source.value("pad", base.pad);
  // Unlike the pad and the patterns, lift and ending are not inherited from the base: a part has
  // them only if it says so itself.
  style.lift = source.value("lift", false);
  style.ending = source.value("ending", false);
  return true;
}

bool ParseInstruments(const Json& source, Instruments& instruments, std::string& error) {
  const std::pair<const char*, int Instruments::*> programs[] = {
      {"kit", &Instruments::kit}, {"bass", &Instruments::bass}, {"keys", &Instruments::keys}, {"arp", &Instruments::arp},
      {"pad", &Instruments::pad}, {"opponent", &Instruments::opponent}, {"player", &Instruments::player}};
  for (const auto& [key, member] : programs) {
    // A program left out keeps the default from the struct.
    instruments.*member = source.value(key, instruments.*member);
    if (instruments.*member < 0 || instruments.*member > 127) {
      error = std::string("instrument \"") + key + "\" is not a program 0-127";
      return false;
    }
  }
  return true;
}

std::optional<Band> ParseBand(const std::string& text) {
  if (text == "full") return Band::Full;
  if (text == "light") return Band::Light;
  if (text == "none") return Band::None;
  return std::nullopt;
}

std::optional<EventSource> ParseEventSource(const std::string& text) {
  if (text == "typed") return EventSource::TypedAsset;
  if (text == "asset") return EventSource::NamedAsset;
  if (text == "asset-sections") return EventSource::SectionAsset;
  if (text == "chart") return EventSource::ChartMember;
  if (text == "entries") return EventSource::ChartEntries;
  return std::nullopt;
}

// "events": {"source": ..., "rows": [...]}; a named row is [beat, name, first, second], a typed
// row {"beat", "type", "enemy", "hero", "mate", "asset", "end"} (all but "beat" and "type" optional).
bool ParseEvents(const Json& source, Score& score, std::string& error) {
  const std::string sourceName = source.at("source").get<std::string>();
  // The source is settled before the rows are read because it decides their shape: objects for
  // typed rows, arrays of four for named ones.
  const auto from = ParseEventSource(sourceName);
  if (!from) {
    error = "unknown event source \"" + sourceName + "\"";
    return false;
  }
  score.eventSource = *from;
  for (const Json& row : source.at("rows")) {
    EventRow event;
    if (*from == EventSource::TypedAsset) {
      event.beat = row.at("beat").get<double>();
      event.type = row.at("type").get<int>();
      event.enemy = row.value("enemy", std::string());
      event.hero = row.value("hero", std::string());
      event.mate = row.value("mate", std::string());
      event.asset = row.value("asset", std::string());
      // An end of -1 marks a typed row without one.
      event.endBeat = row.value("end", -1.0);
    } else {
      if (!row.is_array() || row.size() != 4) {
        error = "a named event row is [beat, name, first value, second value]";
        return false;
      }
      event.beat = row[0].get<double>();
      event.name = row[1].get<std::string>();
      event.first = row[2].get<std::string>();
      event.second = row[3].get<std::string>();
    }
    score.events.push_back(std::move(event));
  }
  return true;
}

std::optional<Score> Parse(const Json& source, std::string& error) {
  Score score;
  score.name = source.at("name").get<std::string>();
  score.bpm = source.at("bpm").get<double>();
  score.speed = source.value("speed", 2.0);
  score.key = source.at("key").get<int>();
  const std::string scale = source.value("scale", std::string("major"));
  // Both scales have exactly seven degrees, which Score::Pitch relies on when it indexes them.
  if (scale == "major") score.scale = {0, 2, 4, 5, 7, 9, 11};
  else if (scale == "minor") score.scale = {0, 2, 3, 5, 7, 8, 10};
  else {
    error = "unknown scale \"" + scale + "\"";
    return std::nullopt;
  }
  score.charts = source.value("charts", std::vector<std::string>{});
  Style base;
  base.chords = source.value("chords", std::vector<int>{0});
  base.pad = source.value("pad", true);
  const std::string silent(16, '.');
  // The top-level keys form the base that the named parts fall back on, so they are parsed first.
  // Their own fallback is a silent bar of sixteen dots for each pattern.
  if (!ParseStyle("main", source, Style{"", base.chords, silent, silent, silent, silent, silent, silent, base.pad}, base, error))
    return std::nullopt;
  std::map<std::string, int> styleIndex;
  if (source.contains("styles")) {
    for (const auto& [name, styleSource] : source.at("styles").items()) {
      Style style;
      if (!ParseStyle(name, styleSource, base, style, error)) return std::nullopt;
      // The form names parts by text, but bars store the index into `styles`, so it is recorded
      // just before the push.
      styleIndex[name] = static_cast<int>(score.styles.size());
      score.styles.push_back(std::move(style));
    }
  }
  // Without named parts the base is the only style, at index 0, where the form starts. With them,
  // the base serves just as fallback and the form starts in the first part listed.
  if (score.styles.empty()) score.styles.push_back(base);
  if (source.contains("instruments") && !ParseInstruments(source.at("instruments"), score.instruments, error))
    return std::nullopt;
  // Checked before the output path, whose default is built from the name.
  if (score.name.empty() || score.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) {
    error = "song names are lower-case letters only, since they become file and bundle names";
    return std::nullopt;
  }
  score.output = source.value("output", "Songs/" + score.name);
  const std::filesystem::path output(score.output);
  // Path components are compared whole, so "a/../b" is refused but "a..b" is not.
  if (output.is_absolute() || std::any_of(output.begin(), output.end(), [](const auto& part) { return part == ".."; })) {
    error = "\"output\" must stay inside the resource folder";
    return std::nullopt;
  }
  score.mixed = source.value("mixed", false);
  score.duet = source.value("duet", false);
  score.practice = source.value("practice", false);
  const std::string layout = source.value("layout", std::string("plain"));
  if (layout == "half") score.layout = ChartLayout::Half;
  else if (layout != "plain") {
    error = "unknown chart layout \"" + layout + "\"";
    return std::nullopt;
  }
  if (score.duet && score.layout == ChartLayout::Half) {
    error = "a duet lays its player on lanes 4-7 already; it cannot be a half-lane chart";
    return std::nullopt;
  }

  std::map<std::string, Phrase> phrases;
  for (const auto& [name, phraseSource] : source.at("phrases").items()) {
    Phrase phrase;
    if (!ParsePhrase(name, phraseSource, phrase, error)) return std::nullopt;
    phrases.emplace(name, std::move(phrase));
  }

  // The form lays blocks end to end: each block is a number of bars, optionally sung by one side.
  Side lastSide = Side::Opponent;
  // Both carry over from block to block: a block that names no part goes on in the current one,
  // and its chord cycle continues.
  int style = 0, styleBar = 0;
  for (const Json& block : source.at("form")) {
    const int firstBar = static_cast<int>(score.bars.size());
    const std::string phraseName = block.value("phrase", std::string());
    // Points into the `phrases` map, which is not changed once the form is being read. Null means
    // an instrumental block.
    const Phrase* phrase = nullptr;
    if (!phraseName.empty()) {
      const auto found = phrases.find(phraseName);
      if (found == phrases.end()) {
        error = "form names an unknown phrase \"" + phraseName + "\"";
        return std::nullopt;
      }
      phrase = &found->second;
    }
    // The count defaults to the phrase's length, so an instrumental block must give its own. A
    // block may be longer than its phrase; the extra bars still count as sung.
    const int bars = block.value("bars", phrase ? phrase->bars : 0);
    if (bars <= 0 || (phrase && bars < phrase->bars)) {
      error = "a form block at bar " + std::to_string(firstBar) + " needs a bar count covering its phrase";
      return std::nullopt;
    }
    // An instrumental block that names no side stays with the side before it; a sung one must name
    // its own.
    Side side = lastSide;
    if (block.contains("side")) {
      const std::string who = block.at("side").get<std::string>();
      if (who != "opponent" && who != "player") {
        error = "side must be \"opponent\" or \"player\", not \"" + who + "\"";
        return std::nullopt;
      }
      side = who == "player" ? Side::Player : Side::Opponent;
    } else if (phrase) {
      error = "a sung form block at bar " + std::to_string(firstBar) + " names no side";
      return std::nullopt;
    }
    // A half-lane chart may mark a block's sections for the other side.
    Side owner = side;
    if (block.contains("owner")) {
      const std::string who = block.at("owner").get<std::string>();
      if (who != "opponent" && who != "player") {
        error = "owner must be \"opponent\" or \"player\", not \"" + who + "\"";
        return std::nullopt;
      }
      owner = who == "player" ? Side::Player : Side::Opponent;
      if (score.layout != ChartLayout::Half && owner != side) {
        error = "the form block at bar " + std::to_string(firstBar) + " is marked for the other side, but the chart is not half-lane";
        return std::nullopt;
      }
    }
    const auto band = ParseBand(block.value("band", std::string("full")));
    if (!band) {
      error = "unknown band at bar " + std::to_string(firstBar);
      return std::nullopt;
    }
    if (block.contains("style")) {
      const auto found = styleIndex.find(block.at("style").get<std::string>());
      if (found == styleIndex.end()) {
        error = "form names an unknown part \"" + block.at("style").get<std::string>() + "\"";
        return std::nullopt;
      }
      // Naming the part already playing does not restart its chords; only a real change does.
      if (found->second != style) styleBar = 0;
      style = found->second;
    }
    for (int i = 0; i < bars; ++i, ++styleBar) {
      const Style& part = score.styles[static_cast<size_t>(style)];
      // With four chords, bar 6 of a part takes 6 % 4 = 2, the third chord, even when the part
      // spans several blocks.
      const int chord = part.chords[static_cast<size_t>(styleBar) % part.chords.size()];
      score.bars.push_back(Bar{side, owner, *band, phrase != nullptr, style, styleBar, chord});
    }
    lastSide = side;
    if (!phrase) continue;
    // Counts sung blocks, not distinct phrases: a phrase used twice gets two indices.
    const int phraseIndex = score.phrases++;
    const bool mirror = block.value("mirror", false);
    const int shift = block.value("shift", 0);
    // Taken by value, so shifting and mirroring leave the stored phrase intact for later blocks.
    for (ScoreNote note : phrase->notes) {
      // Moves the beat from phrase time to song time: beat 1.5 in a block starting at bar 8
      // becomes 33.5.
      note.beat += firstBar * 4.0;
      note.side = side;
      note.degree += shift;
      // Swaps left with right (0 and 3) and down with up (1 and 2).
      if (mirror) note.lane = 3 - note.lane;
      note.phrase = phraseIndex;
      score.notes.push_back(note);
    }
  }
  // Fills and crashes mark where one part gives way to the next.
  for (size_t bar = 0; bar + 1 < score.bars.size(); ++bar) {
    // Compares style indices, so block borders inside one part get no fill. A part one bar long
    // between two others gets both the crash and the fill.
    if (score.bars[bar].style == score.bars[bar + 1].style) continue;
    score.bars[bar].fill = true;
    score.bars[bar + 1].crash = true;
  }
  // A phrase may list its notes in any order, so they are sorted here; notes on the same beat keep
  // their written order.
  std::stable_sort(score.notes.begin(), score.notes.end(),
                   [](const ScoreNote& a, const ScoreNote& b) { return a.beat < b.beat; });
  if (source.contains("events") && !ParseEvents(source.at("events"), score, error)) return std::nullopt;
  return score;
}

}  // namespace

double Score::Pitch(int degree, int octaves) const {
  // Integer division rounds toward zero, so negative degrees need their own branch to round down.
  // Degree -1 gives octave -1 and step 6; -7 gives octave -1 and step 0; -8 gives octave -2 and
  // step 6. The step thus stays within 0 to 6.
  const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
  const int step = degree - octave * 7;
  // In major with key 57, degree 9 is octave 1, step 2: 57 + 12 + 4 = 73.
  return key + 12.0 * (octave + octaves) + scale[static_cast<size_t>(step)];
}

std::optional<Score> ParseScore(const nlohmann::ordered_json& source, std::string& error) {
  try {
    return Parse(source, error);
  } catch (const nlohmann::json::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace tools::music
