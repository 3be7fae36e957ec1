// The promotion list the content server offers: its apps, and pictures the game can read.
#include "tools/content/PromotionList.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <map>
#include <set>
#include <span>
#include <string>

#include "engine/render/GifImage.h"
#include "engine/render/Sprite.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tools::content;

// Decodes PNG bytes already in memory by feeding them to cairo through a read callback. Cairo
// reports a bad image as a surface in an error state rather than as null, so callers check
// cairo_surface_status. The caller owns the surface and must destroy it.
cairo_surface_t* PngSurface(const std::string& bytes) {
  // The read position can live on the stack because cairo finishes reading before the call
  // returns.
  struct Reader {
    const std::string* bytes;
    std::size_t at = 0;
  } reader{&bytes};
  return cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        // Cairo expects exactly length bytes or an error, so a truncated picture fails here: with
        // 100 bytes held and the position at 90, a request for 16 is refused.
        if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(r->bytes->data() + r->at, length, data);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
}

TEST(PromotionList, NamesEveryAppWithPicturesTheGameReads) {
  const auto items = PromotionItems(std::filesystem::path(VANTU_SOURCE_DIR) / "assets/content-server/promotion.json");
  ASSERT_TRUE(items) << items.error().Message();
  std::map<std::string, std::string> files;
  // Keyed by path, so two items with one path collapse into one entry and the file count at the
  // end comes out short.
  for (const ContentItem& item : items.value()) files[item.path] = item.bytes;
  ASSERT_TRUE(files.contains(std::string(kPromotionListPath)));

  pugi::xml_document list;
  ASSERT_TRUE(list.load_string(files.at(std::string(kPromotionListPath)).c_str()));
  std::set<std::string> packages;
  for (const pugi::xpath_node& gift : list.select_nodes("//gift")) {
    const std::string package = gift.node().child_value("packagename");
    SCOPED_TRACE(package);
    EXPECT_TRUE(package.starts_with("rozav.ivud.") && package != "rozav.ivud.vantu");
    // The second member is false when the package was already in the set, which catches an app
    // listed twice.
    EXPECT_TRUE(packages.insert(package).second);
    EXPECT_FALSE(std::string(gift.node().child_value("title")).empty());
    EXPECT_FALSE(std::string(gift.node().child_value("info")).empty());
    struct Picture {
      const char* field;
      int width, height;
    };
    for (const Picture& picture : {Picture{"icon_imagePath", 256, 256}, Picture{"icon_bannerPath", 740, 220}}) {
      const std::string path = gift.node().child_value(picture.field);
      ASSERT_TRUE(files.contains(path)) << path;
      // The checks up to the destroy call are EXPECT, not ASSERT, so a wrong size still reaches it
      // and the surface is released.
      cairo_surface_t* png = PngSurface(files.at(path));
      EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << path;
      EXPECT_EQ(cairo_image_surface_get_width(png), picture.width);
      EXPECT_EQ(cairo_image_surface_get_height(png), picture.height);
      cairo_surface_destroy(png);
    }
    const std::string gifPath = gift.node().child_value("icon_gifPath");
    ASSERT_TRUE(files.contains(gifPath)) << gifPath;
    const std::string& gif = files.at(gifPath);
    const auto decoded = engine::GifImage::Decode({reinterpret_cast<const std::uint8_t*>(gif.data()), gif.size()}, gifPath);
    ASSERT_TRUE(decoded) << decoded.error().Message();
    EXPECT_EQ(decoded->frames().size(), 8u);
    EXPECT_EQ(decoded->width(), 160);
    EXPECT_EQ(decoded->frames()[0].delayMs, 90);
  }
  EXPECT_EQ(packages.size(), 6u);
  // One list file plus an icon, a banner and a GIF per app: six apps give 19 files. A picture
  // shared by two apps or a stray file breaks the equality.
  EXPECT_EQ(files.size(), 1 + 3 * packages.size());

  // The same description draws the same bytes, so a second build writes nothing.
  const auto again = PromotionItems(std::filesystem::path(VANTU_SOURCE_DIR) / "assets/content-server/promotion.json");
  ASSERT_TRUE(again);
  // A path that the first run did not produce makes at() throw, which fails the test as well.
  for (const ContentItem& item : again.value()) EXPECT_EQ(item.bytes, files.at(item.path)) << item.path;
}

TEST(PromotionList, RefusesAPackageIdThatIsNotOne) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "promotion.json";
  // The ids go wrong in different ways: a parent-directory step, capital letters, a single word
  // without a dot, and a slash inside the last part.
  for (const char* package : {"../etc", "Rozav.Ivud.x", "single", "rozav.ivud.x/y"}) {
    SCOPED_TRACE(package);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // PromotionItems opens the file. Opening it again truncates what the previous id left.
    std::ofstream(file) << R"({"apps": [{"package": ")" << package << R"(", "title": "x", "info": "y"}]})";
    const auto items = PromotionItems(file);
    ASSERT_FALSE(items);
    EXPECT_NE(items.error().Message().find("no package id"), std::string::npos);
  }
}

}  // namespace
