/*
 * Simulates an ad network: consent, start-up, full-screen ads and banners, with answers that
 * arrive later as a real network's would. A load is checked for refusal, waits out the latency in
 * a routine on the main thread, draws success or failure, and then hands its answer to SdkThread,
 * which runs the callbacks in order. Consent and start-up answers go through the main thread's
 * queue instead. What is shared sits in one State, whose atomics may be read from either thread
 * and whose other fields belong to the main thread.
 */
#include "game/services/MainAdSdk.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Settings.h"
#include "engine/render/Screen.h"
#include "game/services/AdNetworkTuning.h"
#include "game/services/AdScreen.h"

namespace game {
namespace {

using AdError = MainAdSdk::AdError;

// The SDK's own thread: answers are queued with the time they were made and delivered in order.
class SdkThread {
 public:
  // A std::thread destroyed while still joinable ends the program, so the thread is joined first.
  ~SdkThread() { Stop(); }

  // The thread starts with the first task, and again with the first one after Stop. The time is
  // taken here, not at delivery, so a callback that asks Now() sees when its answer was made,
  // however late it runs.
  void Post(std::function<void()> task) {
    const double madeAt = MainAdSdk::Now();
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    tasks_.push_back(Task{madeAt, std::move(task)});
    wake_.notify_all();
  }

  // An empty queue is not enough, as the last task may still be running, hence busy_. Calling this
  // from a task would wait forever, because busy_ stays true until that task returns.
  void WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
  }

  // Lets the task being delivered finish, drops the rest and ends the thread.
  void Stop() {
    std::thread ending;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      tasks_.clear();
      wake_.notify_all();
      // The handle is moved out under the lock and joined without it: Run needs the mutex to
      // finish, so joining while holding it would deadlock. For the same reason a task must not
      // call Stop, as it would be joining its own thread.
      ending = std::move(thread_);
    }
    if (ending.joinable()) ending.join();
    std::lock_guard lock(mutex_);
    // Cleared once the old thread has ended, so that a later Post can start a new one that does
    // not quit at once.
    stop_ = false;
    idle_.notify_all();
  }

  // Thread-local, so it reads true on the thread that executes Run and false on the others;
  // OnSdkThread and Now rely on this.
  static inline thread_local bool onThread = false;
  static inline thread_local double stamp = 0;

 private:
  struct Task {
    double stamp;
    std::function<void()> run;
  };

