#pragma once
// Bundles written in a fresh folder per test, small PNG and OGG bytes made in memory, and the
// warning lines the engine logs meanwhile.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"
#include "tools/common/OggWriter.h"

namespace assetstest {

inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BundleTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vantu-assets-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    previous_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
      if (level != engine::LogLevel::Info) lines_.emplace_back(line);
    });
  }
  void TearDown() override {
    engine::Log::SetSink(previous_);
    std::filesystem::remove_all(dir_);
  }

  /// A PNG of `w` x `h` pixels: the left half red, the right half blue.
  std::vector<std::uint8_t> Png(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect left{0, 0, w / 2, h}, right{w / 2, 0, w - w / 2, h};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    const auto file = dir_ / "picture.png";
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    return ReadFile(file);
  }

  /// Half a second of a 440 Hz tone, mono 48 kHz, as OGG bytes.
  static std::vector<std::uint8_t> Ogg() {
    std::vector<float> samples(24000);
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = 0.3f * std::sin(2 * 3.14159265f * 440 * static_cast<float>(i) / 48000);
    const std::string ogg = tools::EncodeOgg(samples, {});
    return {ogg.begin(), ogg.end()};
  }

  std::filesystem::path Pack(const std::string& name, const std::vector<engine::BundleAsset>& assets) {
    const auto file = dir_ / name;
    std::string error;
    EXPECT_TRUE(engine::PackAssetBundle(file, assets, &error)) << error;
    return file;
  }

  bool Logged(const std::string& line) const {
    for (const auto& l : lines_)
      if (l == line) return true;
    return false;
  }

  std::filesystem::path dir_;
  std::vector<std::string> lines_;
  engine::Log::Sink previous_;
};

}  // namespace assetstest
