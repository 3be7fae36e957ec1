#pragma once
// Decodes of sound files started ahead of their use, each on a thread of its own, so that a song's
// long tracks decode while the game goes on (during the loading panel's wait) rather than in the
// frame that starts the run. A decode is known by a key that names its source (a bundle file and
// entry, a resource path); the clip it makes is kept under the key, shared, until the key is let
// go. Called from the main thread only; the decodes log their errors from their own threads.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class ClipPrefetch {
 public:
  /// Starts decoding the OGG Vorbis `bytes` as the clip `name` under `key`, unless the key is
  /// known already (its decode runs or has made its clip).
  static void Start(const std::string& key, std::vector<std::uint8_t> bytes, std::string name);
  /// True while `key` is known: started and not let go.
  static bool Has(const std::string& key);
  /// True when the decode of `key` has ended, or the key is not known (nothing to wait for).
  static bool Ready(const std::string& key);
  /// The clip made under `key`, waiting for its decode to end; null when the key is not known or
  /// the decode failed (its error was logged). The key stays known.
  static std::shared_ptr<const AudioClip> Get(const std::string& key);
  /// Lets go of every key but those in `keep`; a decode still running is finished off the main thread.
  static void KeepOnly(std::span<const std::string> keep);

  /// The key of a decode of `file`, or of its entry `entry` when it is a bundle: the path with the
  /// file's size and last change, so a file replaced on disk is decoded anew. Empty when the file
  /// cannot be read.
  static std::string KeyOf(const std::filesystem::path& file, std::string_view entry = {});

  /// Waits for every decode and forgets every key (a class-wide reset).
  static void ResetClassState();
};

}  // namespace engine
