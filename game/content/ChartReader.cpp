/*
 * Parses chart JSON into notes ordered by time, a list of sections and lists of stage events.
 * ReadChart builds a ChartRead and calls Run, which walks the sections into one Side per singer,
 * thins and merges the two sides, then reads the events; Take moves the result out and must come
 * after Run. The helpers throw a Fault carrying the path of the bad member, and ReadChart turns it
 * into a ChartError, so a failed read hands out nothing partial. The song's variant and traits,
 * fixed when ChartRead is built, decide which lanes, sides and event sources count.
 */
#include "game/content/ChartReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <type_traits>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/content/SongRules.h"

namespace game {

namespace {

using Json = nlohmann::json;

// A fault met while reading; thrown inside this file only and turned into a ChartError at the
// public entry points.
struct Fault {
  std::string member;
  std::string reason;
};

[[noreturn]] void Fail(std::string member, std::string reason) { throw Fault{std::move(member), std::move(reason)}; }

// An empty base is allowed: At("", 2) gives "[2]", the path of a row when the root itself is an
// array.
std::string At(std::string_view base, std::size_t index) {
  return std::string(base) + "[" + std::to_string(index) + "]";
}
// A top-level member gets no leading dot: Dot("", "song") gives "song", Dot("song", "bpm") gives
// "song.bpm".
std::string Dot(std::string_view base, std::string_view member) {
  return base.empty() ? std::string(member) : std::string(base) + "." + std::string(member);
}


// Chart numbers are read through their text, so 120 and "120" are the same number.
std::optional<double> NumberOf(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  double number = 0;
  // from_chars ignores the locale and skips no blanks, and the test on `end` refuses leftovers, so
  // "120" passes while " 120", "120ms" and the empty text do not. It does accept "inf" and "nan",
  // which FloatAt and IntAt have to refuse themselves.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// Where a value sits: its path as text, or a function that makes the text (only met on failure,
// so the per-note path never formats one).
template <class Where>
std::string PathOf(const Where& where) {
  if constexpr (std::is_invocable_v<const Where&>) {
    return where();
  } else {
    return std::string(where);
  }
}

template <class Where>
float FloatAt(const Json& value, const Where& where) {
  const auto number = NumberOf(value);
  if (!number) Fail(PathOf(where), "does not parse as a number");
  const auto single = static_cast<float>(*number);
  // Tested after the narrowing, so a value such as 1e39, finite as a double but too large for a
  // float, is refused along with infinities and NaN.
  if (!std::isfinite(single)) Fail(PathOf(where), "is not a finite number");
  return single;
}

template <class Where>
int IntAt(const Json& value, const Where& where) {
  const auto number = NumberOf(value);
  // The range is tested before the cast, since casting a double outside int's range is undefined.
  // 2.0 and "2" pass and 2.5 fails; NaN fails because it differs from its own trunc, and infinity
  // fails on the range.
  if (!number || *number != std::trunc(*number) || *number < std::numeric_limits<int>::min() ||
      *number > std::numeric_limits<int>::max())
    Fail(PathOf(where), "does not parse as an integer");
  return static_cast<int>(*number);
}

template <class Where>
std::string TextAt(const Json& value, const Where& where) {
  // Numbers are taken as their JSON text, so 3 becomes "3"; booleans, null, arrays and objects are
  // faults.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  Fail(PathOf(where), "is not a text");
}

// Returns a reference into the parsed document, valid only while its root lives. A member that is
// present but null is found here and left to the caller's type check.
const Json& Require(const Json& object, std::string_view key, const std::string& base) {
  const auto found = object.find(key);
  if (found == object.end()) Fail(Dot(base, key), "is missing");
  return *found;
}

const Json& RequireArray(const Json& object, std::string_view key, const std::string& base) {
  const Json& value = Require(object, key, base);
  if (!value.is_array()) Fail(Dot(base, key), "is not an array");
  return value;
}

// Strict, unlike the number readers: 1, 0 and "true" are all refused.
bool BoolAt(const Json& value, const std::string& member) {
  if (!value.is_boolean()) Fail(member, "is not a boolean");
  return value.get<bool>();
}

// A section flag that may be absent or null; otherwise it must be a boolean.
std::optional<bool> OptionalBool(const Json& section, std::string_view key, const std::string& base) {
  const auto found = section.find(key);
  if (found == section.end() || found->is_null()) return std::nullopt;
  return BoolAt(*found, Dot(base, key));
}

Json Parse(std::string_view text, std::string_view what, std::size_t maxBytes) {
  // The size is checked before parsing, so an oversized text costs no parsing work; a text of
  // exactly maxBytes is still read.
  if (text.size() > maxBytes)
    Fail("", std::string(what) + " is larger than " + std::to_string(maxBytes) + " bytes");
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // line turns into a Fault with the text's own name in the reason.
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) Fail("", std::string(what) + " is not valid JSON");
  return root;
}


// Pairs of a time and a list of (name, first value, second value) triples.
void ReadNamedEvents(const Json& events, const std::string& base, std::vector<SongData>& out) {
  if (!events.is_array()) Fail(base, "is not an array");
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Json& pair = events[i];
    const std::string where = At(base, i);
    if (!pair.is_array() || pair.size() < 2) Fail(where, "is not a pair of a time and a list");
    const float time = FloatAt(pair[0], At(where, 0));
    const Json& triples = pair[1];
    if (!triples.is_array()) Fail(At(where, 1), "is not an array");
    // Each triple becomes its own row and all rows of a pair share its time: [1200,
    // [["a","b","c"],["d","e","f"]]] gives two rows starting at 1200. An empty list gives none.
    for (std::size_t t = 0; t < triples.size(); ++t) {
      const Json& triple = triples[t];
      const std::string at = At(At(where, 1), t);
      if (!triple.is_array() || triple.size() < 3) Fail(at, "is not a triple");
      SongData& row = out.emplace_back();
      row.startTime = time;
      row.assetsName = TextAt(triple[0], At(at, 0));
      row.thingname = TextAt(triple[1], At(at, 1));
      row.targetname = TextAt(triple[2], At(at, 2));
    }
  }
}

// The events of a chart-shaped object: {"song": {"events": [...]}}; empty when there are none.
std::vector<SongData> NamedEventsOf(const Json& root) {
  std::vector<SongData> rows;
  if (!root.is_object()) return rows;
  const auto song = root.find("song");
  // A missing or non-object "song" means no events rather than a fault; once "events" is present,
  // though, its contents must be well formed.
  if (song == root.end() || !song->is_object()) return rows;
  const auto events = song->find("events");
  if (events != song->end()) ReadNamedEvents(*events, "song.events", rows);
  return rows;
}

// One side's notes while a chart is read: in order of acceptance, with the times taken so far.
struct Side {
  std::vector<NoteData> notes;
  std::unordered_set<float> times;

