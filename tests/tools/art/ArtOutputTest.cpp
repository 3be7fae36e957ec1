// The drawn art, read back from the resource folder: every picture the game looks up by name is
// there, has the size its users lay out with, and shows something.
#include "tests/tools/art/ArtImages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace {

using art_test::Coverage;
using art_test::Height;
using art_test::LoadResourcePng;
using art_test::Width;

// One picture to check: name is its path below the resource folder without ".png", width and
// height its exact size in pixels. The note set test below reuses the type as a bare shape and
// leaves the name empty, since there the name comes from the JSON.
struct Expected {
  std::string name;
  int width;
  int height;
};

// The skin shop's item pictures, each with the mask laid over it while the item is locked: one per
// player and partner skin icon name, and per arrow skin.
std::vector<std::string> SkinShopIcons(bool masks = true) {
  // Builds 20 character names and 6 arrow names, 26 in all. With masks that makes 52 entries, each
  // mask standing directly after its picture.
  std::vector<std::string> out;
  // These names are pasted into the file path as they stand, so their capitals count: "Mate" and
  // "Christmas" start with one while "mateCarol" does not. On a file system that tells case apart,
  // a changed letter reads as a missing picture.
  const std::vector<std::string> characters = {
      "hero",      "heroAndMate", "heroChristmas", "heroGhost", "heroBlock",  "heroBlockChristmas",
      "heroWarrior", "heroDrake", "heroSamurai",   "heroStudent", "heroGuest", "Mate",
      "mateCarol", "mateGhost",   "mateVivid",     "mateShade", "mateNeon",   "Christmas",
      "mateArmy",  "pixel"};
  std::vector<std::string> names;
  for (const auto& c : characters) names.push_back("UIPanel/SkinPanel/image/skin_ui_character_" + c);
  for (int n = 1; n <= 6; ++n) names.push_back("UIPanel/SkinPanel/image/skin_ui_arrow_" + std::to_string(n));
  for (const auto& name : names) {
    out.push_back(name);
    if (masks) out.push_back(name + "_mask");
  }
  return out;
}

