#pragma once
// Soft shadows and glows: the blurred alpha of a drawn layer, used as a mask for a flat colour.
#include "tools/art/Surface.h"

namespace tools::art {

/// An A8 image of the same size as `layer` holding its alpha blurred by about `radius` pixels
/// (three box passes, close to a Gaussian of sigma radius / 2). Pixels outside count as clear.
Surface BlurredAlpha(cairo_surface_t* layer, double radius);

}  // namespace tools::art