  // Compares floats exactly: only the very same time counts as taken, and near misses are left to
  // Thin.
  bool Takes(float time) const { return !times.contains(time); }
};

// Everything one read produces; committed only when the whole read succeeded.
class ChartRead {
 public:
  // Keeps references to both arguments, so they must outlive the reader.
  ChartRead(const SongData& data, const ChartReadOptions& options)
      : data_(data),
        options_(options),
        traits_(SongRules::Of(data)),
        variant_(SongRules::VariantOf(data)),
        chartName_(ChartAssetName(data)) {}

  void Run(std::string_view text) {
    // The document lives only for this call. Whatever outlasts it, such as titles, rows and notes,
    // is copied out and holds no reference into it.
    const Json root = Parse(text, "the chart", options_.maxBytes);
    if (!root.is_object()) Fail("", "the root is not an object");
    const Json& song = Require(root, "song", "");
    if (!song.is_object()) Fail("song", "is not an object");
    const Json& title = Require(song, "song", "song");
    if (!title.is_string()) Fail("song.song", "is not a text");
    chart_->SongName = title.get<std::string>();
    chart_->Speed = FloatAt(Require(song, "speed", "song"), "song.speed");
    chart_->SongBPM = FloatAt(Require(song, "bpm", "song"), "song.bpm");
    // Every song time of a run divides by the tempo: a chart without a positive one cannot play.
    if (!(chart_->SongBPM > 0)) Fail("song.bpm", "is not a positive number");

    // Must be set before the walk, because ReadEventEntry consults it for every event row it
    // meets. The collected rows are registered before ReadEvents runs, so they come first in the
    // table's events.
    chartEvents_ = TakesEventsFromChart();
    WalkSections(RequireArray(song, "notes", "song"));
    if (chartEvents_) Register(std::move(chartEventRows_));

    // The gap has to be known before OrderNotes, which thins both sides by it.
    tuning_ = TuningOf(data_.Difficulty);
    OrderNotes();
    ReadEvents(root);
  }

