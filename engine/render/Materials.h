#pragma once
// The built-in materials a SpriteRenderer draws with, by name. "Sprites/Default" draws the
// renderer's own sprite; "BG/VideoMaterial" (or any other name) draws the picture of the source the
// renderer is linked to (a video player's frame) over the renderer's quad.
#include <string_view>

namespace engine {

struct Materials {
  static constexpr std::string_view kSpritesDefault = "Sprites/Default";
  static constexpr std::string_view kVideo = "BG/VideoMaterial";
};

}  // namespace engine
