/*
 * Walks the records of a GIF held in memory with giflib and turns them into a list of full-screen
 * pictures with delays. Rows are painted onto one canvas that lives through the whole decode, and
 * after each image the canvas is copied into a texture of its own. A graphics control extension
 * sets the delay, transparency and disposal for the image that follows it, so records must be
 * handled in file order. A fault ends the loop; the frames finished by then decide whether it is
 * an error or a warning.
 */
#include "engine/render/GifImage.h"

#include <SDL.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/ContentLimits.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

// Input callback for giflib, which hands back the Reader through UserData. The count is capped by
// what is left, so `at` cannot pass the end and the subtraction cannot wrap. At the end it returns
// 0, which giflib takes as a failed read.
int Read(GifFileType* gif, GifByteType* into, int length) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(length, 0)), reader->bytes.size() - reader->at);
  if (count == 0) return 0;
  std::memcpy(into, reader->bytes.data() + reader->at, count);
  reader->at += count;
  return static_cast<int>(count);
}

// Lets the unique_ptr close the decoder on every return path. The close error is dropped, as the
// pictures no longer depend on the decoder.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// GifErrorString gives null for codes it does not know, so the number is shown instead.
std::string Why(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "error " + std::to_string(code);
}

}  // namespace

int GifImage::lengthMs() const {
  int total = 0;
  for (const Frame& frame : frames_) total += frame.delayMs;
  return total;
}

