/*
 * Paints one frame of the advert at a time, working out the whole picture from the frame number.
 * DrawAdClip turns the index into seconds, covers the frame with the sky, adds the clouds, then
 * layers the title, the board and the call to play, each with its own fade. Nothing is carried
 * over from one frame to the next. The helpers share the context's current path, so a shape drawn
 * after text has to begin a new path or sub-path.
 */
#include "tools/video/AdClip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tools::video {
namespace {

constexpr int kFps = 20;
constexpr double kW = 352, kH = 624, kSeconds = 15, kPi = 3.14159265358979323846;

struct Rgb {
  double r, g, b;
};
constexpr Rgb kTileColours[4] = {{0.98, 0.45, 0.55}, {0.35, 0.70, 1.00}, {0.50, 0.90, 0.55}, {1.00, 0.80, 0.30}};
constexpr Rgb kInk{0.10, 0.14, 0.32};

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double EaseOut(double t) { return 1 - (1 - t) * (1 - t); }

void Fill(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Only builds the path; the caller fills it. cairo joins the four corner arcs with straight edges,
// and the new sub-path stops a line from the previous point. The radius must not exceed half the
// shorter side: 36 on a height of 72 gives fully round ends.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

void Sky(cairo_t* cr, double t) {
  // Morning blue drifting to a sunset pink over the clip.
  const double k = Clamp01(t / kSeconds);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kH);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.30 + 0.45 * k, 0.55 - 0.15 * k, 0.95 - 0.25 * k);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.80 + 0.15 * k, 0.90 - 0.20 * k, 1.00 - 0.25 * k);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  // The context holds its own reference to the pattern, so this releases only ours.
  cairo_pattern_destroy(p);
}

void Cloud(cairo_t* cr, double x, double y, double s, double alpha) {
  cairo_new_path(cr);  // no line from where the last text ended
  cairo_set_source_rgba(cr, 1, 1, 1, alpha);
  // The three circles are filled as one path, so their overlaps don't show up as more opaque
  // patches.
  cairo_arc(cr, x, y, s * 0.5, 0, 2 * kPi);
  cairo_arc(cr, x + s * 0.45, y - s * 0.2, s * 0.42, 0, 2 * kPi);
  cairo_arc(cr, x + s * 0.9, y, s * 0.45, 0, 2 * kPi);
  cairo_fill(cr);
}

void Text(cairo_t* cr, const char* text, double size, double y, Rgb colour, double alpha, bool bold = true) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  // Centres the visible ink rather than the text origin: a width of 100 with a bearing of 4 gives
  // x = 122, so the ink runs from 126 to 226 around the middle, 176.
  const double x = (kW - e.width) / 2 - e.x_bearing;
  cairo_move_to(cr, x + 2, y + 2);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.25 * alpha);
  cairo_show_text(cr, text);
  cairo_move_to(cr, x, y);
  Fill(cr, colour, alpha);
  cairo_show_text(cr, text);
}