// Collects the full list by appending group after group: numbered or named families come from
// loops that build the path, and single pictures from tables that are copied onto the end. The
// sizes are compared for equality, so a picture redrawn at another size needs its number changed
// here as well.
std::vector<Expected> LookedUpPictures() {
  std::vector<Expected> out;
  for (int d = 0; d <= 9; ++d) out.push_back({"Font/num" + std::to_string(d), 100, 128});
  for (int n = 1; n <= 6; ++n) out.push_back({"UIPanel/SkinPanel/skin/shot/game_ui_bg_sight_" + std::to_string(n), 220, 220});
  for (const char* lane : {"Left", "Down", "Up", "Right"}) {
    out.push_back({std::string("Game/Lanes/Note_") + lane + "/base", 128, 128});
    out.push_back({std::string("Game/Lanes/Note_") + lane + "/pressed", 128, 128});
  }
  for (const char* count : {"3", "2", "1"}) out.push_back({std::string("Game/Countdown/") + count, 320, 320});
  out.push_back({"Game/Countdown/go", 560, 320});
  // Two tones times three grades give six pictures, from "Game/Grade/white/perfect" to
  // "Game/Grade/yellow/miss", all of one size.
  for (const char* tone : {"white", "yellow"}) {
    for (const char* grade : {"perfect", "good", "miss"}) {
      out.push_back({std::string("Game/Grade/") + tone + "/" + grade, 560, 180});
    }
  }
  const std::vector<Expected> hud = {
      {"Game/Hud/combo", 280, 90},          {"Game/Hud/heart_full", 96, 96},
      {"Game/Hud/heart_empty", 96, 96},     {"Game/Hud/score_panel", 420, 120},
      {"Game/Hud/time_panel", 240, 84},     {"Game/Hud/hp_panel", 280, 100},
      {"Game/Hud/progress_frame", 660, 56}, {"Game/Hud/progress_fill", 640, 36},
      {"Game/Hud/pause_on", 112, 112},      {"Game/Hud/pause_off", 112, 112},
      {"Game/Hud/star_complete", 72, 72},   {"Game/Hud/star_incomplete", 72, 72},
      {"Game/Effects/trigger_line", 1080, 40}, {"Game/Effects/miss_mask", 540, 960},
  };
  out.insert(out.end(), hud.begin(), hud.end());

  // The menus' kit, at the sizes the panels lay it out with.
  const std::vector<Expected> common = {
      {"UI/Common/panel_frame", 900, 1200}, {"UI/Common/panel_frame_small", 800, 520},
      {"UI/Common/panel_header", 720, 150}, {"UI/Common/btn_close", 110, 110},
      {"UI/Common/btn_back", 110, 110},     {"UI/Common/btn_plus", 64, 64},
      {"UI/Common/arrow_left", 80, 96},     {"UI/Common/arrow_right", 80, 96},
      {"UI/Common/counter_box", 320, 96},   {"UI/Common/redpoint", 36, 36},
      {"UI/Common/badge_hot", 120, 60},     {"UI/Common/badge_new", 120, 60},
      {"UI/Common/dim", 4, 4},              {"UI/Common/bar_frame", 820, 64},
      {"UI/Common/bar_fill", 820, 64},
  };
  out.insert(out.end(), common.begin(), common.end());
  for (const char* colour : {"green", "yellow", "purple", "red", "blue", "grey"}) {
    out.push_back({std::string("UI/Common/btn_") + colour, 380, 140});
  }
  for (const char* button : {"settings", "skin", "moregames", "coinshop", "hpshop"}) {
    out.push_back({std::string("UI/Common/btn_") + button, 130, 130});
  }
  for (const char* icon : {"coin", "hp", "video", "lock", "star_on", "star_off", "wifi_off"}) {
    out.push_back({std::string("UI/Common/icon_") + icon, 96, 96});
  }

  const std::vector<Expected> menu = {
      {"UI/Menu/menu_bg", 1080, 1920},   {"UI/Menu/tab_on", 190, 190},
      {"UI/Menu/tab_off", 190, 190},     {"UI/Menu/promo_cell", 1000, 260},
      {"UI/Menu/title_logo", 760, 300},
  };
  out.insert(out.end(), menu.begin(), menu.end());
  // The count is part of the contract: icons 0 to 17 must exist, so a tab added to the menu is
  // covered only once this bound is raised.
  for (int tab = 0; tab < 18; ++tab) out.push_back({"UI/Menu/tab_icon_" + std::to_string(tab), 120, 120});
  const std::vector<Expected> panels = {
      {"UI/Load/load_game_bg", 1080, 1920}, {"UI/Load/load_main_bg", 1080, 1920},
      {"UI/Load/logo_music", 600, 300},     {"UI/Result/banner", 800, 200},
      {"UI/Result/star_big_on", 220, 220},  {"UI/Result/star_big_off", 220, 220},
      {"UI/Result/strip", 620, 96},         {"UI/Result/pointer", 40, 120},
      {"UI/Revive/ring", 300, 300},         {"UI/Revive/broken_heart", 240, 240},
      {"UI/Reward/chest", 420, 360},        {"UI/Reward/rays", 900, 900},
      {"UI/Pause/icon", 260, 260},          {"UI/Common/paper", 820, 900},
  };
  out.insert(out.end(), panels.begin(), panels.end());

  // The shops, the settings, the calibration and the ads.
  for (const auto& icon : SkinShopIcons()) out.push_back({icon, 200, 200});
  // The sight icons are added here and not in SkinShopIcons, so they need no "_mask" partner and
  // are not compared with one another by the mask test.
  for (int n = 1; n <= 6; ++n) out.push_back({"UIPanel/SkinPanel/image/skin_ui_sight_" + std::to_string(n), 200, 200});
  for (const char* tab : {"tab_on", "tab_off"}) out.push_back({std::string("UI/Skin/") + tab, 220, 140});
  for (int tab = 0; tab < 4; ++tab) out.push_back({"UI/Skin/tab_icon_" + std::to_string(tab), 96, 96});
  for (const char* icon : {"music", "sound", "vibration", "sensitivity", "rate", "tutorial", "calibrate", "keys"}) {
    out.push_back({std::string("UI/Setting/icon_") + icon, 96, 96});
  }
  const std::vector<Expected> shops = {
      {"UI/Skin/item_bg", 240, 300},          {"UI/Skin/item_select", 240, 300},
      {"UI/Skin/check", 64, 64},              {"UI/Skin/nodown", 200, 200},
      {"UI/Skin/spinner", 96, 96},            {"UI/Skin/preview_bg", 900, 440},
      {"UI/Skin/btn_use", 200, 80},           {"UI/Shop/coin_pack", 300, 300},
      {"UI/Shop/hp_pack", 300, 300},          {"UI/Shop/item_bg", 760, 300},
      {"UI/Shop/soldout", 300, 120},          {"UI/Setting/row_bg", 860, 140},
      {"UI/Setting/switch_on", 160, 80},      {"UI/Setting/switch_off", 160, 80},
      {"UI/Setting/slider_track", 460, 28},   {"UI/Setting/slider_fill", 460, 28},
      {"UI/Setting/slider_knob", 64, 64},     {"UI/Setting/key_cap", 120, 90},
      {"UI/Calibrate/track", 160, 500},       {"UI/Calibrate/line", 200, 12},
      {"UI/Calibrate/marker", 220, 16},       {"UI/Calibrate/bar", 60, 24},
      {"UI/Calibrate/btn_minus", 140, 140},   {"UI/Calibrate/btn_plus", 140, 140},
      {"UI/Calibrate/tap_area", 780, 180},    {"UI/Ads/countdown", 120, 120},
      {"UI/Ads/skip", 220, 90},               {"UI/Ads/close", 100, 100},
      {"UI/Ads/badge_ad", 80, 48},            {"UI/Ads/end_pic", 1080, 1920},
      {"UI/Ads/banner", 1000, 200},           {"UI/Ads/consent_bg", 900, 1100},
      {"UI/Ads/network_ad_bg", 1080, 1920},
  };
  out.insert(out.end(), shops.begin(), shops.end());
  return out;
}

