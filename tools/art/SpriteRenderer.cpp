/*
 * Draws a sprite by walking its tree of JSON shapes and painting each one with Cairo. A shape's
 * path is built once, then reused for its outline, its fill and the clip of its inner shapes;
 * groups and inner shapes recurse through the same entry point. Shapes with effects take a detour
 * over a separate layer of the sprite's size, which is recoloured, blurred for shadows and then
 * composited. Errors are not returned step by step: the first one is kept in the painter, later
 * drawing stops at the next check, and the caller gets no image.
 */
#include "tools/art/SpriteRenderer.h"

#include "tools/art/Colour.h"
#include "tools/art/SoftShadow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

namespace tools::art {
namespace {

struct Point {
  double x = 0, y = 0;
};

// Bounds of a shape's path in its own user space; gradient fractions are resolved against them.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

constexpr double kPi = std::numbers::pi;

// Degrees with 0 pointing up and growing clockwise, as Cairo radians.
double CompassRadians(double degrees) { return (degrees - 90.0) * kPi / 180.0; }

// Carries the sprite's size and the first error through the recursion. One painter serves one
// sprite, because an error is not cleared again.
class Painter {
 public:
  Painter(int width, int height) : width_(width), height_(height) {}

  // A plain shape is painted straight onto the target. One with a shadow, glow, opacity,
  // desaturation or tint is first drawn whole on its own layer, so the effect applies to the
  // finished picture: overlapping children of a half-opaque group do not show through each other.
  void Draw(cairo_t* cr, const Json& node) {
    if (!ok()) return;
    if (!node.is_object()) return Fail("a shape is not an object: " + node.dump());
    const Json shadows = ShadowList(node);
    const double opacity = Num(node, "opacity", 1.0);
    const double grey = std::clamp(Num(node, "desaturate", 0.0), 0.0, 1.0);
    const bool tinted = node.contains("tint");
    if (shadows.empty() && opacity >= 1.0 && grey <= 0.0 && !tinted) return DrawBody(cr, node);

    Surface layer = NewImage(width_, height_);
    cairo_t* lc = cairo_create(layer.get());
    // The layer has the sprite's full size and takes over the current matrix, so its pixels line
    // up with the target's. That is why it is composited below under the identity matrix; keeping
    // the matrix there would apply the transform twice.
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_set_matrix(lc, &matrix);
    DrawBody(lc, node);
    cairo_destroy(lc);
    if (!ok()) return;
    // Grey comes before tint, and the tint then keeps only the layer's alpha, so desaturation
    // leaves no trace on a tinted shape.
    if (grey > 0.0) Desaturate(layer.get(), grey);
    if (tinted) {
      // One colour through the drawn coverage: a silhouette of the shape, its own colours gone.
      const auto colour = ColourOf(node["tint"]);
      if (!colour) return;
      Surface flat = NewImage(width_, height_);
      cairo_t* fc = cairo_create(flat.get());
      cairo_set_source_rgba(fc, colour->r, colour->g, colour->b, colour->a);
      cairo_mask_surface(fc, layer.get(), 0, 0);
      cairo_destroy(fc);
      layer = std::move(flat);
    }
    // Shadows are painted before the layer and so lie beneath it, the first in the list lowest.
    // They use the layer's alpha after tinting, so a translucent tint weakens them too, while
    // "opacity" affects only the layer itself.
    for (const auto& shadow : shadows) {
      const auto colour = ColourOf(shadow.value("color", Json("#00000080")));
      if (!colour) return;
      Surface mask = BlurredAlpha(layer.get(), Num(shadow, "blur", 6.0));
      const auto offset = PointOf(shadow, "offset", Point{0, 0});
      cairo_save(cr);
      // With the identity matrix the offset counts in sprite pixels: a rotated or scaled shape
      // still casts its shadow in the same direction. A clip set by an enclosing shape stays in
      // force.
      cairo_identity_matrix(cr);
      cairo_set_source_rgba(cr, colour->r, colour->g, colour->b, colour->a);
      cairo_mask_surface(cr, mask.get(), offset.x, offset.y);
      cairo_restore(cr);
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, layer.get(), 0, 0);
    cairo_paint_with_alpha(cr, std::clamp(opacity, 0.0, 1.0));
    cairo_restore(cr);
  }

