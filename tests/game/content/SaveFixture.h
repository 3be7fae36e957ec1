#pragma once
// A preferences store in a fresh temporary folder, the legacy file's place beside it, and the
// error lines logged while a test runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "tests/support/TempDir.h"

namespace game::testing_support {

class SaveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
      if (level == engine::LogLevel::Error) errors.emplace_back(text);
    });
    DataManager::savePath = legacyFile().string();
    ASSERT_TRUE(engine::Preferences::Open(storeFile()));
  }
  void TearDown() override {
    engine::Preferences::Close();
    engine::Log::SetSink(std::move(previous_));
  }
  std::filesystem::path storeFile() const { return dir_.path() / "prefs.sqlite3"; }
  std::filesystem::path legacyFile() const { return dir_.path() / "SavaData" / "data.json"; }
  engine::Preferences& store() { return *engine::Preferences::Current(); }
  /// Closes and reopens the store, starts from a fresh record and loads it.
  SaveData Reload() {
    engine::Preferences::Close();
    EXPECT_TRUE(engine::Preferences::Open(storeFile()));
    SaveData::Instance() = SaveData{};
    DataManager::LoadGameDataFromJson();
    return SaveData::Instance();
  }

  std::vector<std::string> errors;

 private:
  TempDir dir_;
  engine::Log::Sink previous_;
};

}  // namespace game::testing_support