// Parses without exceptions: a missing file or broken JSON gives a discarded value, for which
// is_object() is false. Callers have to assert is_object() before they index into the result.
nlohmann::json ReadJson(const std::string& name) {
  std::ifstream in(art_test::ResourceDir() / (name + ".json"));
  return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// Walks the list and loads each picture once. A missing picture ends the whole test, because the
// checks after it need a surface to read; a wrong size or a blank picture is only recorded, so one
// run can report many of them.
TEST(ArtOutput, EveryLookedUpPictureExistsWithItsSizeAndIsNotBlank) {
  for (const auto& expected : LookedUpPictures()) {
    SCOPED_TRACE(expected.name);
    const auto image = LoadResourcePng(expected.name);
    ASSERT_NE(image, nullptr) << "missing";
    EXPECT_EQ(Width(image), expected.width);
    EXPECT_EQ(Height(image), expected.height);
    // Counts pixels with alpha 32 or more, the default threshold, so a faint haze does not pass
    // for a drawing. The share is kept low for thin shapes: a 96 x 96 icon has 9216 pixels and
    // passes from 277 visible ones.
    const double coverage = Coverage(image);
    EXPECT_GT(coverage, 0.03);
  }
}

// The spawner indexes each image set by lane; head, body and end cap must sit at the indices of
// its layout table, or a hold would show a head where its trail belongs.
TEST(ArtOutput, NoteSetsFollowTheSpawnerIndexLayout) {
  // An object that maps a set's name to an array of picture names, where the position in the array
  // carries the meaning.
  const auto sets = ReadJson("Game/Notes/sets");
  ASSERT_TRUE(sets.is_object());
  // The three shapes differ in size, and that is how the test tells them apart: a head placed
  // where a body belongs shows up as 128 x 128 instead of 44 x 64.
  const Expected head{"", 128, 128}, body{"", 44, 64}, end{"", 44, 40};
  // What one set must look like: its key in the JSON, the exact number of entries, and pairs of
  // index and expected shape. The slots may be listed in any order, since each carries its own
  // index.
  struct Layout {
    std::string set;
    std::size_t count;
    std::vector<std::pair<std::size_t, Expected>> slots;
  };
  std::vector<Layout> layouts;
  // The default set has 18 entries: heads at 0 to 3, one end at 4 and one body at 5, heads again
  // at 6 to 9, then a body and end pair for each lane from 10 on. Lane 2, for example, owns 2, 8,
  // 14 and 15. Body and end swap order between the pair at 4 and 5 and the later ones.
  Layout defaults{"sprites", 18, {{4, end}, {5, body}}};
  for (std::size_t l = 0; l < 4; ++l) {
    defaults.slots.push_back({l, head});
    defaults.slots.push_back({6 + l, head});
    defaults.slots.push_back({10 + 2 * l, body});
    defaults.slots.push_back({11 + 2 * l, end});
  }
  layouts.push_back(defaults);
  for (int k = 2; k <= 6; ++k) {
    // The sets "sprites2" to "sprites6" drop the second group of heads, so the pairs start at 4:
    // lane 3 has its head at 3, its body at 10 and its end at 11, which is the last of the 12
    // entries.
    Layout skin{"sprites" + std::to_string(k), 12, {}};
    for (std::size_t l = 0; l < 4; ++l) {
      skin.slots.push_back({l, head});
      skin.slots.push_back({4 + 2 * l, body});
      skin.slots.push_back({5 + 2 * l, end});
    }
    layouts.push_back(skin);
  }
  // The gold set has one body and one end for all lanes, hence 4 + 2 = 6 entries.
  Layout gold{"GoldSprites", 6, {{4, body}, {5, end}}};
  // The shadow set is grouped by shape and not by lane: heads 0 to 3, bodies 4 to 7, ends 8 to 11.
  // Lane 1 therefore uses 1, 5 and 9, where a numbered skin would use 1, 6 and 7.
  Layout shadow{"ShadowNoteSprites", 12, {}};
  for (std::size_t l = 0; l < 4; ++l) {
    gold.slots.push_back({l, head});
    shadow.slots.push_back({l, head});
    shadow.slots.push_back({4 + l, body});
    shadow.slots.push_back({8 + l, end});
  }
  layouts.push_back(gold);
  layouts.push_back(shadow);

  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.set);
    ASSERT_TRUE(sets.contains(layout.set));
    const auto& names = sets[layout.set];
    // Must hold before the slots are read, because indexing a constant JSON array past its end is
    // undefined. Asking for the exact count also catches surplus entries that no slot would look
    // at.
    ASSERT_EQ(names.size(), layout.count);
    for (const auto& [index, shape] : layout.slots) {
      const std::string name = names[index].get<std::string>();
      SCOPED_TRACE(name);
      const auto image = LoadResourcePng(name);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(Width(image), shape.width);
      EXPECT_EQ(Height(image), shape.height);
      // The bar is higher than for the general list, as note shapes fill more of their small
      // canvas: a 44 x 64 body has 2816 pixels and needs at least 282 visible ones.
      EXPECT_GT(Coverage(image), 0.1);
    }
  }
}