  ChartTable Take() {
    ChartTable table;
    // This name can differ from the asset that was read: with ReadsHardChart, a SongName of
    // "skyline" and a Difficulty of "-easy", the table is kept as "skyline-easy" although
    // ChartAssetName reads "skyline-hard".
    table.chartName = traits_.Has(SongTrait::ReadsHardChart) ? data_.SongName + data_.Difficulty : data_.SongJsonName;
    table.chart = std::move(chart_);
    table.sections = std::move(sections_);
    table.events = std::move(registered_);
    return table;
  }

 private:
  // Event rows inside a Glyph chart count only when the song has neither a bundle events asset in
  // use nor the chart's own event member to take them from.
  bool TakesEventsFromChart() const {
    return variant_ == ChartVariant::Glyph && traits_.Has(SongTrait::ChartEntryEvents) &&
           !HasBundleEvents(data_, options_.bundle) && !traits_.Has(SongTrait::ChartMemberEvents);
  }

  void WalkSections(const Json& sections) {
    // A first pass that only sizes the containers. It skips malformed sections without complaint,
    // since the main loop below reports them with their path. Each side reserves the full total
    // because one side may take every entry.
    std::size_t total = 0;
    for (const Json& section : sections)
      if (const auto entries = section.find("entries"); section.is_object() && entries != section.end())
        total += entries->size();
    for (Side* side : {&player_, &opponent_}) {
      side->notes.reserve(total);
      side->times.reserve(total);
    }
    // In a Normal chart both sides share one set of taken times; no other variant uses it.
    if (variant_ == ChartVariant::Normal) shared_.times.reserve(total);

    std::size_t position = 0;  // an entry's place in the whole chart
    for (std::size_t s = 0; s < sections.size(); ++s) {
      const Json& section = sections[s];
      const std::string base = At("song.notes", s);
      if (!section.is_object()) Fail(base, "is not an object");
      const Json& entries = RequireArray(section, "entries", base);
      // Pushed before the skip below, so that sections_ keeps one element per chart section.
      // Skipping an empty section here also means that it needs no playerSection flag.
      sections_.push_back(BPMData{entries.empty()});
      if (entries.empty()) continue;
      const bool playerSection = BoolAt(Require(section, "playerSection", base), Dot(base, "playerSection"));
      const SectionRead read{section, base, entries.size(), playerSection, OptionalBool(section, "altPose", base)};
      for (std::size_t e = 0; e < entries.size(); ++e, ++position) ReadEntry(read, entries[e], e, position);
    }
  }

  // The per-section values ReadEntry needs. The references point at the current loop step's
  // section and path, so this must not be kept beyond it.
  struct SectionRead {
    const Json& section;
    const std::string& base;
    std::size_t entryCount;
    bool playerSection;
    std::optional<bool> altPose;
  };

