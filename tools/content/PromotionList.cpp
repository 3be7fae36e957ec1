/*
 * Turns a JSON description of apps into an XML list and three drawn pictures per app, all held in
 * memory as items with made bytes. For each app PromotionItems checks the package id and fills a
 * Theme; the shape builders turn that into JSON shapes, Draw renders them to a Cairo surface, and
 * Png or Rgba with EncodeGif produces the file bytes. Sizes are checked before an item is added,
 * and the first error ends the whole run, so a caller gets the complete set or nothing.
 */
#include "tools/content/PromotionList.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <regex>
#include <string>

#include "engine/platform/ContentLimits.h"
#include "tools/art/ArtBook.h"
#include "tools/art/SpriteRenderer.h"
#include "tools/common/Files.h"
#include "tools/common/GifWriter.h"

namespace tools::content {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kInk = "#1a1030";
constexpr double kPi = 3.14159265358979323846;

engine::Error Fail(std::string message) { return engine::Error{std::move(message)}; }

// Meant for element text only: quotes pass unchanged, so the result does not suit attribute
// values. Each input character is handled once, so the ampersand of an inserted entity is not
// escaped again.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// The strings come straight from the description, and a missing key leaves an empty one. An
// unknown or empty symbol falls back to the ring, an unknown or empty motion to the pulse.
struct Theme {
  std::string light, dark, accent, symbol, motion;
};

// The app's symbol, centred at (x, y), `size` across.
Json Symbol(const Theme& theme, double x, double y, double size) {
  Json shape{{"c", {x, y}}, {"size", size}};
  if (theme.symbol == "star") {
    shape["type"] = "star";
    shape["points"] = 5;
    shape["ratio"] = 0.48;
    shape["corner"] = size * 0.04;
  } else if (theme.symbol == "heart") {
    shape["type"] = "heart";
  } else if (theme.symbol == "arrow") {
    shape["type"] = "arrow";
    shape["angle"] = -90;
    shape["corner"] = size * 0.04;
  } else if (theme.symbol == "chevron") {
    shape["type"] = "chevron";
    shape["angle"] = 0;
    shape["corner"] = size * 0.04;
  } else {
    // Replaces the whole object, since a ring is given by radius and width instead of "size". The
    // fill, outline and shadow must therefore be set after this branch, or the ring would lose
    // them.
    shape = {{"type", "ring"}, {"c", {x, y}}, {"r", size * 0.34}, {"width", size * 0.2}};
  }
  shape["fill"] = {{"linear", {0, 0, 0, 1}}, {"stops", {{0, "#ffffff"}, {0.35, theme.accent}, {1, theme.accent}}}};
  // The floor of 3 matters for the smallest banner symbol: 60 * 0.045 is 2.7, while the icon's 140
  // gives 6.3.
  shape["outline"] = {{"color", kInk}, {"width", std::max(3.0, size * 0.045)}};
  shape["shadow"] = {{"color", "#00000060"}, {"blur", size * 0.06}, {"offset", {0, size * 0.04}}};
  return shape;
}

// The tile every icon and GIF frame stands on: a rounded square lit from the top.
Json Tile(const Theme& theme, double size) {
  // All measures scale with the size, so the icon and the GIF share one look: the inset is 10.24
  // at 256 and 6.4 at 160. The inner circle is centred below the tile; at 160 its centre is at y
  // 168 with radius 88, so it reaches up to y 80, the middle.
  const double inset = size * 0.04;
  return {{"type", "rect"},
          {"x", inset},
          {"y", inset},
          {"w", size - 2 * inset},
          {"h", size - 2 * inset},
          {"r", size * 0.2},
          {"fill", {{"linear", {0, 0, 0, 1}}, {"stops", {{0, theme.light}, {1, theme.dark}}}}},
          {"outline", {{"color", kInk}, {"width", size * 0.03}}},
          {"inner",
           {{{"type", "rect"}, {"x", inset}, {"y", inset}, {"w", size - 2 * inset}, {"h", size * 0.42}, {"fill", "#ffffff30"}},
            {{"type", "circle"}, {"c", {size * 0.5, size * 1.05}}, {"r", size * 0.55}, {"fill", "#00000022"}}}}};
}

// The name also prefixes the error, so a failing GIF frame is reported with its number, as in
// "icon.gif#3".
engine::Result<art::Surface> Draw(const std::string& name, int width, int height, Json shapes) {
  art::SpriteDesc sprite;
  sprite.name = name;
  sprite.width = width;
  sprite.height = height;
  sprite.shapes = std::move(shapes);
  std::string error;
  art::Surface image = art::DrawSprite(sprite, error);
  if (!image) return Fail(name + ": " + error);
  return image;
}

std::string Png(cairo_surface_t* image) {
  std::string bytes;
  // Cairo delivers the file in pieces, and each call appends one. The lambda captures nothing
  // because it has to convert to a C function pointer; the string reaches it through the closure
  // argument instead.
  cairo_surface_write_to_png_stream(
      image,
      [](void* out, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  return bytes;
}

// Cairo's premultiplied native-endian ARGB as straight RGBA bytes.
std::vector<std::uint8_t> Rgba(cairo_surface_t* image) {
  // Cairo requires a flush before the pixels are read directly, so that pending drawing has
  // reached memory.
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel;
      // Rows are found by the stride, which may be larger than width * 4. Copying into a 32-bit
      // integer lets the shifts below pick the right channels on either byte order.
      std::memcpy(&pixel, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, 4);
      const std::uint32_t a = pixel >> 24;
      const auto channel = [a](std::uint32_t premultiplied) {
        // Divides the alpha back out, with a / 2 added to round to nearest: a stored 64 at alpha
        // 128 gives (16320 + 64) / 128 = 128. Alpha 0 is handled first to avoid dividing by zero,
        // and the cap keeps the result within a byte.
        return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (premultiplied * 255 + a / 2) / a));
      };
      out.insert(out.end(), {channel((pixel >> 16) & 0xff), channel((pixel >> 8) & 0xff), channel(pixel & 0xff),
                             static_cast<std::uint8_t>(a)});
    }
  return out;
}

