#include "game/services/BannerViewController.h"

#include "engine/core/Log.h"

namespace game {

BannerViewController& BannerViewController::Instance() {
  static BannerViewController controller;
  return controller;
}

void BannerViewController::ResetClassState() { Instance() = BannerViewController{}; }

void BannerViewController::LoadAdOrigin() { engine::Log::Info("BannerViewController: standard banner requested"); }

void BannerViewController::SetIsBannerOrigin() {
  isBannerOrigin_ = true;
  engine::Log::Info("BannerViewController: the standard banner is the current form");
}

}  // namespace game