  // An empty error text is the success state, so a failure must carry a message.
  bool ok() const { return error.empty(); }
  std::string error;

 private:
  // Mixes every pixel toward its own luma by `amount` (premultiplied channels stay premultiplied).
  static void Desaturate(cairo_surface_t* image, double amount) {
    // Luma is a weighted mean with weights summing to 1, so on premultiplied channels it cannot
    // exceed alpha, and neither can the mix. Channels 200, 100, 0 have luma 118.5; an amount of
    // 0.5 gives 159, 109, 59.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
      for (int x = 0; x < w; ++x) {
        const std::uint32_t p = row[x];
        const double r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
        const auto mix = [&](double c) {
          return static_cast<std::uint32_t>(std::lround(c + (luma - c) * amount)) & 0xff;
        };
        row[x] = (p & 0xff000000u) | (mix(r) << 16) | (mix(g) << 8) | mix(b);
      }
    }
    cairo_surface_mark_dirty(image);
  }

  // Keeps the first message, since later ones are often just consequences of the fallback values
  // returned after it.
  void Fail(const std::string& text) {
    if (error.empty()) error = text;
  }

  // Merges both keys into one list, each holding an object or an array. Shadows come before glows,
  // so glows are painted over them.
  Json ShadowList(const Json& node) {
    Json out = Json::array();
    for (const char* key : {"shadow", "glow"}) {
      if (!node.contains(key)) continue;
      const Json& value = node[key];
      if (value.is_object()) {
        out.push_back(value);
      } else if (value.is_array()) {
        for (const auto& item : value) out.push_back(item);
      } else {
        Fail(std::string("\"") + key + "\" must be an object or a list of objects");
      }
    }
    return out;
  }

  // A missing key is fine and gives the fallback; a value of the wrong type also gives it but
  // records an error, so callers can go on calculating until their next check.
  double Num(const Json& node, const char* key, double fallback) {
    if (!node.contains(key)) return fallback;
    if (!node[key].is_number()) {
      Fail(std::string("\"") + key + "\" must be a number in " + node.dump());
      return fallback;
    }
    return node[key].get<double>();
  }

  // The 0 returned for a missing key often trips the caller's range check as well; the message
  // about the missing key wins because it came first.
  double Need(const Json& node, const char* key) {
    if (!node.contains(key)) {
      Fail(std::string("\"") + key + "\" is missing in " + node.dump());
      return 0;
    }
    return Num(node, key, 0);
  }

  // The point is required when no fallback is passed. A malformed point is an error even when
  // there is one.
  Point PointOf(const Json& node, const char* key, std::optional<Point> fallback = std::nullopt) {
    if (!node.contains(key)) {
      if (!fallback) Fail(std::string("\"") + key + "\" is missing in " + node.dump());
      return fallback.value_or(Point{});
    }
    const Json& p = node[key];
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
      Fail(std::string("\"") + key + "\" must be [x, y] in " + node.dump());
      return {};
    }
    return {p[0].get<double>(), p[1].get<double>()};
  }

  std::optional<Colour> ColourOf(const Json& value) {
    const auto colour = value.is_string() ? ParseColour(value.get<std::string>()) : std::nullopt;
    if (!colour) Fail("not a colour: " + value.dump());
    return colour;
  }