// One pass of the GIF lasts 8 * 90 = 720 ms.
constexpr int kIconSize = 256, kGifSize = 160, kGifFrames = 8, kGifDelayMs = 90;
constexpr int kBannerWidth = 740, kBannerHeight = 220;

// The symbol's place and size are pixels chosen for a 256 icon, 4 above the centre; they do not
// follow kIconSize if it changes.
Json IconShapes(const Theme& theme) { return {Tile(theme, kIconSize), Symbol(theme, 128, 124, 140)}; }

Json BannerShapes(const Theme& theme) {
  const double w = kBannerWidth, h = kBannerHeight;
  Json shapes{{{"type", "rect"},
               {"x", 4},
               {"y", 4},
               {"w", w - 8},
               {"h", h - 8},
               {"r", 34},
               {"fill", {{"linear", {0, 0, 1, 0}}, {"stops", {{0, theme.dark}, {0.55, theme.dark}, {1, theme.light}}}}},
               {"outline", {{"color", kInk}, {"width", 6}}},
               {"inner", {{{"type", "rect"}, {"x", 4}, {"y", 4}, {"w", w - 8}, {"h", 70}, {"fill", "#ffffff1c"}}}}}};
  // The symbol three times at the right end, where no text stands; the left stays dark for it.
  const double sizes[] = {150, 90, 60};
  // The centres are x 630, 510 and 680. The leftmost symbol is 90 across, so it starts near x 465,
  // and everything left of that stays free.
  const double xs[] = {w - 110, w - 230, w - 60};
  const double ys[] = {h * 0.52, h * 0.35, h * 0.2};
  for (int i = 0; i < 3; ++i) {
    Json symbol = Symbol(theme, xs[i], ys[i], sizes[i]);
    symbol["opacity"] = i == 0 ? 1.0 : 0.7;
    shapes.push_back(std::move(symbol));
  }
  return shapes;
}

// Frame `i` of the GIF: the symbol spinning, bouncing or pulsing on the tile.
Json GifShapes(const Theme& theme, int i) {
  // Runs from 0 to 0.875 and never reaches 1, so the last frame does not repeat the first when the
  // motion starts over.
  const double t = static_cast<double>(i) / kGifFrames;
  Json symbol = Symbol(theme, 80, 78, 92);
  // The origin repeats the symbol's centre, so both must change together. The tile stays outside
  // the group and does not move.
  Json group{{"type", "group"}, {"origin", {80, 78}}, {"shapes", {symbol}}};
  if (theme.motion == "spin") {
    group["rotate"] = 360.0 * t;
  } else if (theme.motion == "bounce") {
    // Two bounces per pass: the offset is 0 at frames 0 and 4 and -18 at frames 2 and 6. The
    // absolute value keeps the second half from dipping below the rest position.
    group["translate"] = {0, -18.0 * std::abs(std::sin(kPi * t * 2))};
  } else {
    // Grows from 0.86 at frame 0 to 1.08 at frame 4 and back.
    group["scale"] = 0.86 + 0.22 * (0.5 - 0.5 * std::cos(2 * kPi * t));
  }
  return {Tile(theme, kGifSize), group};
}

}  // namespace

