// Feeds arbitrary bytes to the prefab and bundle loaders: bytes that start like a zip archive are
// loaded as a bundle file (every asset it lists made into its kind, prefabs instantiated); any other
// bytes are read as prefab JSON and instantiated. Either ends in objects or a clean error, never a
// crash, and leaves no object behind once destroyed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ResetRegistry.h"
#include "engine/platform/Settings.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteSheet.h"
#include "engine/video/VideoClip.h"

namespace {

// Smaller limits than the game's, so that each input stays quick; the checks are the same.
void FuzzLimits() {
  for (const char* limit : {"prefab_max_objects=2000", "zip_entry_max_bytes=4194304", "image_max_pixels=1048576"})
    engine::Settings::Apply(limit);
}

void Build(const std::shared_ptr<engine::Prefab>& prefab) {
  if (prefab == nullptr) return;
  engine::GameObject* made = prefab->Instantiate();
  if (made != nullptr) engine::Object::DestroyImmediate(made);
}

void LoadBundle(const std::filesystem::path& file) {
  const auto bundle = engine::AssetBundle::LoadFromFile(file);
  if (bundle == nullptr) return;
  for (const std::string& name : bundle->GetAllAssetNames()) {
    switch (*bundle->KindOf(name)) {
      case engine::AssetKind::Audio: bundle->LoadAsset<const engine::AudioClip>(name); break;
      case engine::AssetKind::Sprite: bundle->LoadAsset<engine::Sprite>(name); break;
      case engine::AssetKind::SpriteSheet: bundle->LoadAsset<engine::SpriteSheet>(name); break;
      case engine::AssetKind::Prefab: Build(bundle->LoadAsset<engine::Prefab>(name)); break;
      case engine::AssetKind::Video: bundle->LoadAsset<const engine::VideoClip>(name); break;
      default: bundle->LoadText(name); break;
    }
  }
  bundle->Unload(true);
}

}  // namespace

// Generated from the fuzzer's modules (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  vantu_register_linked_modules();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vantu-fuzz-bundle-" + std::to_string(::getpid()));
  static const bool quiet = [] {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    return true;
  }();
  static_cast<void>(quiet);
  engine::ResetRegistry::ResetAll();
  engine::Settings::Reset();
  FuzzLimits();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.starts_with("PK")) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));
    LoadBundle(file);
  } else {
    Build(engine::Prefab::Parse(bytes, "fuzz"));
  }
  if (engine::ObjectSlots::LiveCount() != 0) __builtin_trap();  // an instance left objects behind
  engine::ResetRegistry::ResetAll();
  return 0;
}