// The board: four cloud columns with tiles falling to the tap line; a tile reaching it flashes.
void Board(cairo_t* cr, double t, double alpha) {
  const double left = 30, width = kW - 60, column = width / 4, line = 500;
  cairo_set_source_rgba(cr, 1, 1, 1, 0.25 * alpha);
  RoundRect(cr, left, 90, width, 470, 18);
  cairo_fill(cr);
  for (int c = 1; c < 4; ++c) {
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5 * alpha);
    cairo_rectangle(cr, left + c * column - 1, 100, 2, 450);
    cairo_fill(cr);
  }
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9 * alpha);
  cairo_rectangle(cr, left + 6, line, width - 12, 4);
  cairo_fill(cr);
  constexpr double kBeat = 0.5;  // a tile every half second
  for (int n = 0; n < 40; ++n) {
    const double due = 3.0 + n * kBeat;
    // Tiles fall 260 pixels a second and meet the line exactly when due; one second earlier the
    // tile is at 240.
    const double y = line - (due - t) * 260;
    // Skips tiles still above the board or more than 40 pixels past the line, which is about 0.15
    // s after they were due, just as the flash ends.
    if (y < 60 || y > line + 40) continue;
    // Spreads the tiles over the lanes in a fixed pattern that starts 0, 3, 2, 2, 1.
    const int lane = (n * 7 + n / 3) % 4;
    // Is 1 at the due time and falls to 0 at 0.15 s on either side; the ring below widens from 20
    // to 50 pixels as it fades.
    const double hit = Clamp01(1 - std::fabs(t - due) / 0.15);
    Fill(cr, kTileColours[lane], alpha);
    RoundRect(cr, left + lane * column + 6, y - 46, column - 12, 46, 10);
    cairo_fill(cr);
    if (hit > 0) {
      cairo_new_path(cr);
      cairo_set_source_rgba(cr, 1, 1, 1, hit * alpha);
      cairo_arc(cr, left + (lane + 0.5) * column, line, 20 + 30 * (1 - hit), 0, 2 * kPi);
      cairo_set_line_width(cr, 5);
      cairo_stroke(cr);
    }
  }
  // The score counts the tiles that reached the line.
  const int score = std::clamp(static_cast<int>((t - 3.0) / kBeat) + 1, 0, 40) * 100;
  char text[32];
  std::snprintf(text, sizeof text, "%d", score);
  Text(cr, text, 40, 70, {1, 1, 1}, alpha);
}

}  // namespace

int AdClipFrames() { return static_cast<int>(kSeconds * kFps); }

WebmSettings AdClipSettings() { return WebmSettings{static_cast<int>(kW), static_cast<int>(kH), kFps, 300'000}; }

void DrawAdClip(cairo_t* cr, int index) {
  const double t = static_cast<double>(index) / kFps;
  Sky(cr, t);
  for (int n = 0; n < 6; ++n) {
    // Each cloud drifts right at its own speed and wraps after 512 pixels, staying between -120
    // and 392. Cloud 5 starts at 295 and is at -89 after 4 s.
    const double x = std::fmod(n * 83 + t * (12 + n * 4), kW + 160) - 120;
    Cloud(cr, x, 120 + n * 95, 60 + (n % 3) * 20, 0.55);
  }
  // 0-3 s: the title; 3-12 s: the board playing; 12-15 s: the call to play.
  const double title = Clamp01(t / 0.8) * (1 - Clamp01((t - 2.6) / 0.4));
  if (title > 0) {
    // The title starts 60 pixels low and settles by 0.8 s; at 0.4 s the easing has reached 0.75,
    // leaving 15 pixels.
    const double rise = (1 - EaseOut(Clamp01(t / 0.8))) * 60;
    Text(cr, "Sky Tiles", 64, 300 + rise, kInk, title);
    Text(cr, "tap to the beat of the clouds", 20, 345 + rise, kInk, title, false);
  }
  // The board fades in from 2.8 s while the title is still leaving, and out from 12.0 s as the
  // closing text arrives, so the scenes blend into each other.
  const double board = Clamp01((t - 2.8) / 0.4) * (1 - Clamp01((t - 12.0) / 0.4));
  if (board > 0) Board(cr, t, board);
  const double end = Clamp01((t - 12.2) / 0.5);
  if (end > 0) {
    Text(cr, "Sky Tiles", 60, 260, kInk, end);
    const double pulse = 1 + 0.05 * std::sin((t - 12.2) * 2 * kPi * 1.5);
    // Moving the origin to the button's centre before scaling makes it pulse in place. The restore
    // puts back frame coordinates, so the label below keeps its size.
    cairo_save(cr);
    cairo_translate(cr, kW / 2, 380);
    cairo_scale(cr, pulse, pulse);
    Fill(cr, {0.20, 0.75, 0.40}, end);
    RoundRect(cr, -110, -36, 220, 72, 36);
    cairo_fill(cr);
    cairo_restore(cr);
    Text(cr, "PLAY FREE", 30, 391, {1, 1, 1}, end);
  }
}

}  // namespace tools::video