  // Cairo applies these calls to a point in reverse: move the origin to 0, scale, rotate, then
  // move back with the shift. With origin (50, 50), scale 2, rotate 90 and translate (10, 0), the
  // point (60, 50) becomes (10, 0), (20, 0), (0, 20) and finally (60, 70). The pivot is "origin",
  // else the shape's "c", else the middle of the sprite.
  void ApplyTransform(cairo_t* cr, const Json& node) {
    if (!node.contains("translate") && !node.contains("rotate") && !node.contains("scale")) return;
    const Point centre = PointOf(node, "c", Point{width_ / 2.0, height_ / 2.0});
    const Point origin = PointOf(node, "origin", centre);
    const Point shift = PointOf(node, "translate", Point{0, 0});
    double sx = 1, sy = 1;
    if (node.contains("scale")) {
      if (node["scale"].is_number()) {
        sx = sy = node["scale"].get<double>();
      } else {
        const Point s = PointOf(node, "scale");
        sx = s.x;
        sy = s.y;
      }
    }
    cairo_translate(cr, shift.x + origin.x, shift.y + origin.y);
    cairo_rotate(cr, Num(node, "rotate", 0) * kPi / 180.0);
    cairo_scale(cr, sx, sy);
    cairo_translate(cr, -origin.x, -origin.y);
  }

  // Paints one shape without its layer effects, which Draw handles. The order is outline beneath,
  // fill, inner shapes, outline on top. Save and restore keep the transform from reaching
  // siblings, while children of a group inherit it.
  void DrawBody(cairo_t* cr, const Json& node) {
    cairo_save(cr);
    ApplyTransform(cr, node);
    const std::string type = node.value("type", "");
    if (type == "group") {
      if (!node.contains("shapes") || !node["shapes"].is_array()) {
        Fail("a group needs \"shapes\": " + node.dump());
      } else {
        for (const auto& child : node["shapes"]) Draw(cr, child);
      }
      cairo_restore(cr);
      return;
    }
    // Cairo does not save the path with the rest of its state, so leftovers of an earlier shape
    // must be cleared here.
    cairo_new_path(cr);
    BuildPath(cr, type, node);
    if (!ok()) {
      cairo_restore(cr);
      return;
    }
    Box box;
    cairo_path_extents(cr, &box.x0, &box.y0, &box.x1, &box.y1);
    // Filling and stroking consume the current path, and inner shapes build their own, so each
    // step below starts again from this copy.
    cairo_path_t* path = cairo_copy_path(cr);

    const Json outline = node.value("outline", Json());
    const bool under = outline.is_object() && outline.value("under", true);
    // An outline beneath is stroked at double width because an opaque fill covers its inner half:
    // width 4 is stroked as 8 and shows 4 outside the edge. An outline on top is centred on the
    // edge at its plain width.
    if (outline.is_object() && under) Stroke(cr, path, outline, box, 2.0);
    if (node.contains("fill")) {
      cairo_new_path(cr);
      cairo_append_path(cr, path);
      SetPaint(cr, node["fill"], box);
      cairo_fill(cr);
    }
    if (node.contains("inner")) {
      if (!node["inner"].is_array()) {
        Fail("\"inner\" must be a list of shapes");
      } else {
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_append_path(cr, path);
        // The clip confines inner shapes to this shape's area; the restore after the loop lifts
        // it, so an outline on top is not cut.
        cairo_clip(cr);
        for (const auto& child : node["inner"]) Draw(cr, child);
        cairo_restore(cr);
      }
    }
    if (outline.is_object() && !under) Stroke(cr, path, outline, box, 1.0);
    cairo_path_destroy(path);
    cairo_new_path(cr);
    cairo_restore(cr);
  }

  // The width is measured in the current user space, so a scaled shape gets a scaled outline.
  // "paint" takes precedence over "color", and black is used when both are absent.
  void Stroke(cairo_t* cr, cairo_path_t* path, const Json& outline, const Box& box, double widthScale) {
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    SetPaint(cr, outline.value("paint", outline.value("color", Json("#000000"))), box);
    cairo_set_line_width(cr, Num(outline, "width", 4.0) * widthScale);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }

  // A colour, or {"linear": [x0, y0, x1, y1]} / {"radial": [cx, cy, r]} with "stops"; coordinates
  // are fractions of the shape's bounding box (radius of its larger side) unless "space" is "sprite".
  void SetPaint(cairo_t* cr, const Json& paint, const Box& box) {
    if (paint.is_string()) {
      if (const auto c = ColourOf(paint)) cairo_set_source_rgba(cr, c->r, c->g, c->b, c->a);
      return;
    }
    if (!paint.is_object() || !paint.contains("stops") || !paint["stops"].is_array()) {
      return Fail("a paint is a colour or a gradient with \"stops\": " + paint.dump());
    }
    const bool sprite = paint.value("space", "shape") == "sprite";
    // For a box from x = 20 to 60, the fraction 0.25 lands at 20 + 0.25 * 40 = 30. In "sprite"
    // space the base is 0 and the unit 1, which leaves the numbers as plain user coordinates.
    const double bw = sprite ? 1 : box.x1 - box.x0, bh = sprite ? 1 : box.y1 - box.y0;
    const double ox = sprite ? 0 : box.x0, oy = sprite ? 0 : box.y0;
    // An empty result means a wrong count or a non-number, which the callers turn into their own
    // message.
    auto numbers = [&](const char* key, std::size_t count) {
      std::vector<double> v;
      const Json& a = paint[key];
      if (!a.is_array() || a.size() != count) return v;
      for (const auto& n : a) {
        if (!n.is_number()) return std::vector<double>{};
        v.push_back(n.get<double>());
      }
      return v;
    };
    cairo_pattern_t* pattern = nullptr;
    if (paint.contains("linear")) {
      const auto v = numbers("linear", 4);
      if (v.empty()) return Fail("\"linear\" must be [x0, y0, x1, y1]");
      pattern = cairo_pattern_create_linear(ox + v[0] * bw, oy + v[1] * bh, ox + v[2] * bw, oy + v[3] * bh);
    } else if (paint.contains("radial")) {
      const auto v = numbers("radial", 3);
      if (v.empty()) return Fail("\"radial\" must be [cx, cy, r]");
      const double scale = sprite ? 1 : std::max(bw, bh);
      pattern = cairo_pattern_create_radial(ox + v[0] * bw, oy + v[1] * bh, 0, ox + v[0] * bw, oy + v[1] * bh,
                                            v[2] * scale);
    } else {
      return Fail("a gradient needs \"linear\" or \"radial\": " + paint.dump());
    }
    for (const auto& stop : paint["stops"]) {
      if (!stop.is_array() || stop.size() != 2 || !stop[0].is_number()) {
        cairo_pattern_destroy(pattern);
        return Fail("a stop is [offset, colour]: " + stop.dump());
      }
      const auto c = ColourOf(stop[1]);
      if (!c) {
        cairo_pattern_destroy(pattern);
        return;
      }
      cairo_pattern_add_color_stop_rgba(pattern, stop[0].get<double>(), c->r, c->g, c->b, c->a);
    }
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern, so this one can go. The error exits
    // above must drop it too, or it would leak.
    cairo_pattern_destroy(pattern);
  }

