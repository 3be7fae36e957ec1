#include "tools/video/StoryClips.h"

#include <algorithm>
#include <cmath>

namespace tools::video {
namespace {

constexpr double kW = 720, kH = 405, kPi = 3.14159265358979323846;

struct Rgb {
  double r, g, b;
};
// The four lanes' note colours and the HUD's.
constexpr Rgb kLanes[4] = {{0.76, 0.29, 0.60}, {0.00, 0.78, 0.95}, {0.07, 0.85, 0.36}, {0.98, 0.22, 0.25}};
constexpr Rgb kHudText{0.98, 0.96, 0.90};
constexpr Rgb kNight{0.06, 0.04, 0.16};

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double EaseOut(double t) { return 1 - (1 - t) * (1 - t); }

void Fill(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void Sky(cairo_t* cr, Rgb top, Rgb bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kH);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
}

// A note arrow of lane `lane` (0 left, 1 down, 2 up, 3 right) centred at x, y.
void Arrow(cairo_t* cr, int lane, double x, double y, double size, double alpha) {
  static constexpr double kTurns[4] = {1, 0.5, -0.5, 0};  // half turns from pointing right
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, kTurns[lane] * kPi);
  const double s = size / 2;
  cairo_move_to(cr, s, 0);
  cairo_line_to(cr, 0, -s);
  cairo_line_to(cr, 0, -s * 0.45);
  cairo_line_to(cr, -s, -s * 0.45);
  cairo_line_to(cr, -s, s * 0.45);
  cairo_line_to(cr, 0, s * 0.45);
  cairo_line_to(cr, 0, s);
  cairo_close_path(cr);
  Fill(cr, kLanes[lane], alpha);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, size * 0.06);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.8 * alpha);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void Caption(cairo_t* cr, const char* text, double size, double y, Rgb colour, double alpha) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  const double x = (kW - e.width) / 2 - e.x_bearing;
  cairo_move_to(cr, x + 3, y + 3);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.7 * alpha);
  cairo_show_text(cr, text);
  cairo_move_to(cr, x, y);
  Fill(cr, colour, alpha);
  cairo_show_text(cr, text);
}

// A standing figure (head and body) with its feet at x, y.
void Figure(cairo_t* cr, double x, double y, double height, Rgb body, Rgb trim) {
  const double w = height * 0.38;
  cairo_new_path(cr);
  cairo_move_to(cr, x - w / 2, y);
  cairo_curve_to(cr, x - w / 2, y - height * 0.5, x - w * 0.4, y - height * 0.72, x, y - height * 0.74);
  cairo_curve_to(cr, x + w * 0.4, y - height * 0.72, x + w / 2, y - height * 0.5, x + w / 2, y);
  cairo_close_path(cr);
  Fill(cr, body);
  cairo_fill(cr);
  cairo_arc(cr, x, y - height * 0.86, height * 0.14, 0, 2 * kPi);
  Fill(cr, body);
  cairo_fill(cr);
  cairo_set_line_width(cr, height * 0.03);
  Fill(cr, trim);
  cairo_move_to(cr, x - w * 0.3, y - height * 0.55);
  cairo_line_to(cr, x + w * 0.3, y - height * 0.55);
  cairo_stroke(cr);
}

// The rival steps into a spotlight while the notes rain down and the title comes up.
void RivalEntrance(cairo_t* cr, int i) {
  const double t = i / 30.0;
  Sky(cr, kNight, {0.25, 0.05, 0.30});
  for (int n = 0; n < 24; ++n) {
    const int lane = n % 4;
    const double x = 60 + ((n * 97) % 600);
    const double y = std::fmod(n * 53 + t * (120 + lane * 30), kH + 80) - 40;
    Arrow(cr, lane, x, y, 28, 0.35);
  }
  const double sweep = std::sin(t * 1.6) * 140;
  cairo_pattern_t* light = cairo_pattern_create_radial(kW / 2 + sweep, kH * 0.8, 10, kW / 2 + sweep, kH * 0.8, 190);
  cairo_pattern_add_color_stop_rgba(light, 0, 1, 0.95, 0.7, 0.55);
  cairo_pattern_add_color_stop_rgba(light, 1, 1, 0.95, 0.7, 0);
  cairo_set_source(cr, light);
  cairo_paint(cr);
  cairo_pattern_destroy(light);
  const double enter = EaseOut(Clamp01(t / 1.5));
  Figure(cr, kW + 120 - enter * (kW / 2 + 120), kH - 30, 230, {0.08, 0.05, 0.10}, kLanes[3]);
  const double title = Clamp01((t - 1.6) / 0.6);
  Caption(cr, "THE RIVAL", 64, 110, kHudText, title);
  Caption(cr, "steps up to the mic", 26, 150, kLanes[1], Clamp01((t - 2.3) / 0.5));
}