  void ReadEntry(const SectionRead& s, const Json& entry, std::size_t e, std::size_t position) {
    // Built only on demand, so a good note never pays for formatting its path; each number below
    // wraps it in the same way.
    const auto where = [&] { return At(Dot(s.base, "entries"), e); };
    if (!entry.is_array() || entry.size() < 3) Fail(where(), "is not an array of at least three elements");
    if (variant_ == ChartVariant::Glyph && entry[2].is_string()) return ReadEventEntry(entry, where());

    // All three numbers are checked before the lane filters, so a malformed entry is a fault even
    // in a lane that would be ignored.
    const float time = FloatAt(entry[0], [&] { return At(where(), 0); });
    const int lane = IntAt(entry[1], [&] { return At(where(), 1); });
    const float hold = FloatAt(entry[2], [&] { return At(where(), 2); });
    if (lane < 0 || lane > 7) return;  // no such lane on either half
    if (variant_ == ChartVariant::Normal && lane > 3) return;
    if (variant_ == ChartVariant::Glyph && time <= 0) return;

    NoteData note;
    note.playerSection = s.playerSection;
    note.Note_Reach = time;
    note.Note_Type = lane % 4;
    const bool upperHalf = lane > 3;
    // In Half and Glyph the lower lanes belong to the section's owner and the upper ones to the
    // other singer: lane 5 of a player section gives true != true, an opponent note, while lane 5
    // of an opponent section is the player's. Normal has only lanes 0 to 3 left here, so the
    // section alone decides.
    switch (variant_) {
      case ChartVariant::Normal: note.Note_Who = s.playerSection; break;
      case ChartVariant::Special: note.Note_Who = upperHalf; break;
      case ChartVariant::Special2: note.Note_Who = !upperHalf; break;
      case ChartVariant::Half:
      case ChartVariant::Glyph: note.Note_Who = s.playerSection != upperHalf; break;
    }
    const bool special = variant_ == ChartVariant::Special || variant_ == ChartVariant::Special2;
    // A hold of 150 or less counts as a tap and becomes 0, except for the player's notes in the
    // special variants, which keep any hold. So 150 gives 0 and 151 stays 151.
    note.Note_Continued = (special && note.Note_Who) || hold > 150 ? hold : 0;
    if (special) note.Note_SpecialScene = s.entryCount > 10 && !traits_.Has(SongTrait::NoNearFraming);
    // The order from here matters: a section's altPose overrides an "Alt Animation" kind, and
    // ApplyMateSection reads the flags ApplyKind set and may override both.
    if (variant_ == ChartVariant::Glyph) ApplyKind(note, entry);
    if (variant_ == ChartVariant::Glyph && e + 1 == s.entryCount) note.End_Note = true;
    if (s.altPose) note.Note_Altanmi = *s.altPose;
    if (variant_ == ChartVariant::Glyph) ApplyMateSection(note, s);

    Side& side = note.Note_Who ? player_ : opponent_;
    // In a Normal chart a time taken by one singer is closed to the other as well; elsewhere each
    // side refuses only its own duplicates. Opponent notes of the special variants skip the check,
    // so two of them at 1200 both stay.
    Side& dupes = variant_ == ChartVariant::Normal ? shared_ : side;
    const bool checked = !special || note.Note_Who;
    if (!checked || dupes.Takes(time)) {
      // Special variants number a note by its place in the whole chart, counting skipped entries;
      // the others count accepted notes only. OrderNotes uses this number to order notes of equal
      // time, then replaces it.
      note.Index = special ? static_cast<int>(position) : accepted_;
      ++accepted_;
      if (checked) dupes.times.insert(time);
      side.notes.push_back(note);
    }
    // A player note drawn over the opponent's: the latest opponent note is hidden under it.
    if (special && note.Note_Who && !opponent_.notes.empty()) opponent_.notes.back().Note_Overlap = true;
  }

  // Entries without a fourth element, or with one that is not a text or not listed here, stay
  // plain notes. The two "Mate Sing" branches must keep their order, as the second catches
  // whatever the trait test lets through.
  void ApplyKind(NoteData& note, const Json& entry) const {
    if (entry.size() <= 3 || !entry[3].is_string()) return;
    const std::string& kind = entry[3].get_ref<const std::string&>();
    if (kind == "ShadowNote") note.ShadowNote = true;
    else if (kind == "GoldNote") note.GoldNote = true;
    else if (kind == "Alt Animation") note.Note_Altanmi = true;
    else if (kind == "Mate Sing" && traits_.Has(SongTrait::MateSingsTogether)) note.Note_Altanmi_Togethe = true;
    else if (kind == "Mate Sing") note.SceondHeroNote = true;
  }

  void ApplyMateSection(NoteData& note, const SectionRead& s) const {
    if (!note.Note_Who) {
      if (note.Note_Altanmi_Togethe || !traits_.Has(SongTrait::MateSectionPoses)) return;
      const auto found = s.section.find("mateSection");
      // For opponent notes under this trait the flag is mandatory: an absent one is passed on as
      // null, which BoolAt refuses. For player notes, below, it may be absent or null.
      note.Note_Altanmi = BoolAt(found == s.section.end() ? Json() : *found, Dot(s.base, "mateSection"));
      return;
    }
    const auto mate = OptionalBool(s.section, "mateSection", s.base);
    if (mate && !(traits_.Has(SongTrait::PlayerSectionsKeepFirstPlayer) && s.playerSection)) note.SceondHeroNote = *mate;
  }

