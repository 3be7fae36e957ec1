#include "game/services/AdController.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"

namespace game {
namespace {

std::unique_ptr<AdController>& Stored() {
  static std::unique_ptr<AdController> controller;
  return controller;
}

// The stand-in's late answer, on the main thread after `seconds` of unscaled game time, so a
// rewarded ad watched over a paused game still ends.
engine::Routine AnswerAfter(AdController::AdAnswer action, float seconds, bool success) {
  co_await engine::WaitRealtime(seconds);
  action(success, AdType::OurAd);
}

}  // namespace

AdController& AdController::Instance() {
  auto& controller = Stored();
  if (!controller) {
    controller = std::make_unique<AdController>();
    controller->Init();
  }
  return *controller;
}

void AdController::ResetClassState() { Stored().reset(); }

void AdController::Init() { standin_ = AdStandin::FromSettings(); }

void AdController::ShowRewardAd(AdAnswer action, std::string_view msg, std::string_view msg2) {
  engine::Log::Info("AdController: rewarded ad for \"" + std::string(msg) + (msg2.empty() ? "" : "\" \"") +
                    std::string(msg2) + "\"");
  switch (standin_.mode) {
    case AdStandin::Mode::Silent:
      return;
    case AdStandin::Mode::RewardOk:
      engine::Routines::Start(nullptr,
                              AnswerAfter(std::move(action), static_cast<float>(standin_.rewardDelayMs) / 1000.0f, true));
      return;
    case AdStandin::Mode::None:
    case AdStandin::Mode::Inter:
    case AdStandin::Mode::RewardFail:
      action(false, AdType::OurAd);
      return;
  }
}

void AdController::ShowInterstitialAd(AdAnswer action) {
  if (standin_.mode == AdStandin::Mode::Silent) return;
  action(standin_.mode == AdStandin::Mode::Inter, AdType::OurAd);
}

bool AdController::IsInterstitialLoaded() const { return standin_.mode == AdStandin::Mode::Inter; }

bool AdController::IsAppOpenCanShow() const { return false; }

}  // namespace game