  void Run() {
    onThread = true;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
      // Tested before the queue is touched, so a stop wins over waiting tasks.
      if (stop_) break;
      Task task = std::move(tasks_.front());
      tasks_.pop_front();
      // Set in the same locked stretch as the pop, so WaitIdle never sees an empty queue with the
      // task not yet accounted for.
      busy_ = true;
      // Tasks run unlocked, because the callbacks in them may start loads or show ads that Post
      // again.
      lock.unlock();
      stamp = task.stamp;
      task.run();
      task.run = nullptr;  // whatever it holds goes before the thread counts as idle
      lock.lock();
      busy_ = false;
      if (tasks_.empty()) idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Task> tasks_;
  std::thread thread_;
  bool busy_ = false, stop_ = false;
};

SdkThread& Thread() {
  static SdkThread thread;
  return thread;
}

// Consent as the device remembers it across runs.
enum class ConsentStatus : int { Unknown = 0, Required = 1, NotRequired = 2, Obtained = 3 };
constexpr const char* kConsentKey = "main_ad_sdk_consent";

struct State {
  std::atomic<int> consent{static_cast<int>(ConsentStatus::Unknown)};
  std::atomic<bool> consentRead{false};
  std::atomic<bool> partnerConsent{false};
  std::atomic<bool> initialized{false};
  std::atomic<int> serial{0};
  // Main thread only.
  AdNetworkTuning::Draws draws;
  std::vector<std::pair<int, std::function<void(MainAdSdk::AppState)>>> appListeners;
  int nextAppListener = 1;
  int engineListener = 0;
  // Weak, so this record does not keep alive a view its owner has let go.
  std::weak_ptr<MainAdSdk::BannerView> bannerOnScreen;
};

State& S() {
  static State state;
  return state;
}

ConsentStatus Consent() { return static_cast<ConsentStatus>(S().consent.load()); }

// The status an earlier run left on the device, read once the consent is first asked for.
void ReadStoredConsent() {
  State& s = S();
  // The stored value is read once. SetConsent raises the same flag, so an older value from the
  // device cannot overwrite a fresh one.
  if (s.consentRead.exchange(true)) return;
  if (engine::Preferences* store = engine::Preferences::Current()) {
    s.consent = store->GetInt(kConsentKey, static_cast<int>(ConsentStatus::Unknown));
  }
}

void SetConsent(ConsentStatus status) {
  S().consent = static_cast<int>(status);
  S().consentRead = true;
  if (engine::Preferences* store = engine::Preferences::Current()) store->SetInt(kConsentKey, static_cast<int>(status));
}

// Runs `work` on the main thread: now when called there, else at the next drain of the queue.
void OnMain(std::function<void()> work) {
  if (!MainAdSdk::OnSdkThread()) return work();
  auto shared = std::make_shared<std::function<void()>>(std::move(work));
  engine::MainThreadQueue::Post([shared] { (*shared)(); });
}

// Runs `work` on the main thread at the next drain (a frame later, as the SDK answers).
void Later(std::function<void()> work) {
  auto shared = std::make_shared<std::function<void()>>(std::move(work));
  engine::MainThreadQueue::Post([shared] { (*shared)(); });
}

engine::Routine AfterLatency(std::function<void()> work) {
  // `work` is a by-value parameter, so the coroutine keeps its own copy across the wait; a
  // reference could dangle by then.
  co_await engine::WaitRealtime(AdNetworkTuning::LatencySeconds());
  work();
}

// Why a load fails before it is tried, if it does.
std::optional<AdError> Refusal(const std::string& unitId) {
  // The empty id is tested first, so it is reported as an invalid request even when the device is
  // offline.
  if (unitId.empty()) return AdError{MainAdSdk::kInvalidRequest, "Invalid request: the ad unit id is empty."};
  if (AdNetworkTuning::Offline()) return AdError{MainAdSdk::kNetworkError, "Network error: the device is offline."};
  return std::nullopt;
}

const AdError kNoFillError{MainAdSdk::kNoFill, "No fill."};

AdScreen::Kind ScreenKind(MainAdSdk::Format format) {
  switch (format) {
    case MainAdSdk::Format::Rewarded:
    case MainAdSdk::Format::RewardedInterstitial:
      return AdScreen::Kind::Rewarded;
    case MainAdSdk::Format::AppOpen:
      return AdScreen::Kind::AppOpen;
    case MainAdSdk::Format::Interstitial:
      // Leaves the switch for the return below, which also gives the function a result for a value
      // outside the enum.
      break;
  }
  return AdScreen::Kind::Interstitial;
}

// What one impression of the stand-in earns, in millionths of the currency.
const MainAdSdk::AdValue kImpressionValue{1500, "USD"};

}  // namespace

std::string MainAdSdk::AdError::ToString() const {
  return "Error Code:" + std::to_string(code) + ", Error Message:" + message;
}

void MainAdSdk::RequestConsentInfoUpdate(bool tagForUnderAgeOfConsent,
                                         std::function<void(std::optional<AdError>)> done) {
  // Read before the answer is queued, so CanRequestAds can already say yes from an earlier run's
  // consent, even if the update then fails offline.
  ReadStoredConsent();
  Later([tagForUnderAgeOfConsent, done = std::move(done)] {
    if (AdNetworkTuning::Offline()) {
      if (done) done(AdError{kNetworkError, "Consent information could not be updated: the device is offline."});
      return;
    }
    const bool required = engine::Settings::GetBool("ad_consent_required") || tagForUnderAgeOfConsent;
    if (!required) {
      SetConsent(ConsentStatus::NotRequired);
    } else if (Consent() != ConsentStatus::Obtained) {
      // An Obtained status is kept, so a player who has answered the form is not asked again on
      // the next update.
      SetConsent(ConsentStatus::Required);
    }
    if (done) done(std::nullopt);
  });
}