// True only when size and every byte agree, so a single changed pixel makes two pictures
// different. The sizes are compared first because the number of bytes is worked out from the first
// picture alone.
bool SamePixels(const art_test::Image& a, const art_test::Image& b) {
  if (Width(a) != Width(b) || Height(a) != Height(b)) return false;
  const int stride = cairo_image_surface_get_stride(a.get());
  return std::memcmp(cairo_image_surface_get_data(a.get()), cairo_image_surface_get_data(b.get()),
                     static_cast<std::size_t>(stride) * static_cast<std::size_t>(Height(a))) == 0;
}

// Each arrow skin of the shop must look different from the others, or choosing it changes nothing.
TEST(ArtOutput, EveryArrowSkinHasItsOwnHeads) {
  const auto sets = ReadJson("Game/Notes/sets");
  ASSERT_TRUE(sets.is_object());
  std::vector<art_test::Image> heads;
  // Index 6 is lane 0 in the default set's second group of heads; the numbered skins have a single
  // group, so their lane 0 head is at index 0. The same lane has to be taken from each, otherwise
  // the arrows would differ by direction alone and the test would prove nothing.
  heads.push_back(LoadResourcePng(sets["sprites"][6].get<std::string>()));
  for (int k = 2; k <= 6; ++k) heads.push_back(LoadResourcePng(sets["sprites" + std::to_string(k)][0].get<std::string>()));
  for (std::size_t a = 0; a < heads.size(); ++a) {
    ASSERT_NE(heads[a], nullptr);
    // Starting at a + 1 compares each pair once, 15 pairs for six heads. In a failure message 0 is
    // the default set and 1 to 5 are "sprites2" to "sprites6".
    for (std::size_t b = a + 1; b < heads.size(); ++b) EXPECT_FALSE(SamePixels(heads[a], heads[b])) << a << " " << b;
  }
}

