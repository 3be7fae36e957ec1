/*
 * Checks the art tool at two stages: how a JSON description expands into sprite descriptions, and
 * how a sprite description becomes pixels. The expansion tests go through the Expand helper and
 * read names and shapes out of the resulting ArtBook, while the drawing tests fill a SpriteDesc by
 * hand and call DrawSprite directly, so a failure there does not depend on expansion. Refusals are
 * tested with tables that pair a faulty input with a piece of the message it must produce. The
 * tests share no state: each has its own book or sprite and its own error string.
 */
#include "tools/art/ArtBook.h"
#include "tools/art/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

using tools::art::ArtBook;
using tools::art::ArtSource;
using tools::art::ExpandArtBook;
using tools::art::Json;

// The text is parsed before ExpandArtBook sees it, so the malformed descriptions below must still
// be valid JSON; what they test is the content, not the syntax.
bool Expand(const std::string& text, ArtBook& book, std::string& error) {
  return ExpandArtBook({ArtSource{"test.json", Json::parse(text)}}, book, error);
}

// Two skins times two lanes give four sprites. The shared paint mentions $light, which no
// top-level variable defines, so it can only be resolved where a sprite uses it, once the lane is
// chosen.
TEST(ArtBook, EachAxesMultiplyAndVariablesReachIntoGroups) {
  ArtBook book;
  std::string error;
  ASSERT_TRUE(Expand(R"({
    "vars": {"ink": "#000000", "paint": {"linear": [0, 0, 0, 1], "stops": [[0, "$light"], [1, "$ink"]]}},
    "lists": {"lanes": [{"lane": 0, "light": "#ff0000"}, {"lane": 1, "light": "#00ff00"}]},
    "groups": {"dot": [{"type": "circle", "c": [4, 4], "r": "$r", "fill": "$paint"}]},
    "sprites": [{"name": "S/{skin}/{lane}", "size": [8, 8], "each": [[{"skin": "a"}, {"skin": "b"}], "lanes"],
                 "let": {"r": 3}, "shapes": [{"use": "dot", "with": {"ink": "#0000ff"}}]}]
  })", book, error)) << error;
  ASSERT_EQ(book.sprites.size(), 4u);
  // The last axis turns fastest: a/0, a/1, b/0, b/1. The indices used below rely on this order.
  EXPECT_EQ(book.sprites[0].name, "S/a/0");
  EXPECT_EQ(book.sprites[1].name, "S/a/1");
  EXPECT_EQ(book.sprites[3].name, "S/b/1");
  // Sprite 1 is skin a in lane 1. A "use" entry expands to one shape that holds the group's shapes
  // in its own "shapes" list, hence the second level of indexing.
  const Json& dot = book.sprites[1].shapes[0]["shapes"][0];
  // The radius comes from the sprite's "let", and a lone "$r" keeps the type of its value: the
  // number 3, not the text "3".
  EXPECT_EQ(dot["r"], 3);
  EXPECT_EQ(dot["fill"]["stops"][0][1], "#00ff00");  // the lane's colour
  EXPECT_EQ(dot["fill"]["stops"][1][1], "#0000ff");  // "with" overrides the shared ink
}

TEST(ArtBook, AListAxisKeepsOnlyTheEntriesItsFilterMatches) {
  // One look out of a shared list of looks: the drummer's cover is drawn with the drummer only.
  ArtBook book;
  std::string error;
  ASSERT_TRUE(Expand(R"({
    "lists": {"looks": [{"look": "drummer", "hair": "red"}, {"look": "twin", "hair": "green"},
                        {"look": "drummer", "hair": "blue", "alt": 1}]},
    "sprites": [{"name": "C/{look}_{hair}", "size": [8, 8], "each": [{"list": "looks", "where": {"look": "drummer"}}]}]
  })", book, error)) << error;
  // Three looks go in, and the filter drops the twin. The third entry still matches although it
  // has a further key, "alt", because the filter compares just the keys it names.
  ASSERT_EQ(book.sprites.size(), 2u);
  // The kept entries stay in list order, red before blue.
  EXPECT_EQ(book.sprites[0].name, "C/drummer_red");
  EXPECT_EQ(book.sprites[1].name, "C/drummer_blue");
}