void MainAdSdk::LoadAndShowConsentFormIfRequired(std::function<void(std::optional<AdError>)> dismissed) {
  auto shared = std::make_shared<std::function<void(std::optional<AdError>)>>(std::move(dismissed));
  auto answer = [shared](std::optional<AdError> error) {
    if (*shared) (*shared)(std::move(error));
  };
  // An Unknown status also ends here without a form, so the consent update has to have answered
  // before this call if the form is to appear.
  if (Consent() != ConsentStatus::Required) return Later([answer] { answer(std::nullopt); });
  const bool shown = AdScreen::OpenConsentForm([answer](bool consented) {
    // Obtained records that the form was answered, whichever way: CanRequestAds turns true in both
    // cases, and the choice itself is stored under a separate key.
    SetConsent(ConsentStatus::Obtained);
    if (engine::Preferences* store = engine::Preferences::Current()) {
      store->SetInt("main_ad_sdk_personalised", consented ? 1 : 0);
    }
    answer(std::nullopt);
  });
  // The callback is held in a shared function because two closures carry it: the form's, and this
  // one for when no form opens.
  if (!shown) Later([answer] { answer(AdError{kInternalError, "The consent form could not be shown."}); });
}

bool MainAdSdk::CanRequestAds() {
  const ConsentStatus status = Consent();
  return status == ConsentStatus::NotRequired || status == ConsentStatus::Obtained;
}

void MainAdSdk::SetPartnerConsent(bool consent, std::string_view version) {
  S().partnerConsent = consent;
  engine::Log::Info("MainAdSdk: video partner consent " + std::string(consent ? "given" : "withheld") + " (" +
                    std::string(version) + ")");
}

bool MainAdSdk::PartnerConsent() { return S().partnerConsent; }

void MainAdSdk::Initialize(std::function<void(const std::vector<AdapterStatus>&)> done) {
  Later([done = std::move(done)] {
    S().initialized = true;
    // Read when the answer runs, not when Initialize is called, so a SetPartnerConsent made in
    // between still counts.
    const bool partner = S().partnerConsent.load();
    const std::vector<AdapterStatus> adapters{
        {"MainAdSdk", true, "Ready."},
        {"VideoPartnerAdapter", partner, partner ? "Ready." : "Waiting for the partner's consent."},
    };
    if (done) done(adapters);
  });
}

bool MainAdSdk::Initialized() { return S().initialized; }

int MainAdSdk::SubscribeAppState(std::function<void(AppState)> listener) {
  State& s = S();
  // One engine listener serves the whole list. It is added with the first subscription and stays
  // until ResetClassState, even if the list empties; 0 means not added.
  if (s.engineListener == 0) {
    s.engineListener = engine::Engine::AddApplicationPause([](bool paused) {
      const AppState state = paused ? AppState::Background : AppState::Foreground;
      auto& listeners = S().appListeners;
      for (std::size_t i = 0; i < listeners.size(); ++i) {
        auto call = listeners[i].second;  // a listener may unsubscribe itself
        if (call) call(state);
      }
    });
  }
  // Ids start at 1 and ResetClassState does not restart them, so an id from before a reset cannot
  // remove a newer listener.
  const int id = s.nextAppListener++;
  s.appListeners.emplace_back(id, std::move(listener));
  return id;
}

void MainAdSdk::UnsubscribeAppState(int id) {
  std::erase_if(S().appListeners, [id](const auto& entry) { return entry.first == id; });
}

bool MainAdSdk::OnSdkThread() { return SdkThread::onThread; }

void MainAdSdk::WaitIdle() { Thread().WaitIdle(); }

// Work posted from within a callback inherits the stamp of the task being delivered, so a chain of
// answers keeps the time of its origin.
double MainAdSdk::Now() { return SdkThread::onThread ? SdkThread::stamp : engine::Time::unscaledTimeAsDouble(); }

void MainAdSdk::ResetClassState() {
  // The thread is stopped first, so no callback is running on it while the state below is cleared.
  Thread().Stop();
  State& s = S();
  if (s.engineListener != 0) engine::Engine::RemoveApplicationPause(s.engineListener);
  s.engineListener = 0;
  s.appListeners.clear();
  s.consent = static_cast<int>(ConsentStatus::Unknown);
  // The value on the device is left alone; clearing this flag makes the next consent update read
  // it again, as a new run would.
  s.consentRead = false;
  s.partnerConsent = false;
  s.initialized = false;
  s.draws.Reset();
  s.bannerOnScreen.reset();
}

// ---------------------------------------------------------------------------------------------
// Full-screen ads

MainAdSdk::FullScreenAd::FullScreenAd(Format format, std::string unitId, int serial)
    : format_(format), unitId_(std::move(unitId)), serial_(serial) {}

