/*
 * Keeps the screen size in two file-wide ints that start at the defaults and are replaced together
 * by SetSize or the reset.
 */
#include "engine/render/Screen.h"

namespace engine {
namespace {

int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;

}  // namespace

void Screen::ResetClassState() {
  g_width = kDefaultWidth;
  g_height = kDefaultHeight;
}

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::SetSize(int width, int height) {
  // One bad side rejects the whole call, so both values stay above zero.
  if (width <= 0 || height <= 0) return;
  g_width = width;
  g_height = height;
}

}  // namespace engine
