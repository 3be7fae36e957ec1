#include "engine/core/Transfers.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/HeadlessDriver.h"

namespace {

// While a transfer is in flight a headless frame lasts at least its step of real time, so a
// download has the seconds the virtual clock counts; without one, frames run as fast as they can.
TEST(Transfers, HeadlessFramesKeepToRealTimeWhileATransferIsInFlight) {
  engine::HeadlessDriver driver(engine::HeadlessDriver::Options{1.0 / 20, 1});
  const auto start = std::chrono::steady_clock::now();
  {
    const engine::Transfers::Scope transfer;
    EXPECT_EQ(engine::Transfers::InFlight(), 1);
    driver.Step(5);
  }
  EXPECT_EQ(engine::Transfers::InFlight(), 0);
  // Four waits of a step between five frames: never shorter than 0.2 s.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  driver.Step(1000);  // unpaced: a thousand frames of 50 ms would take 50 s
}

}  // namespace