TEST(ArtBook, ZippedListsPairTheirEntriesByPosition) {
  // Shop icon names beside the looks they picture: one sprite per pair, not one per combination.
  ArtBook book;
  std::string error;
  ASSERT_TRUE(Expand(R"({
    "lists": {"looks": [{"look": "heroA_assets", "hair": "red"}, {"look": "heroB", "hair": "blue"}],
              "icons": [{"icon": "heroA"}, {"icon": "heroB"}]},
    "sprites": [{"name": "I/{icon}_{hair}", "size": [8, 8], "each": [{"zip": ["looks", "icons"]}]}]
  })", book, error)) << error;
  ASSERT_EQ(book.sprites.size(), 2u);
  // The look is called heroA_assets and its icon heroA, so nothing but the position can pair them.
  // The name then draws on both lists at once: {icon} from one, {hair} from the other.
  EXPECT_EQ(book.sprites[0].name, "I/heroA_red");
  EXPECT_EQ(book.sprites[1].name, "I/heroB_blue");
}

TEST(ArtBook, ShapeListsSpliceOneShapePerCombination) {
  // Four lanes drawn into one sprite, each at its own place and in its own colour, inside a group.
  ArtBook book;
  std::string error;
  ASSERT_TRUE(Expand(R"({
    "lists": {"lanes": [{"lane": 0, "light": "#ff0000"}, {"lane": 1, "light": "#00ff00"}],
              "spots": [{"x": 10}, {"x": 30}]},
    "groups": {"dots": [{"type": "rect", "x": 0, "y": 0, "w": 1, "h": 1},
                        {"each": [{"zip": ["lanes", "spots"]}], "value": {"type": "circle", "c": ["=x + size", 4], "r": 2, "fill": "$light"}}]},
    "sprites": [{"name": "A", "size": [40, 8], "let": {"size": 1}, "shapes": [{"use": "dots"}]}]
  })", book, error)) << error;
  ASSERT_EQ(book.sprites.size(), 1u);
  const Json& shapes = book.sprites[0].shapes[0]["shapes"];
  // One plain rect plus two circles. The circles sit directly in the group's list next to the
  // rect, not in a nested list of their own.
  ASSERT_EQ(shapes.size(), 3u);
  // The position mixes two scopes: x is 10 from the zipped spot and size is 1 from the sprite's
  // "let", so 10 + 1 = 11. The second circle gets 30 + 1 = 31.
  EXPECT_EQ(shapes[1]["c"][0], 11);
  EXPECT_EQ(shapes[1]["fill"], "#ff0000");
  EXPECT_EQ(shapes[2]["c"][0], 31);
  EXPECT_EQ(shapes[2]["fill"], "#00ff00");
}

