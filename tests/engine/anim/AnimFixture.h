#pragma once
// Controllers read from JSON text with sprites made in memory (named, without pictures), and the
// warning lines the engine logs meanwhile.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

namespace animtest {

class AnimTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
      if (level != engine::LogLevel::Info) lines_.emplace_back(line);
    });
  }
  void TearDown() override { engine::Log::SetSink(previous_); }

  /// Every name is a sprite except those starting with "missing".
  engine::SpriteLookup Sprites() {
    return [this](std::string_view name) -> std::shared_ptr<engine::Sprite> {
      if (name.starts_with("missing")) return nullptr;
      auto& sprite = sprites_[std::string(name)];
      if (!sprite) {
        sprite = std::make_shared<engine::Sprite>();
        sprite->name = std::string(name);
      }
      return sprite;
    };
  }

  std::shared_ptr<const engine::AnimatorController> Controller(std::string_view json) {
    auto parsed = engine::AnimatorController::Parse(json, "test_sprite", Sprites());
    EXPECT_TRUE(parsed.ok()) << parsed.error().Message();
    return parsed ? parsed.value() : nullptr;
  }

  std::map<std::string, std::shared_ptr<engine::Sprite>> sprites_;
  std::vector<std::string> lines_;
  engine::Log::Sink previous_;
};

}  // namespace animtest
