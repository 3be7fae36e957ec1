// Feeds arbitrary bytes to the video clip loader and plays whatever it accepts to the end: every
// input ends in a clip that decodes (or stops with a warning) or in a clean error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ResetRegistry.h"
#include "engine/platform/Settings.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoDecoder.h"

// Generated from the fuzzer's modules (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  vantu_register_linked_modules();
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Settings::Reset();
  engine::Settings::Apply("image_max_pixels=262144");  // smaller than the game's, so each input stays quick
  auto clip = engine::VideoClip::FromMemory(std::vector<std::uint8_t>(data, data + size), "fuzz");
  if (!clip) return 0;
  auto decoder = engine::VideoDecoder::Open(clip.value());
  if (!decoder) return 0;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(clip.value()->width()) * clip.value()->height() * 4);
  for (int frame = 0; frame < 600; ++frame) {
    auto next = decoder.value()->Next();
    if (!next || !next.value()) break;
    decoder.value()->Convert(rgba.data(), clip.value()->width() * 4);
  }
  engine::ResetRegistry::ResetAll();
  return 0;
}