engine::Result<std::vector<ContentItem>> PromotionItems(const std::filesystem::path& description) {
  std::string error;
  const auto document = ReadJsonFile(description, error);
  if (!document) return Fail(error);
  if (!document->is_object() || !(*document)["apps"].is_array()) return Fail(description.string() + ": no \"apps\" list");
  // Needs at least two parts joined by dots, each starting with a lower-case letter:
  // "com.demo.app" passes, "demo" and "Com.demo" do not. The id later goes into paths and
  // unescaped into the XML, so loosening this pattern affects both.
  static const std::regex packageId("^[a-z][a-z0-9_]*(\\.[a-z][a-z0-9_]*)+$");
  constexpr engine::ContentLimits limits;
  std::vector<ContentItem> items;
  std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<apps>\n";
  for (const Json& app : (*document)["apps"]) {
    // An entry that is no object yields empty strings and so fails the package check. A missing
    // title or info is no error and leaves its element empty.
    const auto text = [&app](const char* key) { return app.is_object() ? app.value(key, std::string()) : std::string(); };
    const std::string package = text("package");
    if (!std::regex_match(package, packageId)) return Fail(description.string() + ": \"" + package + "\" is no package id");
    const Theme theme{text("light"), text("dark"), text("accent"), text("symbol"), text("motion")};
    const std::string folder = std::string(kPromotionFolder) + "/" + package + "/";

    auto icon = Draw(folder + "icon", kIconSize, kIconSize, IconShapes(theme));
    if (!icon) return icon.error();
    auto banner = Draw(folder + "banner", kBannerWidth, kBannerHeight, BannerShapes(theme));
    if (!banner) return banner.error();
    std::vector<GifFrame> frames;
    for (int i = 0; i < kGifFrames; ++i) {
      auto frame = Draw(folder + "icon.gif#" + std::to_string(i), kGifSize, kGifSize, GifShapes(theme, i));
      if (!frame) return frame.error();
      // Rgba copies the pixels out, so the frame list does not depend on the surface after this
      // turn of the loop.
      frames.push_back({Rgba(frame->get()), kGifDelayMs});
    }
    std::string gif = EncodeGif(kGifSize, kGifSize, frames, error);
    if (gif.empty()) return Fail(folder + "icon.gif: " + error);
    // 8 frames of 160 x 160 make 204800 pixels; the widening comes first so that larger constants
    // cannot overflow an int.
    if (static_cast<std::uint64_t>(kGifFrames) * kGifSize * kGifSize > limits.gifMaxPixels)
      return Fail(folder + "icon.gif has more frames x pixels than gif_max_pixels");

    for (const auto& [name, bytes] : {std::pair{std::string("icon.png"), Png(icon->get())},
                                std::pair{std::string("banner.png"), Png(banner->get())}, std::pair{std::string("icon.gif"), gif}}) {
      // Png reports no error of its own, so a picture that produced no bytes is caught here.
      if (bytes.empty() || bytes.size() > limits.promoImageMaxBytes)
        return Fail(folder + name + " is empty or longer than promo_image_max_bytes");
      // The empty source marks the bytes as the content, so BuildContentTree compares the bytes
      // themselves and leaves a picture that comes out the same untouched.
      items.push_back({folder + name, {}, bytes});
    }
    // Only the title and info need escaping, as the package has passed the pattern and the folder
    // is built from it. The picture paths match the item paths above, without a leading slash.
    list += "  <gift>\n    <title>" + Escaped(text("title")) + "</title>\n    <info>" + Escaped(text("info")) +
            "</info>\n    <packagename>" + package + "</packagename>\n    <icon_imagePath>" + folder +
            "icon.png</icon_imagePath>\n    <icon_gifPath>" + folder + "icon.gif</icon_gifPath>\n    <icon_bannerPath>" +
            folder + "banner.png</icon_bannerPath>\n  </gift>\n";
  }
  list += "</apps>\n";
  if (list.size() > limits.promoListMaxBytes) return Fail("the promotion list is longer than promo_list_max_bytes");
  // The list is complete only after the last app, so it is put in front of the pictures here. With
  // no apps it is the only item.
  items.insert(items.begin(), {std::string(kPromotionListPath), {}, list});
  return items;
}

}  // namespace tools::content