  // Closed polygon whose corners are rounded by up to `corner` pixels (in the current user space).
  static void RoundedPolygon(cairo_t* cr, const std::vector<Point>& pts, double corner) {
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Point& p = pts[i];
      const Point& a = pts[(i + n - 1) % n];
      const Point& b = pts[(i + 1) % n];
      const double la = std::hypot(a.x - p.x, a.y - p.y), lb = std::hypot(b.x - p.x, b.y - p.y);
      // At most half of each adjoining edge is used, so the curves of neighbouring corners cannot
      // overlap. With edges of 10 and 30, a corner of 8 is cut to 5.
      const double d = std::min({corner, la / 2, lb / 2});
      // Sharp corners and coincident points get a plain vertex; the latter would otherwise divide
      // by a zero length.
      if (d <= 0 || la == 0 || lb == 0) {
        i == 0 ? cairo_move_to(cr, p.x, p.y) : cairo_line_to(cr, p.x, p.y);
        continue;
      }
      const Point p1{p.x + (a.x - p.x) / la * d, p.y + (a.y - p.y) / la * d};
      const Point p2{p.x + (b.x - p.x) / lb * d, p.y + (b.y - p.y) / lb * d};
      i == 0 ? cairo_move_to(cr, p1.x, p1.y) : cairo_line_to(cr, p1.x, p1.y);
      // With control points 0.55 of the way to the corner, a right angle comes out close to a
      // quarter circle.
      constexpr double k = 0.55;
      cairo_curve_to(cr, p1.x + (p.x - p1.x) * k, p1.y + (p.y - p1.y) * k, p2.x + (p.x - p2.x) * k,
                     p2.y + (p.y - p2.y) * k, p2.x, p2.y);
    }
    cairo_close_path(cr);
  }

  // A unit-box polygon (centred on 0, pointing up) placed at "c", scaled by "size", turned by "angle".
  void UnitPolygon(cairo_t* cr, const Json& node, const std::vector<Point>& unit, double defaultCorner) {
    const Point c = PointOf(node, "c");
    const double size = Need(node, "size");
    if (!ok() || size <= 0) return Fail("\"size\" must be positive in " + node.dump());
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_rotate(cr, Num(node, "angle", 0) * kPi / 180.0);
    cairo_scale(cr, size, size);
    // The context is already scaled by size, so a corner in pixels is divided back into unit
    // terms. The default is itself a share of the size: 0.03 at size 100 means 3 pixels.
    RoundedPolygon(cr, unit, Num(node, "corner", defaultCorner * size) / size);
    cairo_restore(cr);
  }

  void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The limit of half the shorter side turns a large radius into a pill shape; 0 shrinks the
    // arcs to points and leaves square corners. Cairo joins consecutive arcs with the straight
    // sides.
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
  }

  // Leaves the shape as the current path of the context without painting it. Bad input is recorded
  // through Fail, which DrawBody checks before using the path.
  void BuildPath(cairo_t* cr, const std::string& type, const Json& node) {
    if (type == "rect") {
      const double w = Need(node, "w"), h = Need(node, "h");
      Point at = node.contains("c") ? PointOf(node, "c") : Point{Need(node, "x"), Need(node, "y")};
      // "c" names the centre and is turned into the top left corner; without it "x" and "y" give
      // that corner directly.
      if (node.contains("c")) at = {at.x - w / 2, at.y - h / 2};
      if (w <= 0 || h <= 0) return Fail("a rect needs a positive size: " + node.dump());
      RoundedRect(cr, at.x, at.y, w, h, Num(node, "r", 0));
    } else if (type == "circle") {
      const Point c = PointOf(node, "c");
      // "r" is the default for both axes, and "rx" or "ry" can override it to make an ellipse.
      // With none of them the radius is 0 and is refused.
      const double r = Num(node, "r", 0), rx = Num(node, "rx", r), ry = Num(node, "ry", r);
      if (rx <= 0 || ry <= 0) return Fail("a circle needs a positive radius: " + node.dump());
      cairo_save(cr);
      cairo_translate(cr, c.x, c.y);
      cairo_scale(cr, rx, ry);
      cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
      // Restoring drops the scale but keeps the path, so a later stroke has an even width around
      // an ellipse.
      cairo_restore(cr);
    } else if (type == "ring") {
      const Point c = PointOf(node, "c");
      const double r = Need(node, "r"), w = Need(node, "width");
      if (r <= 0 || w <= 0 || w > 2 * r) return Fail("a ring needs 0 < width <= 2 r: " + node.dump());
      cairo_new_sub_path(cr);
      cairo_arc(cr, c.x, c.y, r + w / 2, 0, 2 * kPi);
      cairo_close_path(cr);
      cairo_new_sub_path(cr);
      // The inner circle runs the opposite way, so Cairo's default winding rule leaves a hole. At
      // width = 2 r its radius is 0 and the ring becomes a full disc.
      cairo_arc_negative(cr, c.x, c.y, std::max(0.0, r - w / 2), 2 * kPi, 0);
      cairo_close_path(cr);
    } else if (type == "arc") {
      const Point c = PointOf(node, "c");
      const double r = Need(node, "r"), w = Need(node, "width");
      const double a0 = CompassRadians(Need(node, "from")), a1 = CompassRadians(Need(node, "to"));
      if (r <= 0 || w <= 0 || a1 <= a0) return Fail("an arc needs r, width > 0 and from < to: " + node.dump());
      const bool round = node.value("caps", "butt") == "round";
      cairo_new_sub_path(cr);
      cairo_arc(cr, c.x, c.y, r + w / 2, a0, a1);
      // The outline runs along the outer edge, around this end, back along the inner edge and
      // around the start. The round caps are half circles centred on the middle line, so they
      // reach w / 2 beyond the given angles.
      if (round) cairo_arc(cr, c.x + r * std::cos(a1), c.y + r * std::sin(a1), w / 2, a1, a1 + kPi);
      cairo_arc_negative(cr, c.x, c.y, std::max(0.0, r - w / 2), a1, a0);
      if (round) cairo_arc(cr, c.x + r * std::cos(a0), c.y + r * std::sin(a0), w / 2, a0 + kPi, a0 + 2 * kPi);
      cairo_close_path(cr);
    } else if (type == "star") {
      const int points = static_cast<int>(Num(node, "points", 5));
      const double inner = Num(node, "ratio", 0.5);
      if (points < 3 || inner <= 0) return Fail("a star needs points >= 3 and ratio > 0: " + node.dump());
      std::vector<Point> unit;
      // Tips and notches alternate, starting with a tip at the top: 5 points give 10 corners, 36
      // degrees apart. Tips lie at radius 0.5, so "size" is the diameter of the circle through
      // them.
      for (int i = 0; i < 2 * points; ++i) {
        const double radius = (i % 2 == 0 ? 0.5 : 0.5 * inner);
        const double angle = CompassRadians(180.0 * i / points);
        unit.push_back({radius * std::cos(angle), radius * std::sin(angle)});
      }
      UnitPolygon(cr, node, unit, 0.03);
    } else if (type == "arrow") {
      const double s = Num(node, "shaft", 0.2), y = Num(node, "shoulder", 0.02);
      UnitPolygon(cr, node, {{0, -0.47}, {0.47, y}, {s, y}, {s, 0.46}, {-s, 0.46}, {-s, y}, {-0.47, y}}, 0.06);
    } else if (type == "chevron") {
      const double t = Num(node, "thickness", 0.26);
      UnitPolygon(cr, node, {{0, -0.34}, {0.46, 0.12}, {0.46, 0.12 + t}, {0, -0.34 + t * 1.1}, {-0.46, 0.12 + t},
                             {-0.46, 0.12}}, 0.05);
    } else if (type == "heart") {
      const Point c = PointOf(node, "c");
      const double s = Need(node, "size");
      if (s <= 0) return Fail("a heart needs a positive size: " + node.dump());
      // Curve points are fractions of the size around the centre, spanning -0.5 to 0.5 across, so
      // the heart is as wide as "size".
      auto X = [&](double u) { return c.x + u * s; };
      auto Y = [&](double v) { return c.y + v * s; };
      cairo_move_to(cr, X(0), Y(0.42));
      cairo_curve_to(cr, X(-0.1), Y(0.32), X(-0.5), Y(0.06), X(-0.5), Y(-0.15));
      cairo_curve_to(cr, X(-0.5), Y(-0.36), X(-0.36), Y(-0.46), X(-0.24), Y(-0.46));
      cairo_curve_to(cr, X(-0.12), Y(-0.46), X(-0.03), Y(-0.39), X(0), Y(-0.28));
      cairo_curve_to(cr, X(0.03), Y(-0.39), X(0.12), Y(-0.46), X(0.24), Y(-0.46));
      cairo_curve_to(cr, X(0.36), Y(-0.46), X(0.5), Y(-0.36), X(0.5), Y(-0.15));
      cairo_curve_to(cr, X(0.5), Y(0.06), X(0.1), Y(0.32), X(0), Y(0.42));
      cairo_close_path(cr);
    } else if (type == "polygon") {
      if (!node.contains("points") || !node["points"].is_array() || node["points"].size() < 3) {
        return Fail("a polygon needs three or more \"points\": " + node.dump());
      }
      std::vector<Point> pts;
      for (const auto& p : node["points"]) {
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
          return Fail("a polygon point is [x, y]: " + p.dump());
        }
        pts.push_back({p[0].get<double>(), p[1].get<double>()});
      }
      RoundedPolygon(cr, pts, Num(node, "corner", 0));
    } else if (type == "line") {
      const Point a = PointOf(node, "from"), b = PointOf(node, "to");
      const double w = Need(node, "width");
      if (w <= 0) return Fail("a line needs a positive width: " + node.dump());
      // The line is built as an area, two half circles joined by straight sides, so it takes a
      // fill and an outline like other shapes. Equal end points give angle 0 and a round dot.
      const double angle = std::atan2(b.y - a.y, b.x - a.x);
      cairo_new_sub_path(cr);
      cairo_arc(cr, b.x, b.y, w / 2, angle - kPi / 2, angle + kPi / 2);
      cairo_arc(cr, a.x, a.y, w / 2, angle + kPi / 2, angle + 3 * kPi / 2);
      cairo_close_path(cr);
    } else if (type == "text") {
      TextPath(cr, node);
    } else {
      Fail("unknown shape type \"" + type + "\"");
    }
  }

  void TextPath(cairo_t* cr, const Json& node) {
    if (!node.contains("text") || !node["text"].is_string() || node["text"].get<std::string>().empty()) {
      return Fail("a text shape needs a \"text\": " + node.dump());
    }
    const std::string text = node["text"].get<std::string>();
    const Point c = PointOf(node, "c");
    const double size = Need(node, "size");
    if (size <= 0) return Fail("a text needs a positive size: " + node.dump());
    cairo_save(cr);
    SelectArtFont(cr, node.value("font", "bold") != "regular");
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    const double maxWidth = Num(node, "maxWidth", 0);
    // Text that is too wide is narrowed horizontally and keeps its height: 120 wide with
    // "maxWidth" 90 is scaled by 0.75. A limit of 0 means none.
    const double squeeze = maxWidth > 0 && ext.width > maxWidth ? maxWidth / ext.width : 1.0;
    cairo_translate(cr, c.x, c.y);
    cairo_scale(cr, squeeze, 1.0);
    // Centres the inked box of the text on "c", not its baseline or advance width, so digits and
    // capitals sit optically in the middle.
    cairo_move_to(cr, -(ext.x_bearing + ext.width / 2), -(ext.y_bearing + ext.height / 2));
    cairo_text_path(cr, text.c_str());
    cairo_restore(cr);
  }

  // The sprite's size in pixels, shared by the layers; its middle is the last choice of pivot.
  int width_;
  int height_;
};

}  // namespace

// Hinting is off for both outlines and metrics, so glyphs are not snapped to the pixel grid and
// their shapes and measured widths scale evenly with the size.
void SelectArtFont(cairo_t* cr, bool bold) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

// Returns the finished image, or nullptr with an error that names the sprite. After a failure the
// remaining shapes are skipped by Draw, and the partly drawn image is dropped.
Surface DrawSprite(const SpriteDesc& sprite, std::string& error) {
  Surface image = NewImage(sprite.width, sprite.height);
  // Checked up front because the painter records only errors in the description, not a failed
  // Cairo surface.
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
    error = "sprite " + sprite.name + ": cannot make a " + std::to_string(sprite.width) + "x" +
            std::to_string(sprite.height) + " image";
    return nullptr;
  }
  cairo_t* cr = cairo_create(image.get());
  Painter painter(sprite.width, sprite.height);
  for (const auto& node : sprite.shapes) painter.Draw(cr, node);
  cairo_destroy(cr);
  if (!painter.ok()) {
    error = "sprite " + sprite.name + ": " + painter.error;
    return nullptr;
  }
  // Pending drawing must be finished before the pixels are read directly.
  cairo_surface_flush(image.get());
  return image;
}

}  // namespace tools::art
