#pragma once
// The arguments of `vantu play` and of `vantu` (the whole game), read into one record before
// anything starts.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/UIType.h"

namespace game {

/// One `--screenshot-at SEC:FILE`: a picture of the frame at which the song clock reaches `songSeconds`.
struct ScreenshotRequest {
  double songSeconds = 0;
  std::string file;
};

/// One `--screenshot-on PANEL:FILE`: a picture of the first frame on which that panel is fully shown.
struct PanelScreenshotRequest {
  UIType panel = UIType::MAIN;
  std::string file;
};

struct PlayOptions {
  std::string songId = "1002";             ///< --song; the first song of the list when not given
  std::optional<std::string> difficulty;   ///< --difficulty as a chart suffix: "-easy", "" or "-hard"
  bool headless = false;
  bool autoplay = false;
  bool dev = false;                        ///< development keys (F1 to F4)
  std::string inputFile;                   ///< --input, empty for none
  std::string traceFile;                   ///< --trace, empty for none
  std::string recordFile;                  ///< --record: the run's input written as an input script
  std::vector<ScreenshotRequest> screenshots;
  std::vector<PanelScreenshotRequest> panelScreenshots;  ///< --screenshot-on, in order
  int width = 0, height = 0;               ///< --size; 0 = the default of the mode
  std::string dataDir;                     ///< --data-dir, empty = the user's data directory
  std::vector<std::string> settings;       ///< --set KEY=VALUE, in order
  int fps = 60;                            ///< --fps: frames per second of the virtual clock
};

/// The options, or why the arguments are wrong (one line naming the argument).
struct PlayOptionsOrError {
  std::optional<PlayOptions> options;
  std::string error;
};

/// Reads the arguments that follow `vantu play`.
PlayOptionsOrError ParsePlayOptions(std::span<const std::string_view> args);
/// Reads the arguments of `vantu` (the whole game): those of `vantu play` but the song, its
/// difficulty and the song-time screenshots.
PlayOptionsOrError ParseGameOptions(std::span<const std::string_view> args);

/// The usage line of `vantu play`.
inline constexpr std::string_view kPlayUsage =
    "[--headless] --song ID [--difficulty easy|normal|hard] [--autoplay] [--input FILE] [--record FILE] [--trace FILE] "
    "[--screenshot-at SEC:FILE]... [--screenshot-on PANEL:FILE]... [--size WxH] [--data-dir DIR] "
    "[--set KEY=VALUE]... [--fps N] [--dev]";
/// The usage line of `vantu` with no command.
inline constexpr std::string_view kGameUsage =
    "[--headless] [--autoplay] [--input FILE] [--record FILE] [--trace FILE] [--screenshot-on PANEL:FILE]... [--size WxH] "
    "[--data-dir DIR] [--set KEY=VALUE]... [--fps N] [--dev]";

}  // namespace game