// The city at night rushing past a car window, lit windows and street lights flashing by.
void CityAtNight(cairo_t* cr, int i) {
  const double t = i / 30.0;
  Sky(cr, {0.02, 0.02, 0.08}, {0.18, 0.06, 0.28});
  struct Row {
    double speed, height, width, base;
    Rgb colour;
  };
  const Row rows[3] = {{160, 220, 70, 300, {0.10, 0.08, 0.22}},
                       {420, 170, 90, 340, {0.14, 0.10, 0.28}},
                       {900, 120, 120, 405, {0.05, 0.04, 0.10}}};
  for (int r = 0; r < 3; ++r) {
    const Row& row = rows[r];
    const double offset = std::fmod(t * row.speed, row.width * 2);
    for (int b = -1; b < static_cast<int>(kW / row.width) + 2; ++b) {
      const double x = b * row.width * 1.3 - offset;
      const double h = row.height * (0.6 + 0.4 * std::fabs(std::sin(b * 1.7 + r)));
      cairo_rectangle(cr, x, row.base - h, row.width, h);
      Fill(cr, row.colour);
      cairo_fill(cr);
      if (r < 2) {
        for (int wy = 0; wy < static_cast<int>(h / 22) - 1; ++wy) {
          for (int wx = 0; wx < 3; ++wx) {
            if (((b * 7 + wy * 3 + wx) % 5) == 0) continue;
            cairo_rectangle(cr, x + 10 + wx * (row.width - 20) / 3, row.base - h + 12 + wy * 22, 10, 10);
            Fill(cr, kLanes[(b + wx + wy) & 3], 0.75);
            cairo_fill(cr);
          }
        }
      }
    }
  }
  // Street lights sweep past every 0.4 s and flash the frame.
  const double phase = std::fmod(t, 0.4) / 0.4;
  cairo_set_source_rgba(cr, 1, 0.9, 0.6, 0.25 * std::pow(1 - phase, 3));
  cairo_paint(cr);
  Caption(cr, "MIDNIGHT, DOWNTOWN", 40, 70, kHudText, Clamp01(t / 0.5) * Clamp01((3.0 - t) / 0.4));
}