// A locked item shows its mask over its picture: the cover must darken every part of the picture,
// and each skin's picture must be its own (a shared or shifted portrait would sell the wrong skin).
TEST(ArtOutput, SkinShopMasksCoverTheirPicturesAndEveryPictureIsItsOwn) {
  std::vector<art_test::Image> pictures;
  // Asks for the bare names, since the loop adds "_mask" itself; with masks in the list it would
  // look for "_mask_mask".
  for (const auto& name : SkinShopIcons(/*masks=*/false)) {
    SCOPED_TRACE(name);
    auto picture = LoadResourcePng(name);
    const auto mask = LoadResourcePng(name + "_mask");
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(mask, nullptr);
    long shown = 0, uncovered = 0;
    for (int y = 0; y < Height(picture); ++y) {
      for (int x = 0; x < Width(picture); ++x) {
        // Only pixels that are at least about half opaque count as part of the picture, so soft
        // edges and the empty surroundings need no cover.
        if (art_test::AlphaAt(picture, x, y) < 128) continue;
        ++shown;
        // The mask counts as covering from alpha 96 up. It may be translucent, then, as long as it
        // visibly darkens the picture.
        uncovered += art_test::AlphaAt(mask, x, y) < 96 ? 1 : 0;
      }
    }
    EXPECT_GT(shown, 0);
    // Allows just under one percent of uncovered pixels, for edges where the two drawings differ
    // slightly: with 20000 shown pixels, 199 may stay bare and 200 fail.
    EXPECT_LT(static_cast<double>(uncovered), 0.01 * static_cast<double>(shown));
    // Compares with the pictures kept so far and only then adds this one, so each pair is met once
    // and no picture is compared with itself. The picture is moved into the list, which is why it
    // is not const.
    for (const auto& other : pictures) EXPECT_FALSE(SamePixels(picture, other));
    pictures.push_back(std::move(picture));
  }
}

// Opaque mass along the pointing axis: the tip end of an arrow is thinner than its tail end.
int PointingDirection(const art_test::Image& image, bool horizontal) {
  // Counts the opaque pixels in the first and last quarter along the axis and ignores the middle
  // half. For a length of 128 these are positions 0 to 31 and 96 to 127. The quarter with fewer
  // pixels is the tip; equal counts give 1.
  const int w = Width(image), h = Height(image);
  long first = 0, last = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // A much stricter limit than elsewhere in these tests: glows, shadows and smoothed edges
      // would otherwise add mass to the thin end.
      if (art_test::AlphaAt(image, x, y) < 230) continue;
      const int along = horizontal ? x : y, size = horizontal ? w : h;
      if (along < size / 4) ++first;
      // Subtracting the rounded quarter keeps both ends equally long when the size does not divide
      // by four: for 10 they are 0 to 1 and 8 to 9.
      if (along >= size - size / 4) ++last;
    }
  }
  return first < last ? -1 : 1;  // -1: points left or up, +1: right or down
}

TEST(ArtOutput, ArrowsPointTheirLanesWay) {
  struct Lane {
    const char* marker;
    bool horizontal;
    int direction;
  };
  // The position in this array is the lane number used in the note file names, so the order Left,
  // Down, Up, Right must stay. Image rows run downwards, which makes Down +1 and Up -1.
  const Lane lanes[4] = {{"Left", true, -1}, {"Down", false, 1}, {"Up", false, -1}, {"Right", true, 1}};
  for (int lane = 0; lane < 4; ++lane) {
    // Three pictures per lane, the two falling notes and the resting marker they are meant for,
    // must agree; a swap of Up and Down in any one of them fails here.
    const std::string names[] = {"Game/Notes/default/" + std::to_string(lane) + "_note",
                                 "Game/Notes/opponent/" + std::to_string(lane) + "_note",
                                 std::string("Game/Lanes/Note_") + lanes[lane].marker + "/base"};
    for (const auto& name : names) {
      SCOPED_TRACE(name);
      const auto image = LoadResourcePng(name);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(PointingDirection(image, lanes[lane].horizontal), lanes[lane].direction);
    }
  }
}

}  // namespace