void MainAdSdk::FullScreenAd::Load(Format format, std::string unitId, Extras extras, LoadAnswer answer) {
  struct Job {
    Format format;
    std::string unitId;
    Extras extras;
    LoadAnswer answer;
  };
  // The request is shared because it must outlive this call and is used by the refusal check, the
  // delayed part and the final delivery.
  auto job = std::make_shared<Job>(Job{format, std::move(unitId), std::move(extras), std::move(answer)});
  auto deliver = [job](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
    Thread().Post([job, ad = std::move(ad), error = std::move(error)] {
      if (job->answer) job->answer(ad, error);
    });
  };
  // Load may be called on the SDK's thread, but the random draws belong to the main thread, so the
  // work moves there first.
  OnMain([job, deliver] {
    if (auto refused = Refusal(job->unitId)) {
      engine::Log::Warning("MainAdSdk: load of \"" + job->unitId + "\" refused: " + refused->message);
      return deliver(nullptr, refused);
    }
    engine::Routines::Start(nullptr, AfterLatency([job, deliver] {
                              // Drawn once the latency has passed. Refused loads never get here,
                              // so they use up no draw and do not shift the outcomes of later
                              // loads.
                              if (S().draws.NextFails()) return deliver(nullptr, kNoFillError);
                              deliver(std::make_shared<FullScreenAd>(job->format, job->unitId, ++S().serial), std::nullopt);
                            }));
  });
}

// state_ starts at 0, which equals Loaded because it is the first enumerator; moving it would make
// new ads unshowable.
bool MainAdSdk::FullScreenAd::CanShowAd() const { return state_.load() == static_cast<int>(State::Loaded); }

void MainAdSdk::FullScreenAd::Show(std::function<void(Reward)> onReward) {
  // Needs an ad owned by a shared_ptr, as Load makes it. The closures below hold this reference,
  // so the ad lives until its events are delivered, even if the owner drops it.
  auto self = shared_from_this();
  auto fail = [self](AdError error) {
    Thread().Post([self, error] {
      if (self->OnAdFullScreenContentFailed) self->OnAdFullScreenContentFailed(error);
    });
  };
  if (!CanShowAd()) {
    const bool shown = state_.load() == static_cast<int>(State::Shown);
    return fail(shown ? AdError{kAlreadyShown, "The ad has already been shown."}
                      : AdError{kNotReady, "The ad has been destroyed."});
  }
  AdScreen::AdEvents events;
  events.rewardEarned = [self, onReward] {
    if (!onReward) return;
    Thread().Post([onReward] { onReward(Reward{1, "reward"}); });
  };
  events.clicked = [self] {
    Thread().Post([self] {
      if (self->OnAdClicked) self->OnAdClicked();
    });
  };
  events.closed = [self](bool) {
    Thread().Post([self] {
      if (self->OnAdFullScreenContentClosed) self->OnAdFullScreenContentClosed();
    });
  };
  if (!AdScreen::OpenAd(ScreenKind(format_), AdNetworkTuning::ShowSeconds(), std::move(events))) {
    return fail(AdError{kNoScreen, "The ad could not be shown: another full-screen ad is on screen or there is no screen."});
  }
  // Set after the screen has accepted the ad. A refused one stays Loaded, so CanShowAd remains
  // true and it can be tried again.
  state_ = static_cast<int>(State::Shown);
  Thread().Post([self] {
    if (self->OnAdFullScreenContentOpened) self->OnAdFullScreenContentOpened();
    if (self->OnAdImpressionRecorded) self->OnAdImpressionRecorded();
    // 1500 millionths is 0.0015 USD for an impression.
    if (self->OnAdPaid) self->OnAdPaid(kImpressionValue);
  });
}

// Marks the ad as unshowable but does not close one already on screen, whose events still arrive.
void MainAdSdk::FullScreenAd::Destroy() { state_ = static_cast<int>(State::Destroyed); }

std::string MainAdSdk::FullScreenAd::ResponseInfo() const {
  return "MainAdSdk response: ad #" + std::to_string(serial_) + " of unit \"" + unitId_ + "\" from adapter MainAdSdk";
}

// ---------------------------------------------------------------------------------------------
// Banner views

float MainAdSdk::BannerView::Density() { return std::max(1.0f, static_cast<float>(engine::Screen::width()) / 360.0f); }