// The HUD's lettering: a bold caption filled with a white-to-gold gradient, a dark purple outline
// and a soft shadow below it.
void HudCaption(cairo_t* cr, const char* text, double size, double y, double alpha) {
  if (alpha <= 0) return;
  cairo_save(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  const double x = (kW - e.width) / 2 - e.x_bearing;
  for (int k = 4; k >= 1; --k) {  // the shadow, wider and fainter further out
    cairo_new_path(cr);
    cairo_move_to(cr, x + k * 1.5, y + k * 2.0);
    cairo_text_path(cr, text);
    cairo_set_source_rgba(cr, 0.05, 0.0, 0.12, 0.16 * alpha);
    cairo_set_line_width(cr, size * 0.1 + k * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, text);
  cairo_set_source_rgba(cr, 0.16, 0.03, 0.28, alpha);
  cairo_set_line_width(cr, size * 0.12);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, y - e.height, 0, y);
  cairo_pattern_add_color_stop_rgba(fill, 0, 1, 1, 1, alpha);
  cairo_pattern_add_color_stop_rgba(fill, 1, 1, 0.80, 0.36, alpha);
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  cairo_pattern_destroy(fill);
  cairo_restore(cr);
}

// The HUD's purple backdrop, dimmed by `light` (1 lit, 0 black).
void HudBackdrop(cairo_t* cr, double light) {
  Sky(cr, {0.30 * light, 0.12 * light, 0.52 * light}, {0.08 * light, 0.02 * light, 0.18 * light});
}

// A heart centred on the origin, `s` from its middle to a lobe's edge.
void HeartPath(cairo_t* cr, double s) {
  cairo_new_path(cr);
  cairo_move_to(cr, 0, -0.45 * s);
  cairo_curve_to(cr, -0.25 * s, -1.05 * s, -1.15 * s, -0.95 * s, -1.0 * s, -0.15 * s);
  cairo_curve_to(cr, -0.9 * s, 0.35 * s, -0.35 * s, 0.6 * s, 0, 0.95 * s);
  cairo_curve_to(cr, 0.35 * s, 0.6 * s, 0.9 * s, 0.35 * s, 1.0 * s, -0.15 * s);
  cairo_curve_to(cr, 1.15 * s, -0.95 * s, 0.25 * s, -1.05 * s, 0, -0.45 * s);
  cairo_close_path(cr);
}

// The HUD's heart: a pink-to-red body with a thin white rim.
void Heart(cairo_t* cr, double s) {
  HeartPath(cr, s);
  cairo_pattern_t* body = cairo_pattern_create_linear(0, -s, 0, s);
  cairo_pattern_add_color_stop_rgb(body, 0, 1.0, 0.45, 0.62);
  cairo_pattern_add_color_stop_rgb(body, 1, 0.78, 0.05, 0.22);
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(body);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  cairo_set_line_width(cr, s * 0.05);
  cairo_stroke(cr);
}

// The heart beats twice, cracks and bursts into shards that fall away; "HEARTBROKEN".
void ShatteringHeart(cairo_t* cr, int i) {
  const double t = i / 30.0;
  HudBackdrop(cr, 1 - 0.5 * Clamp01((t - 0.8) / 1.0));
  constexpr double kBreak = 0.7, kSize = 95;
  const double cx = kW / 2, cy = kH * 0.42;
  if (t < kBreak) {
    const double beat = 1 + 0.08 * std::pow(std::sin(t / kBreak * 2 * kPi), 2);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, beat, beat);
    Heart(cr, kSize);
    if (t > kBreak * 0.6) {  // the crack runs down the middle
      const double run = Clamp01((t - kBreak * 0.6) / (kBreak * 0.4));
      cairo_move_to(cr, 0, -0.45 * kSize);
      cairo_line_to(cr, -0.12 * kSize, -0.1 * kSize);
      cairo_line_to(cr, 0.1 * kSize, 0.25 * kSize);
      cairo_line_to(cr, -0.05 * kSize, -0.45 * kSize + run * 1.4 * kSize);
      cairo_set_source_rgba(cr, 0.2, 0.0, 0.1, 0.9);
      cairo_set_line_width(cr, 5);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  } else {
    // Six wedges of the heart, each flung out from the middle, turning and falling.
    constexpr int kShards = 6;
    const double since = t - kBreak;
    for (int k = 0; k < kShards; ++k) {
      const double a0 = k * 2 * kPi / kShards + 0.3, a1 = (k + 1) * 2 * kPi / kShards + 0.3;
      const double mid = (a0 + a1) / 2;
      const double speed = 150 + 40 * (k % 3);
      const double dx = std::cos(mid) * speed * since;
      const double dy = std::sin(mid) * speed * since + 260 * since * since;
      cairo_save(cr);
      cairo_translate(cr, cx + dx, cy + dy);
      cairo_rotate(cr, (k % 2 ? 1 : -1) * since * 2.2);
      cairo_move_to(cr, 0, 0);
      cairo_line_to(cr, std::cos(a0) * 3 * kSize, std::sin(a0) * 3 * kSize);
      cairo_line_to(cr, std::cos(a1) * 3 * kSize, std::sin(a1) * 3 * kSize);
      cairo_close_path(cr);
      cairo_clip(cr);
      cairo_push_group(cr);
      Heart(cr, kSize);
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, Clamp01(1 - since / 1.2));
      cairo_restore(cr);
    }
  }
  HudCaption(cr, "HEARTBROKEN", 62, kH - 60, Clamp01((t - 0.9) / 0.4));
}

