#pragma once
// Pictures decoded ahead of their use, each on a thread of its own, so that the large sheets a run
// draws its characters from decode while the game goes on (during the loading panel's wait) rather
// than in the frame that builds the stage. A decode is known by the resource path Texture::Load is
// asked for; the first Load of that path takes the decoded pixels (waiting if the decode still
// runs). Called from the main thread only.
#include <string>
#include <string_view>

struct SDL_Surface;

namespace engine {

class TexturePrefetch {
 public:
  /// Starts decoding the PNG at resource path `path` (without extension), unless a decode of that
  /// path is waiting to be taken. False (and a warning) when there is no such resource.
  static bool Start(std::string_view path);
  /// True while a decode of `path` waits to be taken.
  static bool Has(std::string_view path);
  /// True when every decode waiting to be taken has ended.
  static bool AllReady();
  /// The decoded RGBA surface of `path`, waiting for its decode; the caller owns it. Null when no
  /// decode of that path waits, or it failed (its error was logged). The path is forgotten.
  static SDL_Surface* Take(std::string_view path);
  /// Forgets every decode not taken (one still running is finished off the main thread).
  static void DropAll();

  /// Waits for every decode and frees what was not taken (a class-wide reset).
  static void ResetClassState();
};

}  // namespace engine