  void ReadEventEntry(const Json& entry, const std::string& where) {
    // Rows that are not wanted or are too short are dropped silently, not treated as faults. The
    // element at index 1 is not read.
    if (!chartEvents_ || entry.size() < 5) return;
    SongData& row = chartEventRows_.emplace_back();
    row.startTime = FloatAt(entry[0], At(where, 0));
    row.assetsName = entry[2].get<std::string>();
    row.thingname = TextAt(entry[3], At(where, 3));
    row.targetname = TextAt(entry[4], At(where, 4));
  }

  // Sorts each side by time, thins it to the difficulty's gap, marks the opponent's pauses and
  // fills the chart table in time order.
  void OrderNotes() {
    const auto byTime = [](const NoteData& a, const NoteData& b) { return a.Note_Reach < b.Note_Reach; };
    std::stable_sort(player_.notes.begin(), player_.notes.end(), byTime);
    std::vector<NoteData> kept;
    kept.reserve(player_.notes.size() + opponent_.notes.size());
    if (traits_.Has(SongTrait::PlayerNotesOnly)) {
      // Here the gap is 100 whatever the difficulty, and the opponent's notes never reach the
      // table.
      Thin(player_.notes, 100, nullptr, kept);
    } else {
      std::stable_sort(opponent_.notes.begin(), opponent_.notes.end(), byTime);
      // Set after the sort, so it marks the last note in time, and before Thin, which copies the
      // notes out.
      if (!opponent_.notes.empty()) opponent_.notes.back().End_Note = true;
      Thin(player_.notes, tuning_.gap, nullptr, kept);
      std::vector<std::size_t> phrase;
      Thin(opponent_.notes, tuning_.gap, &phrase, kept);
      // Must come before the sorts below, because `phrase` holds positions in `kept` as it stands
      // now.
      MarkPauses(kept, phrase);
    }
    // Two stable sorts give time order with ties broken by Index: notes at 500 with Index 7 and 3
    // end up as 3, then 7.
    std::stable_sort(kept.begin(), kept.end(), [](const NoteData& a, const NoteData& b) { return a.Index < b.Index; });
    std::stable_sort(kept.begin(), kept.end(), byTime);
    for (std::size_t k = 0; k < kept.size(); ++k) {
      kept[k].Index = static_cast<int>(k);
      chart_->SongDic.emplace_hint(chart_->SongDic.end(), static_cast<std::int32_t>(k), kept[k]);
    }
  }

  // A note is dropped when it starts less than `gap` after the kept note before it, or inside that
  // note's hold; a dropped note is compared with nothing. When `present` is given, every kept note
  // but the last goes into it (as its position in `out`) and gets its sorted position as Listindex.
  static void Thin(std::vector<NoteData>& notes, float gap, std::vector<std::size_t>* present,
                   std::vector<NoteData>& out) {
    std::vector<bool> removed(notes.size(), false);
    // Written as k + 1 < size so that an empty list does not wrap around. With a gap of 150, times
    // 0, 50 and 100 keep 0 and 100: 50 is dropped and then skipped, so 100 is compared with
    // nothing. A note at 1000 holding 400 drops one at 1300 but not one at 1400.
    for (std::size_t k = 0; k + 1 < notes.size(); ++k) {
      if (removed[k]) continue;
      if (present) {
        notes[k].Listindex = static_cast<int>(k);
        present->push_back(k);
      }
      const NoteData& note = notes[k];
      const NoteData& next = notes[k + 1];
      if (next.Note_Reach - note.Note_Reach < gap || next.Note_Reach < note.Note_Reach + note.Note_Continued)
        removed[k + 1] = true;
    }
    std::vector<std::size_t> positionOf(notes.size(), 0);
    for (std::size_t k = 0; k < notes.size(); ++k) {
      if (removed[k]) continue;
      positionOf[k] = out.size();
      out.push_back(notes[k]);
    }
    // Turns positions in `notes` into positions in `out`, which may already hold the other side:
    // after two player notes, the first opponent note maps from 0 to 2.
    if (present)
      for (std::size_t& k : *present) k = positionOf[k];
  }