// A rainbow of the lanes' and HUD's colours sweeps across the stage and the lights go with it;
// "RAINBOW'S END".
void RainbowWipe(cairo_t* cr, int i) {
  const double t = i / 30.0;
  static constexpr Rgb kBands[7] = {{0.98, 0.22, 0.25}, {1.0, 0.55, 0.15}, {1.0, 0.88, 0.25}, {0.07, 0.85, 0.36},
                                    {0.00, 0.78, 0.95}, {0.35, 0.35, 0.95}, {0.76, 0.29, 0.60}};
  constexpr double kBand = 70, kSlant = 160;
  HudBackdrop(cr, 1);
  for (int n = 0; n < 8; ++n) Arrow(cr, n % 4, 110 + n * 72, kH * 0.45 + (n % 2) * 40, 44, 0.9);
  // The front crosses the frame in 2.6 s, slow at both ends; behind the last band the stage is dark.
  const double u = Clamp01(t / 2.6);
  const double front = -kSlant + u * u * (3 - 2 * u) * (kW + 2 * kSlant + 7 * kBand);
  const double tail = front - 7 * kBand;
  cairo_move_to(cr, -kSlant, 0);
  cairo_line_to(cr, tail + kSlant, 0);
  cairo_line_to(cr, tail, kH);
  cairo_line_to(cr, -kSlant, kH);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 0.04, 0.01, 0.08, 0.92);
  cairo_fill(cr);
  for (int b = 0; b < 7; ++b) {
    const double right = front - b * kBand, left = right - kBand;
    cairo_move_to(cr, left + kSlant, 0);
    cairo_line_to(cr, right + kSlant, 0);
    cairo_line_to(cr, right, kH);
    cairo_line_to(cr, left, kH);
    cairo_close_path(cr);
    Fill(cr, kBands[b], 0.95);
    cairo_fill(cr);
  }
  HudCaption(cr, "RAINBOW'S END", 60, kH * 0.55, Clamp01((t - 1.3) / 0.5));
}

// The stage's three spotlights go out one after another, the notes drain grey and the stage fades
// to black; "LIGHTS OUT".
void FadingStage(cairo_t* cr, int i) {
  const double t = i / 30.0;
  const double dim = 1 - 0.85 * Clamp01((t - 0.9) / 0.9);
  HudBackdrop(cr, dim);
  // The floor, in perspective.
  cairo_move_to(cr, 120, kH * 0.62);
  cairo_line_to(cr, kW - 120, kH * 0.62);
  cairo_line_to(cr, kW, kH);
  cairo_line_to(cr, 0, kH);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 0.20 * dim, 0.08 * dim, 0.32 * dim, 1);
  cairo_fill(cr);
  for (int s = 0; s < 3; ++s) {
    const double on = 1 - Clamp01((t - 0.25 - s * 0.3) / 0.15);
    if (on <= 0) continue;
    const double x = kW * (0.25 + s * 0.25);
    cairo_pattern_t* cone = cairo_pattern_create_linear(0, 0, 0, kH);
    cairo_pattern_add_color_stop_rgba(cone, 0, 1, 0.95, 0.8, 0.55 * on);
    cairo_pattern_add_color_stop_rgba(cone, 1, 1, 0.95, 0.8, 0.10 * on);
    cairo_move_to(cr, x - 20, 0);
    cairo_line_to(cr, x + 20, 0);
    cairo_line_to(cr, x + 110, kH * 0.9);
    cairo_line_to(cr, x - 110, kH * 0.9);
    cairo_close_path(cr);
    cairo_set_source(cr, cone);
    cairo_fill(cr);
    cairo_pattern_destroy(cone);
  }
  const double grey = Clamp01(t / 1.2);
  for (int n = 0; n < 4; ++n) {
    const double x = kW * 0.2 + n * kW * 0.2, y = kH * 0.74;
    Arrow(cr, n, x, y, 52, dim);
    cairo_set_source_rgba(cr, 0.45 * dim, 0.45 * dim, 0.45 * dim, grey * 0.8);  // the colour drains
    cairo_arc(cr, x, y, 24, 0, 2 * kPi);
    cairo_fill(cr);
  }
  HudCaption(cr, "LIGHTS OUT", 64, kH * 0.38, Clamp01((t - 1.0) / 0.4));
}

}  // namespace

WebmSettings StoryClipSettings() { return WebmSettings{720, 405, 30, 400'000}; }

std::vector<StoryClip> StoryClips() {
  std::vector<StoryClip> clips;
  clips.push_back({"Stage/scene37/story_0", true, 120, &RivalEntrance});
  clips.push_back({"Stage/scene37/story_1", true, 90, &CityAtNight});
  // The defeat clips the results display plays before the revive offer, each as long as its wait.
  clips.push_back({"Video/defeat_0", false, 60, &ShatteringHeart});
  clips.push_back({"Video/defeat_1", false, 90, &RainbowWipe});
  clips.push_back({"Video/defeat_2", false, 60, &FadingStage});
  return clips;
}

}  // namespace tools::video
