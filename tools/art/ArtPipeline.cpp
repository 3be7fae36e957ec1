/*
 * Turns an expanded ArtBook into PNG pictures, sheet atlases, tables and controllers on disk.
 * BuildArt drives the run: it draws the sprites in parallel into one ImageSet, checks the names
 * that controllers and tables refer to, makes the folders, and then writes the files. Sheets and
 * contact sheets are composed from that ImageSet, which must be complete before the checks and is
 * only read by the worker threads afterwards. Errors travel as text, and an empty string means
 * success.
 */
#include "tools/art/ArtPipeline.h"

#include "tools/art/SheetPacker.h"
#include "tools/art/SpriteRenderer.h"
#include "tools/common/Files.h"
#include "tools/common/ContentCheck.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace tools::art {
namespace {

// An empty prefix matches every name, while an empty list matches none. A name shorter than a
// prefix never matches it, because compare() then sees only the characters that exist.
bool Matches(const std::string& name, const std::vector<std::string>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](const std::string& p) { return name.compare(0, p.size(), p) == 0; });
}

// `error` is overwritten on success too, with the empty string. BuildArt relies on that text and
// ignores the returned bool where nothing follows the write.
bool WritePng(cairo_surface_t* image, const std::filesystem::path& path, std::string& error) {
  // The game refuses pictures past its pixel limit, so the build refuses to make one.
  error = CheckImageSize(path.string(), static_cast<std::uint64_t>(cairo_image_surface_get_width(image)),
                         static_cast<std::uint64_t>(cairo_image_surface_get_height(image)));
  if (!error.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec || cairo_surface_write_to_png(image, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

// Every string in a table that looks like a resource name must be a drawn sprite.
bool CheckTableNames(const nlohmann::ordered_json& value, const ImageSet& images, std::string& missing) {
  if (value.is_string()) {
    const std::string s = value.get<std::string>();
    const bool resource = s.starts_with("Game/") || s.starts_with("Font/") || s.starts_with("UIPanel/");
    if (resource && !images.contains(s)) {
      missing = s;
      return false;
    }
    return true;
  }
  // Iterating a JSON object yields its values, so keys are never checked. Numbers, booleans and
  // null pass.
  if (value.is_structured()) {
    for (const auto& item : value) {
      if (!CheckTableNames(item, images, missing)) return false;
    }
  }
  return true;
}

// Runs task(i) for i in [0, count) on up to `jobs` threads; the first error by index wins, so the
// message does not depend on the threads' timing.
bool ParallelFor(std::size_t count, int jobs, const std::function<std::string(std::size_t)>& task,
                 std::string& error) {
  // One slot per task: each index is handed out once by the atomic counter, so workers write here
  // without a lock. A failure does not stop the other tasks; the slots are searched only after
  // every thread has joined.
  std::vector<std::string> errors(count);
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) errors[i] = task(i);
  };
  const std::size_t threads = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(1, jobs)));
  std::vector<std::thread> pool;
  // Counting starts at 1 because the calling thread works as well. With 8 jobs and 3 tasks, two
  // threads are started; with no tasks, none is.
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (auto& thread : pool) thread.join();
  for (auto& e : errors) {
    if (!e.empty()) {
      error = std::move(e);
      return false;
    }
  }
  return true;
}

// Position and size in pixels; x + w is one past the last column, y + h one past the last row.
struct PixelBox {
  int x = 0, y = 0, w = 0, h = 0;
};

