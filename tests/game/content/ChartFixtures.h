#pragma once
// Small charts written inline, and what a read left in the collections.
#include <string>
#include <vector>

#include "game/content/DataManager.h"
#include "game/core/SongData.h"
#include "game/core/NoteData.h"

namespace game::test {

/// A catalogue record: song "song" with the given id, difficulty suffix, tag and stage.
inline SongData Song(std::string id, std::string difficulty = "-hard", std::string tag = "",
                     std::string scene = "scene7") {
  SongData data;
  data.SongID = std::move(id);
  data.SongName = "song";
  data.Difficulty = std::move(difficulty);
  data.SongJsonName = data.SongName + data.Difficulty;
  data.tag = std::move(tag);
  data.SongScene = std::move(scene);
  return data;
}

/// A section: its side and its entries ("[0,1,0],[500,2,0]"), plus extra members (",\"altPose\":true").
inline std::string Section(bool player, const std::string& entries, const std::string& extra = "") {
  return std::string("{\"playerSection\":") + (player ? "true" : "false") + ",\"entries\":[" + entries + "]" +
         extra + "}";
}

/// A whole chart around the given sections ("{...},{...}"), plus extra members of "song".
inline std::string Chart(const std::string& sections, const std::string& extra = "") {
  return "{\"song\":{\"song\":\"Title\",\"bpm\":120,\"speed\":2.5,\"notes\":[" + sections + "]" + extra + "}}";
}

/// The note table read for the chart `name`, in key order; empty when there is none.
inline std::vector<NoteData> Notes(const std::string& name) {
  std::vector<NoteData> notes;
  const auto found = DataManager::SongMainDic.find(name);
  if (found == DataManager::SongMainDic.end()) return notes;
  for (const auto& [key, note] : found->second->SongDic) notes.push_back(note);
  return notes;
}

/// The reach times of `notes` that satisfy `keep`, in order.
template <class Keep>
std::vector<float> TimesWhere(const std::vector<NoteData>& notes, Keep keep) {
  std::vector<float> times;
  for (const NoteData& n : notes)
    if (keep(n)) times.push_back(n.Note_Reach);
  return times;
}

inline std::vector<float> Times(const std::vector<NoteData>& notes) {
  return TimesWhere(notes, [](const NoteData&) { return true; });
}

}  // namespace game::test