TEST(ArtBook, MalformedDescriptionsAreRefusedWithAReason) {
  struct Case {
    const char* text;
    // A fragment of the expected message rather than the whole text, so the wording around it can
    // change freely.
    const char* reason;
  };
  // Some of these guard against quiet failures. Variables a and b refer to each other and must end
  // in an error instead of endless recursion; a filter for k = 2 over a list holding just k = 1 is
  // refused rather than drawing no sprite; and zipping one entry with two is refused rather than
  // cut to the shorter list.
  const Case cases[] = {
      {R"({"sprites": [{"name": "A", "size": [8, 8], "shapes": [{"type": "circle", "r": "$nope"}]}]})", "$nope"},
      {R"({"sprites": [{"name": "A/{lane}", "size": [8, 8]}]})", "{lane}"},
      {R"({"sprites": [{"name": "A", "size": [8, 8], "shapes": [{"use": "missing"}]}]})", "unknown group"},
      {R"({"vars": {"a": "$b", "b": "$a"}, "sprites": [{"name": "A", "size": [8, 8], "shapes": ["$a"]}]})", "nest too deep"},
      {R"({"sprites": [{"name": "A", "size": [8, 8]}, {"name": "A", "size": [8, 8]}]})", "drawn twice"},
      {R"({"sprites": [{"name": "../outside", "size": [8, 8]}]})", "safe resource path"},
      {R"({"sprites": [{"name": "A", "size": [0, 8]}]})", "size"},
      {R"({"sprites": [{"name": "A", "size": [8, 8], "each": ["nolist"]}]})", "unknown list"},
      {R"({"sprites": [{"name": "A", "size": [8, 8], "each": [{"list": "nolist"}]}]})", "unknown list"},
      {R"({"lists": {"l": [{"k": 1}]}, "sprites": [{"name": "A", "size": [8, 8], "each": [{"list": "l", "where": {"k": 2}}]}]})",
       "keeps no entry"},
      {R"({"lists": {"a": [{"k": 1}], "b": [{"k": 1}, {"k": 2}]}, "sprites": [{"name": "A{k}", "size": [8, 8], "each": [{"zip": ["a", "b"]}]}]})",
       "differ in length"},
      {R"({"lists": {"a": [{"k": 1}]}, "sprites": [{"name": "A{k}", "size": [8, 8], "each": [{"zip": ["a", "nolist"]}]}]})",
       "unknown list"},
      {R"({"sprites": [{"name": "A", "size": [8, 8], "shapes": [{"each": ["nolist"], "value": {"type": "circle"}}]}]})",
       "unknown list"},
      {R"({"sprite": []})", "unknown key"},
      {R"({"tables": [{"name": "T", "content": {"x": "{missing}"}}]})", "{missing}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ArtBook book;
    std::string error;
    EXPECT_FALSE(Expand(c.text, book, error));
    // Being refused is not enough: a description turned down for some other reason than the one it
    // was written for fails here.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(ArtBook, ResourceNamesStayInsideTheResourceFolder) {
  for (const char* good : {"Font/num0", "Game/Notes/skin2/0_note", "UIPanel/SkinPanel/skin/shot/game_ui_bg_sight_1"}) {
    EXPECT_TRUE(tools::art::IsResourceName(good)) << good;
  }
  // Covers the empty name, an absolute path, parent and current folder steps, an empty segment in
  // the middle or at the end, a backslash and a space.
  for (const char* bad : {"", "/abs", "a/../b", "..", "a//b", "a/", "a\\b", "a b", "./a"}) {
    EXPECT_FALSE(tools::art::IsResourceName(bad)) << bad;
  }
}

TEST(SpriteRenderer, DesaturateGreysWhatItsGroupDraws) {
  // A red square, half of it inside a fully greyed group: grey there, red beside it, alpha kept.
  tools::art::SpriteDesc sprite;
  sprite.name = "T";
  sprite.width = 8;
  sprite.height = 4;
  sprite.shapes = Json::parse(R"([
    {"type": "rect", "x": 4, "y": 0, "w": 4, "h": 4, "fill": "#ff000080"},
    {"type": "group", "desaturate": 1, "shapes": [{"type": "rect", "x": 0, "y": 0, "w": 4, "h": 4, "fill": "#ff000080"}]}])");
  std::string error;
  const auto image = tools::art::DrawSprite(sprite, error);
  ASSERT_NE(image, nullptr) << error;
  // Reads the pixel at column x of the second row, which lies inside the shapes. Cairo's 32-bit
  // ARGB pixels are native-endian words with alpha in the top byte, then red, green and blue, and
  // the colours are premultiplied by alpha.
  const auto pixel = [&](int x) {
    const unsigned char* row = cairo_image_surface_get_data(image.get()) + cairo_image_surface_get_stride(image.get());
    std::uint32_t p = 0;
    std::memcpy(&p, row + 4 * x, 4);
    return p;
  };
  // Column 1 falls in the greyed half (0 to 3) and column 6 in the plain half (4 to 7), both away
  // from the border between them.
  const std::uint32_t grey = pixel(1), red = pixel(6);
  EXPECT_EQ(grey >> 24, red >> 24);
  EXPECT_EQ((grey >> 16) & 0xff, (grey >> 8) & 0xff);
  EXPECT_EQ((grey >> 8) & 0xff, grey & 0xff);
  // The fill's red of 0xff is stored premultiplied by alpha 0x80, so about 128 is expected here,
  // not 255.
  EXPECT_GT((red >> 16) & 0xff, 100u);
  EXPECT_EQ((red >> 8) & 0xff, 0u);
}

TEST(SpriteRenderer, TintTurnsWhatItsGroupDrawsIntoOneColourThroughItsCoverage) {
  // A locked item's cover: the picture's silhouette in one translucent colour, empty where it drew nothing.
  tools::art::SpriteDesc sprite;
  sprite.name = "T";
  sprite.width = 8;
  sprite.height = 4;
  sprite.shapes = Json::parse(R"([
    {"type": "group", "tint": "#0000ff80", "shapes": [
      {"type": "rect", "x": 0, "y": 0, "w": 2, "h": 4, "fill": "#ff0000"},
      {"type": "rect", "x": 2, "y": 0, "w": 2, "h": 4, "fill": "#00ff0080"}]}])");
  std::string error;
  const auto image = tools::art::DrawSprite(sprite, error);
  ASSERT_NE(image, nullptr) << error;
  const auto pixel = [&](int x) {
    const unsigned char* row = cairo_image_surface_get_data(image.get()) + cairo_image_surface_get_stride(image.get());
    std::uint32_t p = 0;
    std::memcpy(&p, row + 4 * x, 4);
    return p;
  };
  // Column 1 lies in the opaque red rect, column 3 in the half-transparent green one, and column 6
  // beyond both. With a tint alpha of 0x80 the expected alphas are 0x80 * 1 = 0x80, then 0x80 *
  // 0x80 / 0xff, about 0x40, then 0; the tolerance of 1 allows for rounding.
  const std::uint32_t solid = pixel(1), half = pixel(3), empty = pixel(6);
  EXPECT_NEAR(static_cast<int>(solid >> 24), 0x80, 1);   // the tint's own alpha where the fill was opaque
  EXPECT_NEAR(static_cast<int>(half >> 24), 0x40, 1);    // scaled by the coverage under it
  EXPECT_EQ((solid >> 16) & 0xff, 0u);                   // no red left
  EXPECT_EQ((half >> 8) & 0xff, 0u);                     // no green left
  EXPECT_NEAR(static_cast<int>(solid & 0xff), 0x80, 1);  // blue, premultiplied
  EXPECT_EQ(empty, 0u);
}

