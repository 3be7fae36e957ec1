#pragma once
// The results of a run as `vantu play` prints them: the record that OverGame carries.
#include <string>

namespace game {

class GameDataUI;

struct ResultsRecord {
  int Score_num = 0;
  int Perfect_num = 0;
  int Good_num = 0;
  int Bad_num = 0;
  int stars = 0;
  int Gold_num = 0;
  std::string Songname;

  /// The values of a posted record.
  static ResultsRecord From(const GameDataUI& record);
  /// One JSON object on one line, keys in the order above.
  std::string ToJson() const;
  /// Reads a line written by ToJson; false when it is not one.
  static bool FromJson(const std::string& text, ResultsRecord& out);
};

}  // namespace game
