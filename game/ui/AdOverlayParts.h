#pragma once
// Building blocks of the ad overlays, which are made in code rather than from prefabs: a root with
// its own canvas above the panel layer (kept across scene loads), and children placed by anchors
// with a picture, a text or a button.
#include <functional>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game::adoverlay {

/// Where a child sits: its anchors (min, max), pivot, position and size in canvas units.
struct Place {
  engine::Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  engine::Vec2 position{0, 0}, size{100, 100};
};
inline constexpr Place kFullScreen{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};

/// A root object named `name` with a canvas at `sortingOrder`, kept across scene loads.
engine::GameObject* MakeRoot(std::string_view name, int sortingOrder);
engine::GameObject* MakeChild(engine::GameObject* parent, std::string_view name, const Place& place);
/// An image of the resource picture `sprite`, untinted; a flat `color` only where the picture is missing.
engine::Image* AddPicture(engine::GameObject* object, std::string_view sprite, engine::Color color);
engine::Text* AddLabel(engine::GameObject* object, std::string_view text, int fontSize, engine::Color color);
/// Makes the object a button calling `click`.
void AddClick(engine::GameObject* object, std::function<void()> click);

}  // namespace game::adoverlay
