/*
 * Carries the end-of-run values from the game's record into a plain struct, and that struct to one
 * line of JSON and back.
 */
#include "game/runner/ResultsRecord.h"

#include <nlohmann/json.hpp>

#include "game/play/GameDataUI.h"

namespace game {

ResultsRecord ResultsRecord::From(const GameDataUI& record) {
  ResultsRecord r;
  r.Score_num = record.Score_num;
  r.Perfect_num = record.Perfect_num;
  r.Good_num = record.Good_num;
  r.Bad_num = record.Bad_num;
  r.stars = record.stars;
  r.Gold_num = record.Gold_num;
  r.Songname = record.Songname;
  return r;
}

std::string ResultsRecord::ToJson() const {
  // The ordered type keeps the keys as listed; plain nlohmann::json would sort them and put
  // Bad_num first.
  const nlohmann::ordered_json j = {{"Score_num", Score_num}, {"Perfect_num", Perfect_num}, {"Good_num", Good_num},
                                    {"Bad_num", Bad_num},     {"stars", stars},             {"Gold_num", Gold_num},
                                    {"Songname", Songname}};
  return j.dump();
}

// Fields are assigned one by one, so a missing key or wrong type midway returns false with `out`
// partly overwritten. Keys beyond these seven are ignored.
bool ResultsRecord::FromJson(const std::string& text, ResultsRecord& out) {
  try {
    const auto j = nlohmann::json::parse(text);
    out.Score_num = j.at("Score_num").get<int>();
    out.Perfect_num = j.at("Perfect_num").get<int>();
    out.Good_num = j.at("Good_num").get<int>();
    out.Bad_num = j.at("Bad_num").get<int>();
    out.stars = j.at("stars").get<int>();
    out.Gold_num = j.at("Gold_num").get<int>();
    out.Songname = j.at("Songname").get<std::string>();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace game
