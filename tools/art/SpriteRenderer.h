#pragma once
// Draws a sprite's shape list with Cairo. Shapes: rect, circle, ring, arc, star, heart, arrow,
// chevron, polygon, line, text (DejaVu Sans through Cairo's toy text) and group; each takes a fill
// (colour or linear/radial gradient), an outline, soft shadows or glows, an opacity, shapes drawn
// clipped inside it ("inner") and a transform. docs/content.md lists every field.
#include "tools/art/ArtBook.h"
#include "tools/art/Surface.h"

#include <string>

namespace tools::art {

/// Draws the sprite into a new image of its size; nothing and `error` when a shape is malformed.
Surface DrawSprite(const SpriteDesc& sprite, std::string& error);

/// Sets the font every text shape and label uses: DejaVu Sans, bold or regular, hinting off.
void SelectArtFont(cairo_t* cr, bool bold);

}  // namespace tools::art
