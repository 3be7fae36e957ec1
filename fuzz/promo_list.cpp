// Fuzzes the promotion list reader: any bytes in, and every app read out must be safe to use as
// file and address paths (a package id, relative picture paths of plain names) and not the game.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "game/core/GameConfig.h"
#include "game/services/PlatformTool.h"
#include "game/services/PromoManager.h"

// Generated from the fuzzer's modules (vantu_link_registrations in cmake/Modules.cmake).
void vantu_register_linked_modules();

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  vantu_register_linked_modules();
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const game::AppData& app : game::PromoManager::ReadPromotionList(text, "fuzz")) {
    if (!game::PlatformTool::IsPackageId(app.packageName) || app.packageName == game::GameConfig::packName) __builtin_trap();
    if (app.appId != app.packageName) __builtin_trap();
    for (const std::string* path : {&app.iconPath_down, &app.gifPath_down, &app.bannerPath_down}) {
      if (!game::PromoManager::IsPicturePath(*path)) __builtin_trap();
      // No segment leaves the folder or starts at the root.
      const std::string slashed = "/" + *path + "/";
      if (path->starts_with('/') || slashed.find("/../") != std::string::npos) __builtin_trap();
    }
  }
  return 0;
}
