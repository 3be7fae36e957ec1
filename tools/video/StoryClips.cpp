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

// The player loses: the figure sinks, the notes grey out and fall, and one of three captions shows.
void Defeat(cairo_t* cr, int i, int variant) {
  const double t = i / 30.0;
  static constexpr const char* kWords[3] = {"DEFEATED", "OUT OF TUNE", "THE CROWD WENT HOME"};
  const Rgb tint = variant == 0 ? Rgb{0.35, 0.02, 0.05} : variant == 1 ? Rgb{0.05, 0.05, 0.20} : Rgb{0.15, 0.15, 0.15};
  Sky(cr, {0.02, 0.0, 0.02}, tint);
  const double fall = EaseOut(Clamp01(t / 1.2));
  for (int n = 0; n < 12; ++n) {
    const int lane = n % 4;
    const double x = 90 + n * 48;
    const double y = 60 + (n % 3) * 40 + fall * (260 + n * 9);
    cairo_save(cr);
    Arrow(cr, lane, x, y, 36, 0.9 * (1 - fall * 0.6));
    cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, fall * 0.6);  // the colour drains from the notes
    cairo_arc(cr, x, y, 20, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_save(cr);
  const double sink = fall * 140;
  cairo_translate(cr, kW / 2, kH - 20 + sink);
  cairo_rotate(cr, (variant == 1 ? -0.3 : 0.3) * fall);
  Figure(cr, 0, 0, 200, {0.9, 0.9, 0.95}, kLanes[1]);
  cairo_restore(cr);
  Caption(cr, kWords[variant], variant == 2 ? 42 : 60, 130, kLanes[3], Clamp01((t - 0.6) / 0.5));
}

}  // namespace

WebmSettings StoryClipSettings() { return WebmSettings{720, 405, 30, 400'000}; }

std::vector<StoryClip> StoryClips() {
  std::vector<StoryClip> clips;
  clips.push_back({"Stage/scene37/story_0", true, 120, &RivalEntrance});
  clips.push_back({"Stage/scene37/story_1", true, 90, &CityAtNight});
  for (int v = 0; v < 3; ++v) {
    clips.push_back({"Video/defeat_" + std::to_string(v + 1), false, v == 2 ? 75 : 60,
                     [v](cairo_t* cr, int i) { Defeat(cr, i, v); }});
  }
  return clips;
}

}  // namespace tools::video