int MainAdSdk::BannerView::AnchoredAdaptiveHeight(int widthDp) {
  // 15% of the width, rounded, then held between 50 and 90: 360 gives 54, 320 gives 48 and is
  // raised to 50, 800 gives 120 and is cut to 90.
  return std::clamp(static_cast<int>(static_cast<float>(widthDp) * 0.15f + 0.5f), 50, 90);
}

MainAdSdk::BannerView::BannerView(std::string unitId, int widthDp) : unitId_(std::move(unitId)), widthDp_(widthDp) {}

std::shared_ptr<MainAdSdk::BannerView> MainAdSdk::BannerView::Create(std::string unitId, int widthDp) {
  // Shared ownership is required: LoadAd, Arrived and Show take shared or weak references to the
  // view.
  return std::make_shared<BannerView>(std::move(unitId), widthDp);
}

void MainAdSdk::BannerView::LoadAd(Extras extras) {
  auto self = shared_from_this();
  // Numbers this load so the delayed part can tell whether it is still the newest. If a second
  // call raises loads_ to 2 during the wait, the first wakes with 1, sees the difference and ends
  // without an event. A refused load counts too, and so cancels an earlier one still waiting.
  const int load = ++loads_;
  extras_ = extras;
  if (auto refused = Refusal(unitId_)) {
    engine::Log::Warning("MainAdSdk: banner load of \"" + unitId_ + "\" refused: " + refused->message);
    Thread().Post([self, error = *refused] {
      if (self->OnBannerAdLoadFailed) self->OnBannerAdLoadFailed(error);
    });
    return;
  }
  engine::Routines::Start(nullptr, AfterLatency([self, load, extras = std::move(extras)] {
                            if (self->destroyed_ || load != self->loads_) return;  // a later load or the end of the view
                            if (S().draws.NextFails()) {
                              Thread().Post([self] {
                                if (self->OnBannerAdLoadFailed) self->OnBannerAdLoadFailed(kNoFillError);
                              });
                              return;
                            }
                            self->Arrived(extras);
                          }));
}

void MainAdSdk::BannerView::Arrived(Extras extras) {
  // Must come before Show, which puts nothing on screen while this is false.
  loaded_ = true;
  extras_ = std::move(extras);
  if (!hidden_) Show();
  auto self = shared_from_this();
  Thread().Post([self] {
    if (self->OnBannerAdLoaded) self->OnBannerAdLoaded();
    if (self->OnAdImpressionRecorded) self->OnAdImpressionRecorded();
    if (self->OnAdPaid) self->OnAdPaid(kImpressionValue);
  });
}

void MainAdSdk::BannerView::Show() {
  // Cleared before the early return, so a Show made while the ad is still loading takes effect
  // when it arrives.
  hidden_ = false;
  if (!loaded_ || destroyed_) return;
  // The screen has one banner place, and the view shown last owns it; Hide checks this record.
  S().bannerOnScreen = weak_from_this();
  AdScreen::ShowBanner(GetHeightInPixels());
  // The click handler stays with AdScreen, so it holds the view weakly and does nothing once the
  // view is gone.
  std::weak_ptr<BannerView> weak = weak_from_this();
  AdScreen::SetBannerClick([weak] {
    auto self = weak.lock();
    if (!self) return;
    Thread().Post([self] {
      if (self->OnAdClicked) self->OnAdClicked();
    });
  });
}

void MainAdSdk::BannerView::Hide() {
  hidden_ = true;
  // If another view has taken the place since, its banner and click handler are left alone; this
  // view is still marked hidden.
  if (S().bannerOnScreen.lock().get() != this) return;
  S().bannerOnScreen.reset();
  AdScreen::HideBanner();
  AdScreen::SetBannerClick(nullptr);
}

void MainAdSdk::BannerView::Destroy() {
  Hide();
  // Stops a load still waiting from arriving, and makes later Show calls do nothing.
  destroyed_ = true;
  loaded_ = false;
}

bool MainAdSdk::BannerView::Collapsible() const { return extras_.contains("collapsible"); }

float MainAdSdk::BannerView::GetHeightInPixels() const {
  // On a screen 1080 pixels wide the density is 3, so a view 360 units wide is 54 units high, or
  // 162 pixels.
  return static_cast<float>(AnchoredAdaptiveHeight(widthDp_)) * Density();
}

std::string MainAdSdk::BannerView::ResponseInfo() const {
  return "MainAdSdk response: banner of unit \"" + unitId_ + "\"" + (Collapsible() ? " (collapsible)" : "");
}

}  // namespace game