// The smallest box holding every pixel that is not fully transparent; the whole picture when blank.
PixelBox DrawnBounds(cairo_surface_t* image) {
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  // The box starts inside out, so the first drawn pixel sets all four edges and x1 stays -1 when
  // there is none.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      // Cairo's 32-bit ARGB pixels are native-endian words with alpha in the top byte, so the
      // shift works for either byte order. Alpha 1 already counts as drawn.
      if ((row[x] >> 24) == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  // Returning the full size rather than an empty box keeps w and h usable as divisors for the
  // pivot in BuildSheet.
  if (x1 < 0) return {0, 0, w, h};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Keeps six decimals, so 1/3 is written as 0.333333 in the atlas.
double Rounded(double v) { return std::round(v * 1e6) / 1e6; }

// What a controller may refer to in one sheet: `frames` holds the names as they stand after the
// '#', already trimmed by FrameName.
struct SheetFrames {
  bool bundle = false;
  std::set<std::string> frames;
};

// Accepts two forms of frame: "sheet#frame" must name a member of that sheet, and a plain name
// must be a sprite with its own PNG. Stops at the first bad frame and reports the controller and
// state it is in.
bool CheckFrames(const ControllerDesc& controller, const std::map<std::string, SheetFrames>& sheets,
                 const ArtBook& book, const ImageSet& images, std::string& error) {
  std::map<std::string, const SpriteDesc*> sprites;
  for (const auto& sprite : book.sprites) sprites[sprite.name] = &sprite;
  const std::string where = "controller " + controller.name + ": ";
  for (const auto& layer : controller.content["layers"]) {
    for (const auto& state : layer["states"]) {
      if (!state.contains("frames")) continue;
      for (const auto& frame : state["frames"]) {
        const std::string name = frame.get<std::string>();
        const std::string in = " (state " + state["name"].get<std::string>() + ")";
        const auto hash = name.find('#');
        if (hash == std::string::npos) {
          const auto sprite = sprites.find(name);
          // Being drawn is not enough: a sprite with `file` false exists only inside sheets, so a
          // controller cannot name it directly.
          if (sprite == sprites.end() || !images.contains(name) || !sprite->second->file) {
            error = where + "frame " + name + in + " is no drawn sprite file";
            return false;
          }
          // The rule runs one way: a bundle controller may use art from either folder, but one in
          // the normal output may not depend on art written only to the bundle folder.
          if (sprite->second->bundle && !controller.bundle) {
            error = where + "frame " + name + in + " is drawn for bundles only";
            return false;
          }
          continue;
        }
        // Split at the first '#': "Stage/rival#idle_0" looks up sheet "Stage/rival" and then frame
        // "idle_0".
        const auto sheet = sheets.find(name.substr(0, hash));
        if (sheet == sheets.end()) {
          error = where + "frame " + name + in + " names no sheet";
          return false;
        }
        if (!sheet->second.frames.contains(name.substr(hash + 1))) {
          error = where + "frame " + name + in + " is not a frame of sheet " + sheet->first;
          return false;
        }
        if (sheet->second.bundle && !controller.bundle) {
          error = where + "frame " + name + in + " is in a sheet drawn for bundles only";
          return false;
        }
      }
    }
  }
  return true;
}

// Works out each sheet's frame names without packing anything. The filter and the FrameName call
// must stay the same as in BuildSheet, or controllers would be checked against frames the atlas
// does not have. Names that collide after trimming merge silently here; BuildSheet reports them.
std::map<std::string, SheetFrames> SheetFrameSets(const ArtBook& book, const ImageSet& images) {
  std::map<std::string, SheetFrames> out;
  for (const auto& sheet : book.sheets) {
    SheetFrames& entry = out[sheet.name];
    entry.bundle = sheet.bundle;
    for (const auto& sprite : book.sprites) {
      if (Matches(sprite.name, sheet.prefixes) && images.contains(sprite.name)) {
        entry.frames.insert(FrameName(sheet, sprite.name));
      }
    }
  }
  return out;
}

}  // namespace

// The size test is strict, so a sprite named exactly like `trim` keeps its full name instead of
// becoming an empty one. Sprites outside the trimmed path keep theirs too.
std::string FrameName(const SheetDesc& sheet, const std::string& sprite) {
  if (!sheet.trim.empty() && sprite.size() > sheet.trim.size() && sprite.starts_with(sheet.trim)) {
    return sprite.substr(sheet.trim.size());
  }
  return sprite;
}

// Needs the drawn images but no finished sheets, which lets BuildArt call it before anything is
// written.
bool CheckControllers(const ArtBook& book, const ImageSet& images, std::string& error) {
  const auto sheets = SheetFrameSets(book, images);
  for (const auto& controller : book.controllers) {
    if (!CheckFrames(controller, sheets, book, images, error)) return false;
  }
  return true;
}

// Draws one sprite after another on the calling thread. On failure `images` keeps those drawn so
// far; a repeated name replaces the earlier picture.
bool DrawAll(const ArtBook& book, ImageSet& images, std::string& error) {
  for (const auto& sprite : book.sprites) {
    Surface image = DrawSprite(sprite, error);
    if (!image) return false;
    images[sprite.name] = std::move(image);
  }
  return true;
}

bool BuildSheet(const SheetDesc& sheet, const ArtBook& book, const ImageSet& images, Surface& image,
                nlohmann::ordered_json& atlas, std::string& error) {
  // These three lists run in step, and packed->places is read with the same index, so a sprite
  // must be added to all of them or none.
  std::vector<const SpriteDesc*> members;
  std::vector<PixelBox> boxes;
  std::vector<PackItem> items;
  for (const auto& sprite : book.sprites) {
    if (!Matches(sprite.name, sheet.prefixes) || !images.contains(sprite.name)) continue;
    members.push_back(&sprite);
    boxes.push_back(sheet.crop ? DrawnBounds(images.at(sprite.name).get()) : PixelBox{0, 0, sprite.width, sprite.height});
    items.push_back({boxes.back().w, boxes.back().h});
  }
  if (members.empty()) {
    error = "sheet " + sheet.name + " includes no sprite";
    return false;
  }
  const auto packed = PackShelves(items, sheet.maxWidth, sheet.padding);
  if (!packed) {
    error = "sheet " + sheet.name + ": a sprite is wider than the sheet";
    return false;
  }
  image = NewImage(packed->width, packed->height);
  cairo_t* cr = cairo_create(image.get());
  atlas = nlohmann::ordered_json::object();
  auto& frames = atlas["frames"];
  frames = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < members.size(); ++i) {
    const SpriteDesc& sprite = *members[i];
    const PackPlace& at = packed->places[i];
    const PixelBox& box = boxes[i];
    // The source is shifted so that the box's corner lands on the packed place. With box.x 12 and
    // at.x 100 the picture starts at 88, which puts its column 12 at 100. The rectangle then keeps
    // the fill within this frame's place.
    cairo_set_source_surface(cr, images.at(sprite.name).get(), at.x - box.x, at.y - box.y);
    cairo_rectangle(cr, at.x, at.y, box.w, box.h);
    cairo_fill(cr);
    const std::string frame = FrameName(sheet, sprite.name);
    // A second entry under the same key would replace the first and lose a frame, so this stops
    // the build. The raw cairo context has to be released by hand on this early exit.
    if (frames.contains(frame)) {
      cairo_destroy(cr);
      error = "sheet " + sheet.name + ": two sprites trim to the frame name " + frame;
      return false;
    }
    const bool whole = box.w == sprite.width && box.h == sprite.height;
    // Moves the pivot from fractions of the full picture to fractions of the box. For width 100,
    // pivot 0.5 and a box at 20 that is 40 wide, (50 - 20) / 40 gives 0.75. The result can fall
    // outside 0 to 1 when the pivot lies in the cut-off part. An uncut picture keeps its exact
    // value.
    const double pivotX = whole ? sprite.pivotX : Rounded((sprite.pivotX * sprite.width - box.x) / box.w);
    const double pivotY = whole ? sprite.pivotY : Rounded((sprite.pivotY * sprite.height - box.y) / box.h);
    frames[frame] = {{"x", at.x}, {"y", at.y}, {"w", box.w}, {"h", box.h}, {"pivotX", pivotX}, {"pivotY", pivotY}};
  }
  cairo_destroy(cr);
  cairo_surface_flush(image.get());
  const std::string file = std::filesystem::path(sheet.name).filename().string() + ".png";
  const double ppu = sheet.pixelsPerUnit;
  // A whole number is stored as an integer, so the file says 100 and not 100.0.
  const nlohmann::ordered_json ppuValue =
      std::floor(ppu) == ppu ? nlohmann::ordered_json(static_cast<long long>(ppu)) : nlohmann::ordered_json(ppu);
  // Added only after the last use of `frames`: ordered_json keeps its members in a vector, so a
  // new key can move them and leave that reference dangling. The image is named without its folder
  // because the PNG is written beside the JSON.
  atlas["meta"] = {{"image", file}, {"w", packed->width}, {"h", packed->height}, {"pixelsPerUnit", ppuValue}};
  return true;
}

