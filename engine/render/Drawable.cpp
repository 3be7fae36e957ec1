/*
 * Keeps every drawable registered with the renderer from construction to destruction; a copy takes
 * the sorting and visibility settings but registers separately.
 */
#include "engine/render/Drawable.h"

#include "engine/render/Renderer.h"

namespace engine {

Drawable::Drawable() { Renderer::Register(this); }

Drawable::Drawable(const Drawable& other)
    : Component(other),
      sortingLayer(other.sortingLayer),
      sortingOrder(other.sortingOrder),
      layer(other.layer),
      visible(other.visible) {
  Renderer::Register(this);
}

Drawable::~Drawable() { Renderer::Unregister(this); }

}  // namespace engine
