/*
 * Builds a sprite that spans a whole texture, keeping the default pivot and scale.
 */
#include "engine/render/Sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Whole(std::shared_ptr<Texture> texture, std::string name) {
  if (texture == nullptr) return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::move(name);
  // Must come before the move below, which empties `texture`.
  sprite->rect = {0, 0, texture->width(), texture->height()};
  sprite->texture = std::move(texture);
  return sprite;
}

}  // namespace engine