  // The opponent returns to idle after a note followed by more than a second of rest, and after
  // its last phrase.
  static void MarkPauses(std::vector<NoteData>& kept, const std::vector<std::size_t>& phrase) {
    // The last pair of `phrase` is not compared. With times 0, 1500 and 1800, the first note is
    // marked for its rest of 1500 and the last by the line after the loop; a rest of exactly 1000
    // marks nothing.
    for (std::size_t j = 0; j + 2 < phrase.size(); ++j)
      if (kept[phrase[j + 1]].Note_Reach - kept[phrase[j]].Note_Reach > 1000) kept[phrase[j]].End_Note = true;
    if (!phrase.empty()) kept[phrase.back()].End_Note = true;
  }

  void Register(std::vector<SongData> rows) { registered_.emplace_back(data_.SongID, std::move(rows)); }

  // The traits are tested independently, so one song can register several lists; their order here
  // is their order in the table.
  void ReadEvents(const Json& chartRoot) {
    if (traits_.Has(SongTrait::TypedEventRows)) ReadTypedEvents();
    if (traits_.Has(SongTrait::ChartMemberEvents)) Register(NamedEventsOf(chartRoot));
    if (HasBundleEvents(data_, options_.bundle)) {
      if (traits_.Has(SongTrait::TagEvents)) ReadTagEvents();
      else ReadStoryEvents();
    }
  }

  std::optional<Json> EventsAsset() {
    const MusicBundleSource& bundle = options_.bundle;
    // An unset LoadText counts as a missing asset, since calling an empty std::function throws. A
    // missing asset only logs a warning and the read goes on without it, whereas an asset that
    // does not parse stops the read.
    std::optional<std::string> text = bundle.LoadText ? bundle.LoadText("events") : std::nullopt;
    if (!text) {
      engine::Log::Warning("Failed to load events: " + data_.SongID);
      return std::nullopt;
    }
    // Set before parsing, so that a syntax error in the asset is reported against "events" and not
    // the chart.
    inEvents_ = true;
    return Parse(*text, "the events asset", options_.maxBytes);
  }

  // Typed rows: [{"startTime", "endTime", "eventType", "playerEnemy", "playerHero", "playerMate", "assetsName"}].
  void ReadTypedEvents() {
    const auto root = EventsAsset();
    if (!root) return;
    if (!root->is_array()) Fail("", "is not an array");
    const bool shifted = traits_.Has(SongTrait::ShiftedEventRows);
    const bool shiftedEnds = traits_.Has(SongTrait::ShiftedEventEnds);
    std::vector<SongData> rows;
    for (std::size_t i = 0; i < root->size(); ++i) {
      const Json& item = (*root)[i];
      const std::string where = At("", i);
      if (!item.is_object()) Fail(where, "is not an object");
      SongData& row = rows.emplace_back();
      row.startTime = FloatAt(Require(item, "startTime", where), Dot(where, "startTime"));
      if (shifted) {
        row.startTime += 4000;
        // Compared after the shift: a row written as 81800 becomes 85800 and, with LateEventRows,
        // 86300.
        const bool late = row.startTime == 85800.0f || row.startTime == 86400.7f;
        if (traits_.Has(SongTrait::LateEventRows) && late) row.startTime += 500;
      }
      const Json& end = Require(item, "endTime", where);
      // endTime must be present, but an empty text leaves the row's end at its default. The end
      // has its own shift trait and never gets the extra 500.
      if (!(end.is_string() && end.get_ref<const std::string&>().empty())) {
        row.endTime = FloatAt(end, Dot(where, "endTime"));
        if (shiftedEnds) row.endTime += 4000;
      }
      row.eventtype = IntAt(Require(item, "eventType", where), Dot(where, "eventType"));
      row.PlayerEnemy = TextAt(Require(item, "playerEnemy", where), Dot(where, "playerEnemy"));
      row.PlayerHero = TextAt(Require(item, "playerHero", where), Dot(where, "playerHero"));
      row.PlayerMate = TextAt(Require(item, "playerMate", where), Dot(where, "playerMate"));
      row.assetsName = TextAt(Require(item, "assetsName", where), Dot(where, "assetsName"));
    }
    Register(std::move(rows));
  }