TEST(SpriteRenderer, MalformedShapesAreReportedNotDrawn) {
  struct Case {
    const char* shape;
    const char* reason;
  };
  // The circle with a bad centre sits inside a group, so its error has to travel out through the
  // enclosing shape. The badly tinted group has no shapes at all, yet its colour must still be
  // reported.
  const Case cases[] = {
      {R"({"type": "blob"})", "unknown shape type"},
      {R"({"type": "circle", "c": [4, 4]})", "positive radius"},
      {R"({"type": "rect", "x": 0, "y": 0, "w": 4})", "\"h\" is missing"},
      {R"({"type": "circle", "c": [4, 4], "r": 2, "fill": "red"})", "not a colour"},
      {R"({"type": "circle", "c": [4, 4], "r": 2, "fill": {"linear": [0, 0, 1], "stops": []}})", "linear"},
      {R"({"type": "ring", "c": [4, 4], "r": 2, "width": 5})", "ring"},
      {R"({"type": "text", "c": [4, 4], "size": 6})", "\"text\""},
      {R"({"type": "group", "shapes": [{"type": "circle", "c": "middle", "r": 1}]})", "[x, y]"},
      {R"({"type": "group", "tint": "blue", "shapes": []})", "not a colour"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    tools::art::SpriteDesc sprite;
    sprite.name = "T";
    sprite.width = sprite.height = 8;
    // DrawSprite takes a list of shapes, so the single shape is wrapped in an explicit array.
    sprite.shapes = Json::array({Json::parse(c.shape)});
    std::string error;
    EXPECT_EQ(tools::art::DrawSprite(sprite, error), nullptr);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