Result<GifImage> GifImage::Decode(std::span<const std::uint8_t> bytes, const std::string& name) {
  const std::string what = "GIF " + name + ": ";
  Reader reader{bytes, 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, &Read, &error));
  if (!gif) return Error{what + Why(error)};
  const int width = gif->SWidth, height = gif->SHeight;
  const std::uint64_t budget = ContentLimits::Current().gifMaxPixels;
  const auto screenPixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (width <= 0 || height <= 0) return Error{what + "no picture size"};
  // Checked before the canvas is allocated, so a huge size in the header costs no memory.
  if (screenPixels > ContentLimits::Current().imageMaxPixels || screenPixels > budget)
    return Error{what + std::to_string(width) + " x " + std::to_string(height) + " is more pixels than allowed (" +
                 std::string(ContentLimits::kGifMaxPixelsKey) + ")"};

  GifImage image;
  image.width_ = width;
  image.height_ = height;
  // The canvas starts fully transparent and carries over from frame to frame; `kept` is the copy
  // that DISPOSE_PREVIOUS goes back to.
  std::vector<std::uint8_t> canvas(screenPixels * 4, 0), kept, row;
  std::uint64_t spent = 0;
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  std::string fault;

  for (bool done = false; !done && fault.empty();) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
      fault = Why(gif->Error);
      break;
    }
    switch (record) {
      case EXTENSION_RECORD_TYPE: {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) {
          fault = Why(gif->Error);
          break;
        }
        // block[0] is the length of the data and the data starts at block + 1. A control block
        // needs 4 bytes, so a shorter one is ignored.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) DGifExtensionToGCB(block[0], block + 1, &control);
        // The remaining sub-blocks have to be read up to the null that ends them, or the next
        // record would be looked for in the middle of this one.
        while (block && fault.empty()) {
          if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) fault = Why(gif->Error);
        }
        break;
      }
      case IMAGE_DESC_RECORD_TYPE: {
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
          fault = Why(gif->Error);
          break;
        }
        const GifImageDesc& desc = gif->Image;
        const auto framePixels = static_cast<std::uint64_t>(std::max(desc.Width, 0)) * static_cast<std::uint64_t>(std::max(desc.Height, 0));
        // Charged before any row is decoded. A 10 x 10 frame on a 10 x 10 screen counts as 4096,
        // not 100, so a flood of tiny frames also reaches the limit.
        spent += std::max({screenPixels, framePixels, kFramePixelFloor});
        if (spent > budget) {
          fault = "more frames x pixels than allowed (" + std::string(ContentLimits::kGifMaxPixelsKey) + ")";
          break;
        }
        // A frame's own colour table wins over the one shared by the file.
        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!colours || desc.Width <= 0 || desc.Height <= 0) {
          fault = colours ? "a frame of no size" : "a frame without colours";
          break;
        }
        // Taken before this frame paints, since it must show the canvas without it.
        if (control.DisposalMode == DISPOSE_PREVIOUS) kept = canvas;
        row.resize(static_cast<std::size_t>(desc.Width));
        // Interlaced frames send every 8th row from 0, every 8th from 4, every 4th from 2, then the odd rows.
        static constexpr int kStarts[] = {0, 4, 2, 1}, kSteps[] = {8, 8, 4, 2};
        // With 10 interlaced rows the passes bring 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7
        // and 9.
        const int passes = desc.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes && fault.empty(); ++pass) {
          const int start = desc.Interlace ? kStarts[pass] : 0, step = desc.Interlace ? kSteps[pass] : 1;
          for (int y = start; y < desc.Height; y += step) {
            if (DGifGetLine(gif.get(), row.data(), desc.Width) == GIF_ERROR) {
              fault = Why(gif->Error);
              break;
            }
            // Checked after the row is read: rows come in sequence, so one off the screen must
            // still be consumed.
            const int screenY = desc.Top + y;
            if (screenY < 0 || screenY >= height) continue;
            for (int x = 0; x < desc.Width; ++x) {
              const int screenX = desc.Left + x;
              const int index = row[static_cast<std::size_t>(x)];
              // A skipped pixel keeps what earlier frames left there, which is how transparency
              // shows through.
              if (screenX < 0 || screenX >= width || index == control.TransparentColor || index >= colours->ColorCount) continue;
              const GifColorType& colour = colours->Colors[index];
              std::uint8_t* pixel = &canvas[(static_cast<std::size_t>(screenY) * static_cast<std::size_t>(width) + static_cast<std::size_t>(screenX)) * 4];
              pixel[0] = colour.Red;
              pixel[1] = colour.Green;
              pixel[2] = colour.Blue;
              pixel[3] = 255;
            }
          }
        }
        // A frame that broke off between rows is not added to the list.
        if (!fault.empty()) break;
        std::shared_ptr<Texture> texture = Texture::Blank(width, height, name + "#" + std::to_string(image.frames_.size()));
        if (!texture) {
          fault = "out of memory";
          break;
        }
        SDL_Surface* surface = texture->surface();
        // Copied row by row because the surface's pitch may be wider than width * 4.
        for (int y = 0; y < height; ++y)
          std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                      &canvas[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4], static_cast<std::size_t>(width) * 4);
        texture->MarkChanged();
        // Hundredths of a second to milliseconds: 1 becomes 10, which is under 20 and so shown for
        // 100; 2 becomes 20 and stays.
        const int delay = control.DelayTime * 10;
        image.frames_.push_back({Sprite::Whole(std::move(texture), name), delay < kMinDelayMs ? kShortDelayMs : delay});
        // Disposal runs after the copy above, so it changes only what the next frame is painted
        // on. The rectangle is cut to the screen first.
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
          for (int y = std::max(desc.Top, 0); y < std::min(desc.Top + desc.Height, height); ++y)
            for (int x = std::max(desc.Left, 0); x < std::min(desc.Left + desc.Width, width); ++x)
              std::memset(&canvas[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4], 0, 4);
        } else if (control.DisposalMode == DISPOSE_PREVIOUS && !kept.empty()) {
          canvas.swap(kept);
        }
        // A control block covers one image; without this reset the next would inherit its delay
        // and transparency.
        control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        break;
      }
      case TERMINATE_RECORD_TYPE:
        done = true;
        break;
      default:
        break;
    }
  }
  if (image.frames_.empty()) return Error{what + (fault.empty() ? std::string("no frame") : fault)};
  if (!fault.empty()) Log::Warning(what + fault + "; showing the " + std::to_string(image.frames_.size()) + " frames before it");
  return image;
}

}  // namespace engine