  void ReadTagEvents() {
    const auto root = EventsAsset();
    // Unlike the story reader, a root that is not an object is passed over here without a fault.
    if (!root || !root->is_object()) return;
    Register(NamedEventsOf(*root));
  }

  // Story rows: {"song": {"notes": [{"entries": [[time, variant, name, first, second]]}]}}, or named events.
  void ReadStoryEvents() {
    const auto root = EventsAsset();
    if (!root) return;
    if (!root->is_object()) Fail("", "is not an object");
    const Json& song = Require(*root, "song", "");
    if (!song.is_object()) Fail("song", "is not an object");
    // Without "notes" the asset is read as named events; otherwise the rows of all its sections
    // are joined into one list in file order.
    if (!song.contains("notes")) return Register(NamedEventsOf(*root));
    const Json& sections = RequireArray(song, "notes", "song");
    std::vector<SongData> rows;
    for (std::size_t s = 0; s < sections.size(); ++s) {
      const std::string base = At("song.notes", s);
      if (!sections[s].is_object()) Fail(base, "is not an object");
      const Json& entries = RequireArray(sections[s], "entries", base);
      for (std::size_t e = 0; e < entries.size(); ++e) {
        const Json& entry = entries[e];
        const std::string where = At(Dot(base, "entries"), e);
        if (!entry.is_array() || entry.size() < 5) Fail(where, "is not an array of five elements");
        SongData& row = rows.emplace_back();
        row.startTime = FloatAt(entry[0], At(where, 0));
        row.doubttype = IntAt(entry[1], At(where, 1));
        row.assetsName = TextAt(entry[2], At(where, 2));
        row.thingname = TextAt(entry[3], At(where, 3));
        row.targetname = TextAt(entry[4], At(where, 4));
      }
    }
    Register(std::move(rows));
  }

 public:
  /// The asset a fault was met in: the chart, or the events asset once its reading began.
  std::string FaultSource() const { return inEvents_ ? "events" : chartName_; }

 private:
  const SongData& data_;
  const ChartReadOptions& options_;
  const SongTraits traits_;
  const ChartVariant variant_;
  const std::string chartName_;
  std::shared_ptr<SongData> chart_ = std::make_shared<SongData>();
  std::vector<BPMData> sections_;
  Side player_, opponent_, shared_;
  int accepted_ = 0;
  bool chartEvents_ = false;
  bool inEvents_ = false;
  std::vector<SongData> chartEventRows_;
  std::vector<std::pair<std::string, std::vector<SongData>>> registered_;
  DifficultyTuning tuning_;
};

}  // namespace

std::string ChartError::Message() const {
  std::string text = "chart '" + chart + "': ";
  // With no member the reason stands alone, as in "chart 'events': the events asset is not valid
  // JSON".
  text += member.empty() ? reason : member + " " + reason;
  return text;
}

DifficultyTuning TuningOf(std::string_view difficulty) {
  if (difficulty == "-easy") return {9, 350};
  if (difficulty.empty()) return {11, 250};
  return {13, 150};
}

std::string ChartAssetName(const SongData& song) {
  return SongRules::Of(song).Has(SongTrait::ReadsHardChart) ? song.SongName + "-hard" : song.SongJsonName;
}

bool HasBundleEvents(const SongData& song, const MusicBundleSource& bundle) {
  // An unset Contains counts as holding nothing, so callers without a bundle can leave it empty.
  return SongRules::Of(song).Has(SongTrait::BundleEvents) && bundle.Contains && bundle.Contains("events");
}

engine::Result<ChartTable, ChartError> ReadChart(const SongData& song, std::string_view chartText,
                                                 const ChartReadOptions& options) {
  // Declared outside the try block so that the handlers can still ask it which asset was being
  // read.
  ChartRead read(song, options);
  try {
    read.Run(chartText);
  } catch (const Fault& fault) {
    return ChartError{read.FaultSource(), fault.member, fault.reason};
  } catch (const std::exception& error) {
    // Fault does not derive from std::exception, so it has its own handler above; this one reports
    // library errors, for which no member path is known.
    return ChartError{read.FaultSource(), "", error.what()};
  }
  return read.Take();
}

}  // namespace game
