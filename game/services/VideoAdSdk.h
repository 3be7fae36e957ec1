#pragma once
// The desktop stand-in of the video-ad network's SDK: initialise with a game id, load and show
// placements. Every answer reaches its listener on the main thread. Loads take `ad_latency_ms` of
// unscaled game time and fail at the rate `ad_fail_rate` (the stream of the main network's
// stand-in is not shared: this one has its own, seeded with `ad_seed`); an empty game id
// fails the start-up; `offline` fails loads. A shown ad goes on screen through AdScreen; closed
// before its countdown ended it completes as Skipped.
#include <string>
#include <string_view>

namespace game {

class VideoAdSdk {
 public:
  enum class InitializationError { Internal, InvalidArgument };
  enum class LoadError { Unknown, InitializeFailed, Internal, InvalidArgument, NoFill };
  enum class ShowError { NotInitialized, NotReady, AlreadyShowing, Internal };
  enum class ShowCompletionState { Completed, Skipped };

  struct InitializationListener {
    virtual ~InitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(InitializationError error, std::string_view message) = 0;
  };
  struct LoadListener {
    virtual ~LoadListener() = default;
    virtual void OnAdLoaded(std::string_view placementId) = 0;
    virtual void OnAdFailedToLoad(std::string_view placementId, LoadError error, std::string_view message) = 0;
  };
  struct ShowListener {
    virtual ~ShowListener() = default;
    virtual void OnShowFailure(std::string_view placementId, ShowError error, std::string_view message) = 0;
    virtual void OnShowStart(std::string_view placementId) = 0;
    virtual void OnShowClick(std::string_view placementId) = 0;
    virtual void OnShowComplete(std::string_view placementId, ShowCompletionState state) = 0;
  };

  /// The desktop is a supported platform.
  static bool IsSupported() { return true; }
  /// Starts the SDK; the listener hears a frame later.
  static void Initialize(std::string_view gameId, bool testMode, InitializationListener* listener);
  static bool IsInitialized();
  /// Loads `placementId`; the listener hears after the latency.
  static void Load(std::string_view placementId, LoadListener* listener);
  /// Shows a loaded `placementId`; the listener hears the start at once and the completion when closed.
  static void Show(std::string_view placementId, ShowListener* listener);
  /// Drops every pending answer to `listener` (it is going away).
  static void Forget(const void* listener);
  static void ResetClassState();
};

}  // namespace game