// The member list points at names and surfaces owned by `images`, which must not change while the
// sheet is being drawn.
Surface BuildContactSheet(const ContactDesc& contact, const ImageSet& images, std::string& error) {
  std::vector<std::pair<const std::string*, cairo_surface_t*>> members;
  for (const auto& [name, image] : images) {
    if (Matches(name, contact.prefixes)) members.emplace_back(&name, image.get());
  }
  if (members.empty()) {
    error = "contact sheet " + contact.name + " includes no sprite";
    return nullptr;
  }
  const int label = 16, margin = 8;
  // Few sprites make a narrower sheet instead of empty columns. contact.columns must be at least
  // 1, as the result is a divisor below.
  const int columns = std::min<int>(contact.columns, static_cast<int>(members.size()));
  // Rounds up: 25 sprites in 12 columns give (25 + 11) / 12 = 3 rows.
  const int rows = (static_cast<int>(members.size()) + columns - 1) / columns;
  const int cellH = contact.cell + label;
  Surface sheet = NewImage(columns * contact.cell + 2 * margin, rows * cellH + 2 * margin);
  cairo_t* cr = cairo_create(sheet.get());
  cairo_set_source_rgb(cr, 0.11, 0.12, 0.17);
  cairo_paint(cr);
  SelectArtFont(cr, false);
  cairo_set_font_size(cr, 10);
  for (std::size_t i = 0; i < members.size(); ++i) {
    const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    const double x = margin + col * contact.cell, y = margin + row * cellH;
    // Leaves 4 pixels free on each side; a cell of 144 has 136 inside, or 8 squares of 17.
    const double inner = contact.cell - 8;
    // Checkered cell so that both light and dark art reads.
    for (int cy = 0; cy < 8; ++cy) {
      for (int cx = 0; cx < 8; ++cx) {
        const double shade = (cx + cy) % 2 == 0 ? 0.18 : 0.23;
        cairo_set_source_rgb(cr, shade, shade, shade + 0.05);
        cairo_rectangle(cr, x + 4 + cx * inner / 8, y + 4 + cy * inner / 8, inner / 8, inner / 8);
        cairo_fill(cr);
      }
    }
    cairo_surface_t* image = members[i].second;
    const double w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    // Capped at 1, so small art is never enlarged. In a 136-pixel area a 272 x 136 picture gets
    // 0.5 and is drawn 136 x 68, centred by the translate below.
    const double scale = std::min({1.0, inner / w, inner / h});
    cairo_save(cr);
    cairo_translate(cr, x + 4 + (inner - w * scale) / 2, y + 4 + (inner - h * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    const std::string& name = *members[i].first;
    // The last two parts of the name ("default/0_note") fit under a cell.
    const auto last = name.rfind('/');
    // A slash at position 0 is handled apart because last - 1 would wrap round to npos and make
    // rfind search the whole name again.
    const auto cut = last == std::string::npos || last == 0 ? std::string::npos : name.rfind('/', last - 1);
    const std::string shortName = cut == std::string::npos ? name : name.substr(cut + 1);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, shortName.c_str(), &ext);
    cairo_set_source_rgb(cr, 0.85, 0.87, 0.95);
    // Centres the text by its advance width, with the baseline 10 pixels into the 16-pixel label
    // strip. A name wider than the cell spills over both sides.
    cairo_move_to(cr, x + (contact.cell - ext.x_advance) / 2, y + contact.cell + 10);
    cairo_show_text(cr, shortName.c_str());
  }
  cairo_destroy(cr);
  cairo_surface_flush(sheet.get());
  return sheet;
}

bool BuildArt(const ArtBook& book, const std::filesystem::path& outDir, const std::filesystem::path& bundleDir,
              int jobs, std::string& error) {
  const auto dirOf = [&](bool bundle) { return bundle ? bundleDir : outDir; };
  // Checked before any drawing, so a forgotten folder option costs no work and bundle art cannot
  // end up under an empty path.
  if (bundleDir.empty()) {
    const bool any = std::any_of(book.sprites.begin(), book.sprites.end(), [](auto& s) { return s.bundle; }) ||
                     std::any_of(book.sheets.begin(), book.sheets.end(), [](auto& s) { return s.bundle; }) ||
                     std::any_of(book.contacts.begin(), book.contacts.end(), [](auto& s) { return s.bundle; }) ||
                     std::any_of(book.tables.begin(), book.tables.end(), [](auto& s) { return s.bundle; }) ||
                     std::any_of(book.controllers.begin(), book.controllers.end(), [](auto& s) { return s.bundle; });
    if (any) {
      error = "a description file is written for bundles (\"output\": \"bundle\") but no --bundle-out was given";
      return false;
    }
  }
  // Sized up front so that each task fills its own slot; the shared map is filled afterwards on
  // one thread.
  std::vector<Surface> drawn(book.sprites.size());
  if (!ParallelFor(book.sprites.size(), jobs, [&](std::size_t i) {
        std::string why;
        drawn[i] = DrawSprite(book.sprites[i], why);
        // ParallelFor takes an empty string for success, so a missing picture without a message
        // needs one here, or a null surface would reach `images`.
        return drawn[i] ? std::string() : (why.empty() ? "sprite " + book.sprites[i].name + " drew nothing" : why);
      }, error)) {
    return false;
  }
  ImageSet images;
  for (std::size_t i = 0; i < book.sprites.size(); ++i) images[book.sprites[i].name] = std::move(drawn[i]);
  // Both reference checks come before the first folder is made, so a wrong name leaves the disk
  // untouched.
  if (!CheckControllers(book, images, error)) return false;
  for (const auto& table : book.tables) {
    std::string missing;
    if (!CheckTableNames(table.content, images, missing)) {
      error = "table " + table.name + " names " + missing + ", which no sprite draws";
      return false;
    }
  }

  // Folders first, one thread: the tasks below only write files.
  std::set<std::filesystem::path> folders;
  for (const auto& s : book.sprites) if (s.file) folders.insert((dirOf(s.bundle) / s.name).parent_path());
  for (const auto& s : book.sheets) folders.insert((dirOf(s.bundle) / s.name).parent_path());
  for (const auto& s : book.contacts) folders.insert((dirOf(s.bundle) / s.name).parent_path());
  for (const auto& folder : folders) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      error = "cannot make " + folder.string() + ": " + ec.message();
      return false;
    }
  }
  // Every file is one task: sprite pictures, sheets (packed and written), contact sheets.
  const std::size_t sprites = book.sprites.size(), sheets = book.sheets.size();
  const std::size_t tasks = sprites + sheets + book.contacts.size();
  // The index picks the kind of file. With 10 sprites and 3 sheets, 0 to 9 are sprites, 10 to 12
  // sheets, and 13 is the first contact sheet. A sprite with `file` false is a task that does
  // nothing and succeeds.
  if (!ParallelFor(tasks, jobs, [&](std::size_t i) {
        std::string why;
        if (i < sprites) {
          const SpriteDesc& sprite = book.sprites[i];
          if (sprite.file) WritePng(images.at(sprite.name).get(), dirOf(sprite.bundle) / (sprite.name + ".png"), why);
          return why;
        }
        if (i < sprites + sheets) {
          const SheetDesc& sheet = book.sheets[i - sprites];
          Surface image;
          nlohmann::ordered_json atlas;
          // The atlas is written only once its PNG has been, so a failed picture leaves no new
          // JSON pointing at it.
          if (BuildSheet(sheet, book, images, image, atlas, why) &&
              WritePng(image.get(), dirOf(sheet.bundle) / (sheet.name + ".png"), why)) {
            why = tools::WriteJsonFile(dirOf(sheet.bundle) / (sheet.name + ".json"), atlas);
          }
          return why;
        }
        const ContactDesc& contact = book.contacts[i - sprites - sheets];
        Surface image = BuildContactSheet(contact, images, why);
        if (image) WritePng(image.get(), dirOf(contact.bundle) / (contact.name + ".png"), why);
        return why;
      }, error)) {
    return false;
  }
  // Tables and controllers follow only when every picture task has succeeded. They are written one
  // at a time, and a failure leaves the files already written in place.
  for (const auto& table : book.tables) {
    error = tools::WriteJsonFile(dirOf(table.bundle) / (table.name + ".json"), table.content);
    if (!error.empty()) return false;
  }
  for (const auto& controller : book.controllers) {
    error = tools::WriteJsonFile(dirOf(controller.bundle) / (controller.name + ".controller"), controller.content);
    if (!error.empty()) return false;
  }
  return true;
}

}  // namespace tools::art
