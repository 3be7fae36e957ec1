/*
 * Simulates a video-ad network in process. Initialize, Load and Show check the shared State and
 * deliver answers through the main-thread queue, a latency routine or the events of AdScreen. A
 * placement must be loaded after initialisation before it can be shown, and a successful show uses
 * it up. Delayed answers compare the generation they were made in and look for their listener in
 * the forgotten set, so a reset or Forget silences them.
 */
#include "game/services/VideoAdSdk.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Routine.h"
#include "game/services/AdNetworkTuning.h"
#include "game/services/AdScreen.h"

namespace game {
namespace {

struct State {
  bool initialized = false;
  bool initializing = false;
  std::set<std::string> loaded;  ///< placements ready to show
  AdNetworkTuning::Draws draws;
  std::set<const void*> forgotten;  ///< listeners gone since their request
  int generation = 0;               ///< bumped by a reset: answers of an earlier one are dropped
};

State& S() {
  static State state;
  return state;
}

// Runs `work` at the next drain of the main-thread queue, unless the listener went away or the
// SDK was reset meanwhile.
void Later(const void* listener, std::function<void()> work) {
  auto shared = std::make_shared<std::function<void()>>(std::move(work));
  const int generation = S().generation;
  engine::MainThreadQueue::Post([shared, listener, generation] {
    if (generation != S().generation || S().forgotten.contains(listener)) return;
    (*shared)();
  });
}

// Checks the generation alone; work that concerns a listener has to test the forgotten set itself,
// as Load does.
engine::Routine AfterLatency(int generation, std::function<void()> work) {
  co_await engine::WaitRealtime(AdNetworkTuning::LatencySeconds());
  if (generation == S().generation) work();
}

// The match is case-sensitive and may be anywhere in the id: "My_Rewarded" counts as rewarded,
// "my_rewarded" does not.
bool IsRewardedPlacement(std::string_view placementId) { return placementId.find("Rewarded") != std::string_view::npos; }

}  // namespace

void VideoAdSdk::Initialize(std::string_view gameId, bool testMode, InitializationListener* listener) {
  // A new request makes the listener welcome again; without this, one that was once forgotten
  // would never hear an answer.
  S().forgotten.erase(listener);
  const std::string id(gameId);
  Later(listener, [id, testMode, listener] {
    if (id.empty()) {
      engine::Log::Warning("VideoAdSdk: initialisation refused: the game id is empty");
      if (listener) listener->OnInitializationFailed(InitializationError::InvalidArgument, "The game id is empty.");
      return;
    }
    // Set when the queue drains, not when Initialize returns, so a Load made right after
    // Initialize is still refused with InitializeFailed.
    S().initialized = true;
    engine::Log::Info("VideoAdSdk: initialised for game " + id + (testMode ? " in test mode" : ""));
    if (listener) listener->OnInitializationComplete();
  });
}

bool VideoAdSdk::IsInitialized() { return S().initialized; }

void VideoAdSdk::Load(std::string_view placementId, LoadListener* listener) {
  S().forgotten.erase(listener);
  const std::string placement(placementId);
  // Refusals are posted as well, so the listener is not called from inside Load and the caller can
  // finish updating its own state first.
  auto fail = [placement, listener](LoadError error, std::string message) {
    Later(listener, [placement, listener, error, message] {
      if (listener) listener->OnAdFailedToLoad(placement, error, message);
    });
  };
  if (!S().initialized) return fail(LoadError::InitializeFailed, "The SDK is not initialised.");
  if (placement.empty()) return fail(LoadError::InvalidArgument, "The placement id is empty.");
  if (AdNetworkTuning::Offline()) return fail(LoadError::Internal, "Network error: the device is offline.");
  const int generation = S().generation;
  engine::Routines::Start(nullptr, AfterLatency(generation, [placement, listener, fail] {
                            // Tested before the draw, so an abandoned request neither uses up a
                            // value of the random stream nor marks the placement as loaded.
                            if (S().forgotten.contains(listener)) return;
                            if (S().draws.NextFails()) return fail(LoadError::NoFill, "No fill.");
                            S().loaded.insert(placement);
                            if (listener) listener->OnAdLoaded(placement);
                          }));
}

void VideoAdSdk::Show(std::string_view placementId, ShowListener* listener) {
  S().forgotten.erase(listener);
  const std::string placement(placementId);
  auto fail = [placement, listener](ShowError error, std::string message) {
    Later(listener, [placement, listener, error, message] {
      if (listener) listener->OnShowFailure(placement, error, message);
    });
  };
  if (!S().initialized) return fail(ShowError::NotInitialized, "The SDK is not initialised.");
  if (!S().loaded.contains(placement)) return fail(ShowError::NotReady, "The placement is not loaded.");
  const bool rewarded = IsRewardedPlacement(placement);
  const int generation = S().generation;
  AdScreen::AdEvents events;
  events.clicked = [placement, listener, generation] {
    if (generation == S().generation && !S().forgotten.contains(listener) && listener) listener->OnShowClick(placement);
  };
  // The handlers outlive this call, so they own a copy of the placement id and check at the time
  // of the event whether the listener may still be called. A countdown that ended gives Completed,
  // an earlier close Skipped.
  events.closed = [placement, listener, generation](bool countdownEnded) {
    if (generation != S().generation || S().forgotten.contains(listener) || !listener) return;
    listener->OnShowComplete(placement, countdownEnded ? ShowCompletionState::Completed : ShowCompletionState::Skipped);
  };
  const auto kind = rewarded ? AdScreen::Kind::VideoRewarded : AdScreen::Kind::VideoInterstitial;
  // The placement is erased only after the screen accepts the ad: when another ad is in the way it
  // stays loaded and can be shown later.
  if (!AdScreen::OpenAd(kind, AdNetworkTuning::ShowSeconds(), std::move(events))) {
    return fail(ShowError::AlreadyShowing, "The ad could not be shown: another full-screen ad is on screen or there is no screen.");
  }
  S().loaded.erase(placement);
  // Called directly, so OnShowStart runs before Show returns, unlike the failures, which arrive at
  // a later drain.
  if (listener) listener->OnShowStart(placement);
}

// Compares addresses only. An object that implements several listener interfaces has a separate
// address for each, and must forget each one.
void VideoAdSdk::Forget(const void* listener) { S().forgotten.insert(listener); }

void VideoAdSdk::ResetClassState() {
  // The counter has to survive the wipe. Going from 0 to 1, an answer made in generation 0 is
  // dropped; if State{} put it back to 0, that old answer would match again.
  const int generation = S().generation + 1;
  S() = State{};
  S().generation = generation;
}

}  // namespace game
