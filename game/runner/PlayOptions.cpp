/*
 * Turns the argument list into one options record, or stops at the first wrong argument with a
 * message. Both entry points run the same loop, and a flag makes it refuse the options tied to a
 * chosen song. A repeated option overwrites its earlier value, but screenshots and settings add up
 * in the order given.
 */
#include "game/runner/PlayOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace game {
namespace {

// The whole text must be the number: "60" passes, while "60x", " 60" and a value too large for the
// type fail. `out` may already be written when this returns false, as with "60x".
template <class Number>
bool ParseNumber(std::string_view text, Number& out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// Splits at the first 'x', so "1080x19x20" fails because "19x20" is not a whole number. Each side
// must lie between 1 and 16384.
bool ParseSize(std::string_view text, int& width, int& height) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  return ParseNumber(text.substr(0, x), width) && ParseNumber(text.substr(x + 1), height) && width > 0 &&
         height > 0 && width <= 16384 && height <= 16384;
}

PlayOptionsOrError Wrong(std::string error) { return {std::nullopt, std::move(error)}; }

PlayOptionsOrError Parse(std::span<const std::string_view> args, bool wholeGame) {
  PlayOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Options with a value take the next argument.
    auto value = [&](std::string_view& out) {
      // False when the option is the last argument. Otherwise the index moves on, so the loop
      // never reads the value as an option; "--input --dev" names a file "--dev".
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string_view v;
    if (wholeGame && (arg == "--song" || arg == "--difficulty" || arg == "--screenshot-at"))
      return Wrong(std::string(arg) + " belongs to `vantu play`; the game starts at its start-up scene");
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--autoplay") {
      o.autoplay = true;
    } else if (arg == "--dev") {
      o.dev = true;
    } else if (arg == "--song") {
      if (!value(v) || v.empty()) return Wrong("--song needs a song id");
      o.songId = v;
    } else if (arg == "--difficulty") {
      if (!value(v)) return Wrong("--difficulty needs easy, normal or hard");
      // Normal is stored as an empty suffix, which differs from no value at all: only the latter
      // leaves the song's difficulty as it is.
      if (v == "easy") o.difficulty = "-easy";
      else if (v == "normal") o.difficulty = "";
      else if (v == "hard") o.difficulty = "-hard";
      else return Wrong("--difficulty must be easy, normal or hard, not '" + std::string(v) + "'");
    } else if (arg == "--input") {
      if (!value(v) || v.empty()) return Wrong("--input needs a file");
      o.inputFile = v;
    } else if (arg == "--record") {
      if (!value(v) || v.empty()) return Wrong("--record needs a file");
      o.recordFile = v;
    } else if (arg == "--trace") {
      if (!value(v) || v.empty()) return Wrong("--trace needs a file");
      o.traceFile = v;
    } else if (arg == "--screenshot-at") {
      if (!value(v)) return Wrong("--screenshot-at needs SEC:FILE");
      const auto colon = v.find(':');
      ScreenshotRequest shot;
      // std::from_chars also reads "inf" and "nan" as doubles, hence the finite check. Only the
      // first colon splits, so "12.5:a:b.png" gives 12.5 seconds and the file "a:b.png".
      if (colon == std::string_view::npos || !ParseNumber(v.substr(0, colon), shot.songSeconds) ||
          !std::isfinite(shot.songSeconds) || shot.songSeconds < 0 || colon + 1 == v.size())
        return Wrong("--screenshot-at needs SEC:FILE with SEC in song seconds, not '" + std::string(v) + "'");
      shot.file = v.substr(colon + 1);
      o.screenshots.push_back(std::move(shot));
    } else if (arg == "--screenshot-on") {
      if (!value(v)) return Wrong("--screenshot-on needs PANEL:FILE");
      const auto colon = v.find(':');
      // Without a colon this takes the whole text, which is harmless since the check below refuses
      // it before the file part is cut.
      const std::string_view name = v.substr(0, colon);
      const auto known = std::find(UInames.begin(), UInames.end(), name);
      if (colon == std::string_view::npos || colon + 1 == v.size() || known == UInames.end())
        return Wrong("--screenshot-on needs PANEL:FILE with PANEL a panel's asset name (as MainPanel), not '" +
                     std::string(v) + "'");
      // The name's position in UInames becomes the enum value, so that table must keep the order
      // of UIType.
      o.panelScreenshots.push_back({static_cast<UIType>(known - UInames.begin()), std::string(v.substr(colon + 1))});
    } else if (arg == "--size") {
      if (!value(v) || !ParseSize(v, o.width, o.height))
        return Wrong("--size needs WxH in pixels, as 1080x1920");
    } else if (arg == "--data-dir") {
      if (!value(v) || v.empty()) return Wrong("--data-dir needs a directory");
      o.dataDir = v;
    } else if (arg == "--set") {
      // An empty value has no '=' and is refused before front() is reached. "KEY=" passes, with
      // nothing after the sign.
      if (!value(v) || v.find('=') == std::string_view::npos || v.front() == '=')
        return Wrong("--set needs KEY=VALUE");
      o.settings.emplace_back(v);
    } else if (arg == "--fps") {
      if (!value(v) || !ParseNumber(v, o.fps) || o.fps < 1 || o.fps > 10000)
        return Wrong("--fps needs a whole number of frames per second from 1 to 10000");
    } else {
      return Wrong("unknown argument '" + std::string(arg) + "'");
    }
  }
  // Screenshots are drawn into the headless run's off-screen surface; the window has none.
  if (!o.headless && !o.screenshots.empty()) return Wrong("--screenshot-at needs --headless");
  // Checked once the whole list is read, so --headless may also come after the screenshot options.
  if (!o.headless && !o.panelScreenshots.empty()) return Wrong("--screenshot-on needs --headless");
  return {std::move(o), {}};
}

}  // namespace

PlayOptionsOrError ParsePlayOptions(std::span<const std::string_view> args) { return Parse(args, false); }

PlayOptionsOrError ParseGameOptions(std::span<const std::string_view> args) { return Parse(args, true); }

}  // namespace game
